"""FLAC and Ogg (Vorbis, Opus, Speex) files as tools outside corvid-tag-writer
see them: mutagen for the comments and pictures, the format's own tools
(flac, metaflac, ogginfo, opusinfo) for the stream, and a few lines of
Python for the block and page layout.
"""
import base64
import hashlib
import json
import shutil
import struct
import subprocess

from mutagen.flac import FLAC, Picture
from mutagen.oggopus import OggOpus
from mutagen.oggspeex import OggSpeex
from mutagen.oggvorbis import OggVorbis

import tool_runs

PICTURE_FIELD = "METADATA_BLOCK_PICTURE"


def _read(path):
    with open(path, "rb") as f:
        return f.read()


def _picture_view(picture):
    return (int(picture.type), picture.mime, picture.desc, hashlib.md5(picture.data).hexdigest())


# ---------------------------------------------------------------------------
# FLAC
# ---------------------------------------------------------------------------

def flac_blocks(path):
    """[(type, length, last)] of the metadata blocks, read straight from the
    bytes (after an ID3v2 tag in front, which is reported separately)."""
    data = _read(path)
    at = 0
    if data[:3] == b"ID3":
        at = 10 + ((data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9])
    assert data[at:at + 4] == b"fLaC", "no fLaC marker"
    at += 4
    blocks = []
    while True:
        head = data[at]
        length = int.from_bytes(data[at + 1:at + 4], "big")
        blocks.append((head & 0x7F, length, bool(head & 0x80)))
        at += 4 + length
        if head & 0x80:
            return blocks


def flac_audio_offset(path):
    """Where the audio frames start: after the last metadata block."""
    data = _read(path)
    at = 10 + ((data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]) if data[:3] == b"ID3" else 0
    return at + 4 + sum(4 + length for _, length, _ in flac_blocks(path))


def read_flac(path):
    f = FLAC(path)
    tags = f.tags
    return {
        "kind": "flac",
        "id3v2_in_front": _read(path)[:3] == b"ID3",
        "vendor": tags.vendor if tags is not None else None,
        "fields": list(tags) if tags is not None else None,
        "pictures": [_picture_view(p) for p in f.pictures],
        "blocks": flac_blocks(path),
    }


def flac_tools_accept(path):
    """(ok, message): `flac -t` decodes and checks the MD5, `metaflac --list`
    reads every block."""
    test = subprocess.run(["flac", "-t", "-s", path], capture_output=True, text=True)
    if test.returncode != 0:
        return False, "flac -t: " + test.stderr.strip()
    listing = subprocess.run(["metaflac", "--list", path], capture_output=True, text=True)
    if listing.returncode != 0 or listing.stderr.strip():
        return False, "metaflac --list: " + listing.stderr.strip()
    return True, ""


# ---------------------------------------------------------------------------
# Ogg
# ---------------------------------------------------------------------------

def _ogg_crc(data):
    crc = 0
    for b in data:
        crc ^= b << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if crc & 0x80000000 else (crc << 1) & 0xFFFFFFFF
    return crc


def ogg_pages(path):
    """Every page as a dict: header type, granule, serial, sequence, lacing
    values, content, whether its stored checksum is right, and by which bits
    it is wrong (the stored checksum XOR the right one)."""
    data = _read(path)
    at, pages = 0, []
    while at < len(data):
        assert data[at:at + 4] == b"OggS", "no page at %d" % at
        header_type = data[at + 5]
        granule, serial, sequence, crc = struct.unpack("<qIII", data[at + 6:at + 26])
        n = data[at + 26]
        lacing = list(data[at + 27:at + 27 + n])
        size = 27 + n + sum(lacing)
        page = bytearray(data[at:at + size])
        page[22:26] = b"\0\0\0\0"
        pages.append({
            "type": header_type, "granule": granule, "serial": serial, "sequence": sequence,
            "lacing": lacing, "content": bytes(data[at + 27 + n:at + size]),
            "checksum_ok": _ogg_crc(bytes(page)) == crc,
            "checksum_error": _ogg_crc(bytes(page)) ^ crc,
        })
        at += size
    return pages


def ogg_header_end(path, packets):
    """The offset just after the page on which the first stream's packet
    number `packets` ends, and those packets as bytes."""
    pages = ogg_pages(path)
    serial, at, done, partial = pages[0]["serial"], 0, [], b""
    for page in pages:
        at += 27 + len(page["lacing"]) + len(page["content"])
        if page["serial"] != serial:
            continue
        offset = 0
        for value in page["lacing"]:
            partial += page["content"][offset:offset + value]
            offset += value
            if value < 255:
                done.append(partial)
                partial = b""
        if len(done) >= packets:
            return at, done[:packets]
    raise AssertionError("fewer than %d packets in %s" % (packets, path))


def _ogg_class(path):
    with open(path, "rb") as f:
        head = f.read(64)
    if head[28:36] == b"OpusHead":
        return OggOpus
    if head[28:36] == b"Speex   ":
        return OggSpeex
    return OggVorbis


def read_ogg(path):
    f = _ogg_class(path)(path)
    fields, pictures = [], []
    for key, value in f.tags:
        if key.upper() == PICTURE_FIELD:
            pictures.append(_picture_view(Picture(base64.b64decode(value))))
        else:
            fields.append((key, value))
    return {
        "kind": type(f).__name__,
        "vendor": f.tags.vendor,
        "fields": fields,
        "pictures": pictures,
    }


def ogg_tools_accept(path):
    """(ok, message): ogginfo (and opusinfo for Opus) report no warning or
    error. Tools that are not installed are skipped."""
    tools = [["ogginfo", path]]
    if _ogg_class(path) is OggOpus:
        tools.append(["opusinfo", path])
    for cmd in tools:
        if shutil.which(cmd[0]) is None:
            continue
        proc = subprocess.run(cmd, capture_output=True, text=True, errors="replace")
        bad = [line for line in (proc.stdout + proc.stderr).splitlines()
               if "warning" in line.lower() or "error" in line.lower()]
        if proc.returncode != 0 or bad:
            return False, "%s: %s" % (cmd[0], "; ".join(bad) or "exit %d" % proc.returncode)
    return True, ""


def ffprobe_tags(path):
    """The comment fields as ffprobe reports them (format and stream tags
    together), keys as ffprobe gives them."""
    proc = tool_runs.run(["ffprobe", "-v", "error", "-show_entries", "format_tags:stream_tags", "-of", "json", path],
                         path, text=True)
    if proc.returncode != 0 or proc.stderr.strip():
        raise AssertionError("ffprobe failed on %s: %s" % (path, proc.stderr.strip()))
    data = json.loads(proc.stdout)
    tags = dict(data.get("format", {}).get("tags", {}))
    for stream in data.get("streams", []):
        tags.update(stream.get("tags", {}))
    return tags


def register(readers):
    readers[".flac"] = read_flac
    for ext in (".ogg", ".opus", ".spx"):
        readers[ext] = read_ogg
