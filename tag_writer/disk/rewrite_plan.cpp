#include "disk/rewrite_plan.h"

#include <algorithm>

#include "core/messages.h"

namespace tw {

std::vector<PlacedPiece> place_pieces(const FileImage& image) {
    std::vector<PlacedPiece> placed;
    placed.reserve(image.pieces().size());
    std::uint64_t at = 0;
    for (const auto& piece : image.pieces()) {
        if (piece.length == 0) continue;
        placed.push_back(
            PlacedPiece{piece.kind, at, piece.length, piece.offset, piece.bytes.get(), piece.derived.get()});
        at += piece.length;
    }
    return placed;
}

std::vector<ByteRange> merge_ranges(std::vector<ByteRange> ranges) {
    std::erase_if(ranges, [](const ByteRange& r) { return r.end <= r.start; });
    std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) { return a.start < b.start; });
    std::vector<ByteRange> merged;
    for (const auto& r : ranges) {
        if (!merged.empty() && r.start <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, r.end);
        } else {
            merged.push_back(r);
        }
    }
    return merged;
}

std::vector<ByteRange> subtract_ranges(const std::vector<ByteRange>& from, const std::vector<ByteRange>& minus) {
    std::vector<ByteRange> out;
    std::size_t m = 0;
    for (ByteRange rest : from) {
        while (m < minus.size() && minus[m].end <= rest.start) ++m;
        for (std::size_t k = m; k < minus.size() && minus[k].start < rest.end; ++k) {
            if (minus[k].start > rest.start) out.push_back({rest.start, minus[k].start});
            rest.start = std::max(rest.start, minus[k].end);
            if (rest.start >= rest.end) break;
        }
        if (rest.start < rest.end) out.push_back(rest);
    }
    return out;
}

std::string folder_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string last_component(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool is_os_error(const Error& error, int err) { return error.os_errno == err && error.causes.empty(); }

Error restore_failed(const Error& cause) { return Error::with_context(kRestoreFailed, cause); }

}  // namespace tw
