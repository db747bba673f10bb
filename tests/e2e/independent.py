"""Reads audio files back with tools that share no code with corvid-tag-writer.

Used by the end-to-end tests to check what the writer produced: the decoded
audio (ffmpeg), whether a demuxer still accepts the file (ffprobe), and the
metadata as another tag library sees it (mutagen).  Runs under
/usr/bin/python3 with the standard library and mutagen only.

Format readers are looked up by file extension in READERS; add a function there
for each new container family.
"""

import hashlib
import os

import mutagen
from mutagen import id3
from mutagen.apev2 import APEv2, APENoHeaderError, BINARY, EXTERNAL
# The public ID3 class merges same-key frames and folds in ID3v1; its frame
# reader (not exported) gives every frame in file order.
from mutagen.id3._tags import ID3Header, read_frames

import tool_runs

FFMPEG = os.environ.get("CORVID_FFMPEG", "ffmpeg")
FFPROBE = os.environ.get("CORVID_FFPROBE", "ffprobe")


# ---------------------------------------------------------------------------
# ffmpeg / ffprobe
# ---------------------------------------------------------------------------

def audio_md5(path):
    """MD5 (hex) of the decoded audio of every audio stream of `path`."""
    proc = tool_runs.run(
        [FFMPEG, "-nostdin", "-v", "error", "-i", path, "-map", "0:a",
         "-f", "md5", "-"],
        path, text=True)
    if proc.returncode != 0 or proc.stderr.strip():
        raise AssertionError("ffmpeg could not decode %s: %s"
                             % (path, proc.stderr.strip()))
    out = proc.stdout.strip()
    if not out.startswith("MD5="):
        raise AssertionError("unexpected ffmpeg md5 output for %s: %r"
                             % (path, out))
    return out[4:]


def probe(path):
    """Runs ffprobe on `path`; returns (ok, format_name, error_text)."""
    proc = tool_runs.run(
        [FFPROBE, "-v", "error", "-show_entries", "format=format_name",
         "-of", "default=noprint_wrappers=1:nokey=1", path],
        path, text=True)
    err = proc.stderr.strip()
    name = proc.stdout.strip()
    ok = proc.returncode == 0 and not err and bool(name)
    return ok, name, err


def probe_ok(path):
    """ffprobe's format name (e.g. "mp3") if it reads `path` without any
    error, else None."""
    ok, name, _ = probe(path)
    return name if ok else None


# ---------------------------------------------------------------------------
# MPEG audio: ID3v2 at the start, APEv2 and ID3v1 at the end
# ---------------------------------------------------------------------------

def _text(values):
    # Multi-valued text frames come back joined with NUL, as ID3v2.4 stores them.
    return "\x00".join(str(v) for v in values)


def _frame_view(frame):
    """(frame id, description-or-owner, value) for one mutagen frame."""
    fid = frame.FrameID
    # Order matters: COMM, USLT and TXXX are TextFrame subclasses in mutagen.
    if isinstance(frame, (id3.COMM, id3.USLT)):
        text = _text(frame.text) if isinstance(frame, id3.COMM) else frame.text
        return (fid, frame.desc, (frame.lang, text))
    if isinstance(frame, id3.TXXX):
        return (fid, frame.desc, _text(frame.text))
    if isinstance(frame, id3.WXXX):
        return (fid, frame.desc, frame.url)
    if isinstance(frame, id3.TextFrame):
        return (fid, "", _text(frame.text))
    if isinstance(frame, id3.UrlFrame):
        return (fid, "", frame.url)
    if isinstance(frame, id3.POPM):
        return (fid, frame.email, (frame.rating, getattr(frame, "count", None)))
    if isinstance(frame, (id3.PRIV, id3.UFID)):
        return (fid, frame.owner, bytes(frame.data))
    if isinstance(frame, id3.APIC):
        digest = hashlib.md5(frame.data).hexdigest()
        return (fid, frame.desc, (frame.mime, int(frame.type), digest))
    if isinstance(frame, id3.GEOB):
        digest = hashlib.md5(frame.data).hexdigest()
        return (fid, frame.desc, (frame.mime, frame.filename, digest))
    # Anything else: mutagen's own one-line rendering.
    return (fid, "", frame._pprint())


def read_id3v2(path):
    """The ID3v2 tag at the start of `path`, or None.

    Returns {"version": (2, minor, rev), "size": bytes incl. header,
    "room": the bytes a tag written in its place may fill (its size, or
    None for an ID3v2.4 tag with a footer, which has no padding),
    "unsync": header flag, "padding": bytes after the last frame,
    "stacked": True if a second ID3v2 header follows this tag directly,
    "frames": [(id, desc-or-owner, value), ...]}.
    Frames are listed in file order, duplicates kept, ids as stored (ID3v2.2
    ids stay three letters, nothing is converted).  Frames mutagen does not
    know are appended as (id, "?", raw frame bytes).
    """
    with open(path, "rb") as f:
        try:
            header = ID3Header(f)
        except (id3.ID3NoHeaderError, id3.ID3UnsupportedVersionError):
            return None
        data = f.read(header.size - 10)
        stacked = f.read(3) == b"ID3"
    frames, unknown, rest = read_frames(header, data, header.known_frames)
    view = [_frame_view(fr) for fr in frames]
    idlen = 3 if header.version < (2, 3, 0) else 4
    for raw in unknown:
        view.append((raw[:idlen].decode("ascii", "replace"), "?", bytes(raw)))
    return {
        "version": tuple(header.version),
        "size": header.size,
        "room": None if header.version >= (2, 4, 0) and header.f_footer else header.size,
        "unsync": bool(header.f_unsynch),
        "padding": len(rest),
        "stacked": stacked,
        "frames": view,
    }


def read_apev2(path):
    """APEv2 items as [(key, value), ...] in stored order, or None.

    Text values are str (several values joined with NUL, as stored), binary
    values bytes, external (locator) values ("external", str)."""
    try:
        tag = APEv2(path)
    except APENoHeaderError:
        return None
    items = []
    for key, value in tag.items():
        if value.kind == BINARY:
            items.append((key, bytes(value.value)))
        elif value.kind == EXTERNAL:
            items.append((key, ("external", str(value))))
        else:
            items.append((key, "\x00".join(value)))
    return items


def _v1_str(raw):
    return raw.split(b"\x00", 1)[0].decode("latin-1").rstrip(" ")


def read_id3v1(path):
    """The ID3v1/v1.1 tag in the last 128 bytes of `path`, or None.

    Read by hand: mutagen's ID3 reader folds ID3v1 into the v2 frames."""
    with open(path, "rb") as f:
        f.seek(0, os.SEEK_END)
        if f.tell() < 128:
            return None
        f.seek(-128, os.SEEK_END)
        raw = f.read(128)
    if raw[:3] != b"TAG" or raw[-32:-24] == b"APETAGEX":  # an APE tag's header, not a record
        return None
    comment = raw[97:127]
    track = None
    if comment[28] == 0 and comment[29] != 0:
        track = comment[29]
        comment = comment[:28]
    return {
        "title": _v1_str(raw[3:33]),
        "artist": _v1_str(raw[33:63]),
        "album": _v1_str(raw[63:93]),
        "year": _v1_str(raw[93:97]),
        "comment": _v1_str(comment),
        "track": track,
        "genre": raw[127],
    }


def read_mpeg(path):
    return {
        "kind": "mpeg",
        "id3v2": read_id3v2(path),
        "ape": read_apev2(path),
        "id3v1": read_id3v1(path),
    }


# ---------------------------------------------------------------------------
# Dispatch
# ---------------------------------------------------------------------------

READERS = {
    ".mp3": read_mpeg,
    ".mp2": read_mpeg,
    ".mp1": read_mpeg,
}


def read_generic(path):
    """Fallback: whatever mutagen.File finds, as sorted (key, str) pairs."""
    f = mutagen.File(path)
    if f is None:
        raise AssertionError("mutagen does not recognise %s" % path)
    tags = []
    if f.tags is not None:
        for key, value in f.tags.items():
            if isinstance(value, list):
                value = "\x00".join(str(v) for v in value)
            tags.append((str(key), str(value)))
    return {"kind": type(f).__name__, "tags": sorted(tags)}


def read_fields(path):
    """A normalised view of the metadata in `path` as mutagen reads it.

    For MPEG audio (.mp3/.mp2/.mp1):
      {"kind": "mpeg",
       "id3v2": None or {"version", "size", "room", "unsync", "padding",
                         "stacked", "frames"},
       "ape":   None or [(key, value), ...],
       "id3v1": None or {"title", "artist", "album", "year", "comment",
                         "track", "genre"}}
    where frames is a list of (frame id, description-or-owner, value):
      text frames      (id, "", text)              values joined with NUL
      TXXX             ("TXXX", desc, text)
      COMM             ("COMM", desc, (lang, text))
      POPM             ("POPM", owner, (rating, count))
      PRIV             ("PRIV", owner, data bytes)
      APIC             ("APIC", desc, (mime, picture type, md5 of data))
    """
    reader = READERS.get(os.path.splitext(path)[1].lower(), read_generic)
    return reader(path)


def _load_container_readers():
    """Readers of further container families live in independent_<name>.py
    modules beside this one; each has register(readers) adding its extensions."""
    import importlib
    here = os.path.dirname(os.path.abspath(__file__))
    for name in sorted(os.listdir(here)):
        if name.startswith("independent_") and name.endswith(".py"):
            importlib.import_module(name[:-3]).register(READERS)


_load_container_readers()


# ---------------------------------------------------------------------------
# Assertions for unittest.TestCase-based tests
# ---------------------------------------------------------------------------

def assert_clean_edit(testcase, before_path, after_path):
    """The edited file still opens in mutagen and ffprobe, and decodes to
    exactly the same audio as the original."""
    try:
        read_fields(after_path)
        if mutagen.File(after_path) is None:
            testcase.fail("mutagen does not recognise %s" % after_path)
    except Exception as e:  # noqa: BLE001 - report any reader failure
        testcase.fail("mutagen cannot read %s: %r" % (after_path, e))
    ok, name, err = probe(after_path)
    testcase.assertTrue(ok, "ffprobe failed on %s: %s" % (after_path, err))
    before_fmt = probe_ok(before_path)
    if before_fmt is not None:
        testcase.assertEqual(before_fmt, name,
                             "ffprobe format changed for %s" % after_path)
    testcase.assertEqual(audio_md5(before_path), audio_md5(after_path),
                         "decoded audio changed in %s" % after_path)
