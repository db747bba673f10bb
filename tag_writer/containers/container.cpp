#include "containers/container.h"

#include <array>
#include <utility>

#include "core/text.h"

namespace tw {

std::string_view container_name(Container c) {
    switch (c) {
        case Container::aac: return "Aac";
        case Container::aiff: return "Aiff";
        case Container::ape: return "Ape";
        case Container::flac: return "Flac";
        case Container::mpeg: return "Mpeg";
        case Container::mp4: return "Mp4";
        case Container::musepack: return "Mpc";
        case Container::opus: return "Opus";
        case Container::vorbis: return "Vorbis";
        case Container::speex: return "Speex";
        case Container::wav: return "Wav";
        case Container::wavpack: return "WavPack";
    }
    return "";
}

Error container_error(Container c, std::string_view message, ErrorKind kind) {
    return Error(kind, std::string(container_name(c)) + ": " + std::string(message));
}

TagFormat primary_tag_format(Container c) {
    switch (c) {
        case Container::aac:
        case Container::aiff:
        case Container::mpeg:
        case Container::wav:
            return TagFormat::id3v2;
        case Container::ape:
        case Container::musepack:
        case Container::wavpack:
            return TagFormat::ape;
        case Container::mp4:
            return TagFormat::mp4_ilst;
        case Container::flac:
        case Container::opus:
        case Container::vorbis:
        case Container::speex:
            return TagFormat::vorbis_comments;
    }
    return TagFormat::id3v2;
}

bool container_accepts(Container c, TagFormat f) {
    using F = TagFormat;
    switch (c) {
        case Container::aac: return f == F::id3v2 || f == F::id3v1;
        case Container::aiff: return f == F::id3v2 || f == F::aiff_text;
        case Container::ape:
        case Container::musepack: return f == F::ape || f == F::id3v1 || f == F::id3v2;
        case Container::flac: return f == F::vorbis_comments || f == F::id3v2;
        case Container::mpeg: return f == F::id3v2 || f == F::id3v1 || f == F::ape;
        case Container::mp4: return f == F::mp4_ilst;
        case Container::opus:
        case Container::vorbis:
        case Container::speex: return f == F::vorbis_comments;
        case Container::wav: return f == F::id3v2 || f == F::riff_info;
        case Container::wavpack: return f == F::ape || f == F::id3v1;
    }
    return false;
}

}  // namespace tw
