"""Independent views of WAV, AIFF, raw AAC, WavPack, Musepack and Monkey's
Audio files, for the end-to-end tests.

The chunk lists, RIFF INFO fields and AIFF text chunks are read here by hand
(mutagen reads only the ID3v2 chunk of WAV and AIFF files); ID3v2 frames and
APE items come from mutagen, container tags as ffprobe sees them from ffprobe.
"""

import io
import json
import struct

import mutagen
import mutagen.aiff
import mutagen.wave
from mutagen import id3
from mutagen.id3._tags import ID3Header, read_frames

import independent
import tool_runs

WAV_EXTENSIONS = (".wav", ".wave")
AIFF_EXTENSIONS = (".aif", ".aiff", ".aifc", ".afc")
APE_FAMILY_EXTENSIONS = (".ape", ".mpc", ".mp+", ".mpp", ".wv")


def ffprobe_tags(path):
    """The container's metadata as ffprobe reports it, keys lower-cased."""
    proc = tool_runs.run(
        [independent.FFPROBE, "-v", "error", "-show_entries", "format_tags", "-of", "json", path],
        path, text=True)
    if proc.returncode != 0:
        raise AssertionError("ffprobe failed on %s: %s" % (path, proc.stderr.strip()))
    tags = json.loads(proc.stdout).get("format", {}).get("tags", {})
    return {k.lower(): v for k, v in tags.items()}


def chunk_list(data, little_endian):
    """[(id, size, offset)] from offset 12 to the end of the file."""
    fmt = "<I" if little_endian else ">I"
    pos, out = 12, []
    while pos + 8 <= len(data):
        size = struct.unpack(fmt, data[pos + 4:pos + 8])[0]
        out.append((data[pos:pos + 4].decode("latin-1"), size, pos))
        pos += 8 + size + (size & 1)
    return out


def id3v2_view(tag_bytes):
    """The frames of an ID3v2 tag held in bytes, in stored order, like
    independent.read_id3v2 gives them for a tag at the start of a file, with
    the tag's size; "room" is the length of the bytes (a chunk's content may
    hold more than the tag), None for an ID3v2.4 tag with a footer."""
    fileobj = io.BytesIO(tag_bytes)
    header = ID3Header(fileobj)
    frames, unknown, rest = read_frames(header, fileobj.read(header.size - 10), header.known_frames)
    view = [independent._frame_view(f) for f in frames]
    view += [(raw[:4].decode("ascii", "replace"), "?", bytes(raw)) for raw in unknown]
    footer = header.version >= (2, 4, 0) and header.f_footer
    return {"version": tuple(header.version), "size": header.size, "room": None if footer else len(tag_bytes),
            "padding": len(rest), "frames": view}


def _first_id3_chunk(data, chunks):
    for cid, size, pos in chunks:
        if cid in ("ID3 ", "id3 "):
            return id3v2_view(data[pos + 8:pos + 8 + size])
    return None


def _info_fields(data, chunks):
    """The fields of the first LIST chunk of type INFO: [(id, text)], or None."""
    for cid, size, pos in chunks:
        if cid == "LIST" and data[pos + 8:pos + 12] == b"INFO":
            body, out, at = data[pos + 12:pos + 8 + size], [], 0
            while at + 8 <= len(body):
                fid = body[at:at + 4].decode("latin-1")
                n = struct.unpack("<I", body[at + 4:at + 8])[0]
                out.append((fid, body[at + 8:at + 8 + n].split(b"\0", 1)[0].decode("utf-8")))
                at += 8 + n + (n & 1)
            return out
    return None


def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    chunks = chunk_list(data, little_endian=True)
    mutagen.wave.WAVE(path)  # must load
    return {
        "kind": "wav",
        "size_field": struct.unpack("<I", data[4:8])[0],
        "length": len(data),
        "chunks": [(c, s) for c, s, _ in chunks],
        "placed": chunks,
        "audio_offset": next((p for c, _, p in chunks if c == "data"), None),
        "id3v2": _first_id3_chunk(data, chunks),
        "info": _info_fields(data, chunks),
        "ffprobe": ffprobe_tags(path),
    }


def read_aiff(path):
    with open(path, "rb") as f:
        data = f.read()
    chunks = chunk_list(data, little_endian=False)
    mutagen.aiff.AIFF(path)  # must load
    texts = [(c, data[p + 8:p + 8 + s]) for c, s, p in chunks if c in ("NAME", "AUTH", "(c) ", "ANNO", "COMT")]
    return {
        "kind": "aiff",
        "size_field": struct.unpack(">I", data[4:8])[0],
        "length": len(data),
        "chunks": [(c, s) for c, s, _ in chunks],
        "placed": chunks,
        "audio_offset": next((p for c, _, p in chunks if c == "SSND"), None),
        "id3v2": _first_id3_chunk(data, chunks),
        "texts": texts,
        "ffprobe": ffprobe_tags(path),
    }


def ape_tag_flags(path):
    """(header flags, footer flags) of the APE tag that ends at the end of the
    file or before an ID3v1 record, or None."""
    with open(path, "rb") as f:
        data = f.read()
    end = len(data) - 128 if len(data) >= 128 and data[-128:-125] == b"TAG" else len(data)
    if data[end - 32:end - 24] != b"APETAGEX":
        end = len(data)
        if data[end - 32:end - 24] != b"APETAGEX":
            return None
    size, count, flags = struct.unpack("<III", data[end - 20:end - 8])
    header = data[end - size - 32:end - size]
    if header[:8] != b"APETAGEX":
        return (None, flags)
    return (struct.unpack("<I", header[20:24])[0], flags)


def read_ape_family(path):
    f = mutagen.File(path)
    with open(path, "rb") as data:
        leading = data.read(3)
    return {
        "kind": type(f).__name__ if f is not None else None,
        "leading_id3v2": leading == b"ID3",
        "ape": independent.read_apev2(path),
        "ape_flags": ape_tag_flags(path),
        "id3v1": independent.read_id3v1(path),
    }


def read_aac(path):
    return {"kind": "aac", "id3v2": independent.read_id3v2(path), "id3v1": independent.read_id3v1(path)}


def register(readers):
    for ext in WAV_EXTENSIONS:
        readers[ext] = read_wav
    for ext in AIFF_EXTENSIONS:
        readers[ext] = read_aiff
    for ext in APE_FAMILY_EXTENSIONS:
        readers[ext] = read_ape_family
    readers[".aac"] = read_aac
