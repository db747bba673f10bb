"""What four independent readers see in an audio file, as comparable fields.

Each reader gives {field name: sorted tuple of values}; a field that a tag
holds several times (two POPM frames, two ARTIST comments) keeps every value.
Names carry the reader's own grouping (tag format, stream, tag number) so a
value that moves from one tag to another shows as a change.

Only what describes the file's content is kept.  Dropped as not being fields:
file-system facts (size, dates, name), tag sizes and padding, exiftool's
derived Composite values (its MP3 duration is estimated from the file size),
exiftool's copy numbers, kid3-cli's tag-version headers and the bitrate it
works out from the file size.  ID3v2 versions are
folded together (an edit writes ID3v2.4) and so are the ID3v2.3 and 2.4 names
of the same date.
"""
import hashlib
import json
import re

import mutagen
from mutagen import id3
from mutagen.apev2 import APEv2, BINARY
from mutagen.mp4 import MP4Cover, MP4FreeForm

import tool_runs
from independent_taggers import kid3_runs


def _fields(pairs, ordered=True):
    """Values in the order the reader gives them (the order of a multi-valued
    field is part of it), or sorted where the reader's order is its own."""
    fields = {}
    for name, value in pairs:
        fields.setdefault(name, []).append(value)
    return {name: tuple(values if ordered else sorted(values)) for name, values in fields.items()}


_TIMESTAMP = re.compile(r"^(\d{4}-\d{2}-\d{2})[T ](\d{2}:\d{2})(?::00)?$")


def _timestamp(value):
    """One spelling of a recording time: ID3v2.4 writes '2010-04-03T12:30', a
    reader that joins ID3v2.3's TYER, TDAT and TIME may give '2010-04-03 12:30'
    or '2010-04-03 12:30:00' (TIME holds no seconds): the same time."""
    match = _TIMESTAMP.match(value)
    return "%sT%s" % match.groups() if match else value


def _digest(data):
    return "md5:" + hashlib.md5(bytes(data)).hexdigest()


# ---------------------------------------------------------------------------
# mutagen
# ---------------------------------------------------------------------------

def _id3_pairs(tags):
    for frame in tags.values():
        key = frame.HashKey
        if isinstance(frame, id3.POPM):
            # The rating byte and the play counter are separate facts: an edit
            # of the rating may change the first and must keep the second.
            yield "POPM:%s#rating" % frame.email, str(frame.rating)
            count = getattr(frame, "count", 0) or 0
            if count:
                yield "POPM:%s#count" % frame.email, str(count)
        elif isinstance(frame, id3.APIC):
            yield key, "%s %d %s %s" % (frame.mime, frame.type, frame.desc, _digest(frame.data))
        elif isinstance(frame, (id3.PRIV, id3.UFID)):
            yield key, _digest(frame.data)
        elif isinstance(frame, id3.USLT):
            yield key, frame.text
        elif isinstance(frame, id3.TimeStampTextFrame):
            for value in frame.text:
                yield key, _timestamp(str(value))
        elif isinstance(frame, id3.TextFrame):
            for value in frame.text:
                yield key, str(value)
        else:
            yield key, frame._pprint()


def _mp4_value(value):
    if isinstance(value, MP4Cover):
        return "cover %d %s" % (value.imageformat, _digest(value))
    if isinstance(value, MP4FreeForm):
        return "freeform %d %s" % (value.dataformat, bytes(value).decode("utf-8", "replace"))
    return repr(value)


def read_mutagen(path):
    try:
        f = mutagen.File(path)
    except Exception as e:  # noqa: BLE001 - a reader's failure is a finding
        return {"mutagen error": (repr(e),)}
    if f is None:
        return {"mutagen error": ("not recognised",)}
    pairs = []
    tags = f.tags
    if isinstance(tags, id3.ID3):
        pairs += _id3_pairs(tags)
    elif isinstance(tags, APEv2):
        for key, value in tags.items():
            if value.kind == BINARY:
                pairs.append((key.upper(), _digest(value.value)))
            else:
                pairs += [(key.upper(), v) for v in value]
    elif tags is not None and type(tags).__name__ == "MP4Tags":
        for key, values in tags.items():
            values = values if isinstance(values, list) else [values]
            pairs += [(key, _mp4_value(v)) for v in values]
    elif tags is not None and hasattr(tags, "vendor"):  # Vorbis comments
        pairs.append(("vendor", tags.vendor))
        pairs += [(key.upper(), value) for key, value in tags]
    elif tags is not None:
        pairs += [(str(key), str(value)) for key, value in tags.items()]
    for picture in getattr(f, "pictures", []) or []:  # FLAC PICTURE blocks
        pairs.append(("PICTURE", "%d %s %s %s" % (picture.type, picture.mime, picture.desc,
                                                  _digest(picture.data))))
    return _fields(pairs)


# ---------------------------------------------------------------------------
# ffprobe
# ---------------------------------------------------------------------------

def read_ffprobe(path):
    proc = tool_runs.run(["ffprobe", "-v", "error", "-show_format", "-show_streams",
                          "-of", "json", path], path, text=True)
    if proc.returncode != 0:
        return {"ffprobe error": (proc.stderr.strip(),)}
    data = json.loads(proc.stdout)
    pairs = [("ffprobe error", line) for line in proc.stderr.splitlines()]
    # ffprobe's tag names are case-blind (its dictionary matches names without
    # regard to case, as Vorbis comments and APE tags do): a field stored as
    # "ALBUM" where it was "album" is the same field to it.
    pairs += [("format:" + key.lower(), _timestamp(value) if key.lower() == "date" else value)
              for key, value in data.get("format", {}).get("tags", {}).items()]
    for stream in data.get("streams", []):
        name = "stream%d" % stream["index"]
        kind = "%s %s attached_pic=%d" % (stream.get("codec_type"), stream.get("codec_name"),
                                          stream.get("disposition", {}).get("attached_pic", 0))
        pairs.append((name, kind))
        pairs += [("%s:%s" % (name, key), value)
                  for key, value in stream.get("tags", {}).items()]
    return _fields(pairs)


# ---------------------------------------------------------------------------
# exiftool
# ---------------------------------------------------------------------------

_EXIF_DROPPED_GROUPS = {"System", "File", "Composite"}
_EXIF_DROPPED = {"SourceFile", "ExifTool:ExifToolVersion",
                 # where the audio starts moves with the size of the tags before it
                 "QuickTime:MediaDataOffset"}
# ID3v2.3 keeps the year, day-and-month and time in three frames, ID3v2.4 in one.
_ID3_DATE_PARTS = ("Year", "Date", "Time", "RecordingTime")
_USER_TEXT = re.compile(r"^\((.*?)\) (.*)$", re.S)
_POPM = re.compile(r"^(.*) Rating=(\d+) Count=(\d+)$")


def _exif_id3_date(parts):
    """One ISO-style date from ID3v2.3's TYER/TDAT/TIME or ID3v2.4's TDRC."""
    if "RecordingTime" in parts:
        return str(parts["RecordingTime"]).replace(":", "-", 2).replace(" ", "T")
    date = str(parts.get("Year", ""))
    if "Date" in parts:  # DDMM
        day_month = "%04d" % int(parts["Date"])
        date += "-%s-%s" % (day_month[2:], day_month[:2])
    if "Time" in parts:  # HHMM
        date += "T%s:%s" % (str(parts["Time"])[:2], str(parts["Time"])[2:4])
    return date


_EXIFTOOL = ["exiftool", "-j", "-a", "-G1:4"]


def read_exiftool(path):
    proc = tool_runs.run(_EXIFTOOL + [path], path, text=True)
    if not proc.stdout.strip():
        return {"exiftool error": (proc.stderr.strip(),)}
    return _exiftool_fields(json.loads(proc.stdout)[0])


def read_exiftool_many(paths):
    """{path: read_exiftool(path)} from one exiftool run over all the files (it
    spends most of its time starting): its JSON array holds an entry for each
    file it reads, named by SourceFile. A file without an entry (one it cannot
    open) is read on its own, for its error."""
    paths = list(dict.fromkeys(paths))
    if len(paths) < 2:
        return {path: read_exiftool(path) for path in paths}
    proc = tool_runs.run(_EXIFTOOL + paths, paths, text=True)
    try:
        entries = {entry.get("SourceFile"): entry for entry in json.loads(proc.stdout)}
    except ValueError:
        entries = {}
    return {path: _exiftool_fields(entries[path]) if path in entries else read_exiftool(path) for path in paths}


def _exiftool_fields(entry):
    """The fields of one file's entry in exiftool's JSON output."""
    pairs = []
    dates = {}
    for full, value in entry.items():
        if full in _EXIF_DROPPED:
            continue
        parts = full.split(":")
        group, name = parts[0], parts[-1]
        if group in _EXIF_DROPPED_GROUPS:
            continue
        if group.startswith("ID3v2_"):
            group = "ID3v2"
        value = str(value)
        if group == "ID3v2" and name in _ID3_DATE_PARTS:
            dates.setdefault(group, {})[name] = value
            continue
        if name == "UserDefinedText" and _USER_TEXT.match(value):
            desc, value = _USER_TEXT.match(value).groups()
            name = "UserDefinedText(%s)" % desc
        elif name == "Popularimeter" and _POPM.match(value):
            owner, rating, count = _POPM.match(value).groups()
            pairs.append(("%s:Popularimeter(%s)#rating" % (group, owner), rating))
            if count != "0":
                pairs.append(("%s:Popularimeter(%s)#count" % (group, owner), count))
            continue
        pairs.append(("%s:%s" % (group, name), value))
    for group, parts in dates.items():
        pairs.append(("%s:RecordingTime" % group, _exif_id3_date(parts)))
    return _fields(pairs, ordered=False)  # duplicates come in copy-number order


# ---------------------------------------------------------------------------
# kid3-cli
# ---------------------------------------------------------------------------

_KID3_FIELD = re.compile(r"^  (\S.*?)\s{2,}(.*)$|^  (\S.*?)\s*$")


def read_kid3(path):
    return read_kid3_many([path])[path]


def read_kid3_many(paths):
    """{path: read_kid3(path)} from as few kid3-cli runs as can be."""
    return {path: _kid3_fields(proc) for path, proc in kid3_runs(paths, ["get"], timeout=600).items()}


def _kid3_fields(proc):
    pairs = [("kid3 error", line) for line in proc.stderr.splitlines() if line.strip()]
    tag = None
    last = None
    for line in proc.stdout.splitlines():
        if line.startswith("File: "):
            tag, last = None, None
            # The bitrate of some formats is worked out from the file size.
            pairs.append(("file", re.sub(r" \d+ kbps", "", line[6:])))
        elif line.startswith("Tag "):  # "Tag 2: ID3v2.4.0": the version is no field
            tag, last = line.split(":", 1)[0], None
        elif line.startswith("  Name: "):
            continue
        elif tag is not None and _KID3_FIELD.match(line):
            m = _KID3_FIELD.match(line)
            name, value = (m.group(1), m.group(2)) if m.group(1) else (m.group(3), "")
            pairs.append(["%s:%s" % (tag, name), value])
            last = pairs[-1]
        elif last is not None:  # a value running over several lines
            last[1] += "\n" + line
    return _fields((tuple(p) for p in pairs), ordered=False)


READERS = {"mutagen": read_mutagen, "ffprobe": read_ffprobe, "exiftool": read_exiftool,
           "kid3-cli": read_kid3}
# Readers that read many files in one run: {name: function(paths) -> {path: fields}}.
READ_MANY = {"exiftool": read_exiftool_many, "kid3-cli": read_kid3_many}
