"""MP4 files read back without corvid-tag-writer's code: mutagen's atom tree
and its MP4 tag reader, and a few lines of struct for what mutagen does not
expose (every item in file order with its data type codes, the fragment
index).

read_mp4(path) -> {
  "kind": "mp4",
  "items": [(key, ((type, value), ...)), ...] in file order, duplicates kept,
           or None when the file has no moov.udta.meta.ilst,
  "tags": {key: [values]} as mutagen.mp4 reports them (a flag: one bool),
  "int_widths": [(key, type, payload length), ...] for integer data,
  "meta": [child atom names of moov.udta.meta] or None,
}
Keys are the code read as Latin-1 ("\xa9gen") or "----:mean:name". Values:
type 1 text as str, types 21 and 22 as ints (signed and unsigned), anything
else as bytes.
"""
import struct

from mutagen.mp4 import MP4
from mutagen.mp4._atom import Atoms


def _atoms(path):
    with open(path, "rb") as f:
        return Atoms(f)


def _children(data):
    """(name, content) of the atoms filling `data`; raises on a bad size."""
    out, at = [], 0
    while at + 8 <= len(data):
        size, name = struct.unpack(">I4s", data[at:at + 8])
        head = 8
        if size == 1:
            size = struct.unpack(">Q", data[at + 8:at + 16])[0]
            head = 16
        if size < head or at + size > len(data):
            raise AssertionError("bad atom size %d for %r" % (size, name))
        out.append((name, data[at + head:at + size]))
        at += size
    if at != len(data):
        raise AssertionError("%d stray bytes after the last atom" % (len(data) - at))
    return out


def _value(kind, payload):
    if kind == 1:
        return payload.decode("utf-8")
    if kind in (21, 22) and len(payload) in (1, 2, 3, 4, 8):
        return int.from_bytes(payload, "big", signed=(kind == 21))
    return bytes(payload)


def _item(name, content, widths):
    key = name.decode("latin-1")
    values = []
    parts = _children(content)
    if name == b"----":
        labels = dict((n, c[4:].decode("utf-8")) for n, c in parts if n in (b"mean", b"name"))
        key = "----:%s:%s" % (labels[b"mean"], labels[b"name"])
    for child, body in parts:
        if child != b"data":
            continue
        kind = int.from_bytes(body[1:4], "big")
        payload = body[8:]
        if kind in (21, 22):
            widths.append((key, kind, len(payload)))
        values.append((kind, _value(kind, payload)))
    return (key, tuple(values))


def read_mp4(path):
    atoms = _atoms(path)  # mutagen's own walk: raises on inconsistent sizes
    out = {"kind": "mp4", "items": None, "tags": {}, "int_widths": [], "meta": None}
    if b"moov.udta.meta" in atoms:
        meta = atoms.path(b"moov", b"udta", b"meta")[-1]
        out["meta"] = [c.name.decode("latin-1") for c in meta.children]
    if b"moov.udta.meta.ilst" in atoms:
        ilst = atoms.path(b"moov", b"udta", b"meta", b"ilst")[-1]
        with open(path, "rb") as f:
            f.seek(ilst.offset + 8)
            content = f.read(ilst.length - 8)
        out["items"] = [_item(n, c, out["int_widths"]) for n, c in _children(content)]
    tags = MP4(path).tags
    if tags is not None:
        out["tags"] = {k: list(v) if isinstance(v, list) else v for k, v in tags.items()}  # flags are bools
    return out


def meta_children(path):
    """[(name, size)] of the children of moov.udta.meta, in file order."""
    meta = _atoms(path).path(b"moov", b"udta", b"meta")[-1]
    return [(c.name.decode("latin-1"), c.length) for c in meta.children]


def top_level(path):
    """[(name, offset, size)] of the top-level atoms."""
    return [(a.name.decode("latin-1"), a.offset, a.length) for a in _atoms(path).atoms]


def fragment_index(path):
    """The moof offsets listed in mfra > tfra, and the offsets of the moof atoms."""
    listed = []
    with open(path, "rb") as f:
        data = f.read()
    moofs = [off for name, off, _ in top_level(path) if name == "moof"]
    for name, off, size in top_level(path):
        if name != "mfra":
            continue
        for child, body in _children(data[off + 8:off + size]):
            if child != b"tfra":
                continue
            version = body[0]
            sizes = int.from_bytes(body[8:12], "big")
            count = int.from_bytes(body[12:16], "big")
            width = 8 if version == 1 else 4
            entry = 2 * width + ((sizes >> 4) & 3) + ((sizes >> 2) & 3) + (sizes & 3) + 3
            for i in range(count):
                at = 16 + i * entry + width
                listed.append(int.from_bytes(body[at:at + width], "big"))
    return listed, moofs


def _is_mp4(path):
    with open(path, "rb") as f:
        return f.read(8)[4:8] == b"ftyp"


def register(readers):
    for ext in (".m4a", ".mp4", ".m4b", ".m4p", ".m4r", ".m4v", ".3gp", ".alac", ".aac"):
        other = readers.get(ext)  # a raw stream under the same extension keeps its reader
        readers[ext] = (lambda other: lambda path: read_mp4(path) if other is None or _is_mp4(path)
                        else other(path))(other)
