"""What four independent readers show of a file's metadata.

Each reader gives a flat list of (key, value) pairs, keys in lower case, one
pair per value it shows, so that a test can ask "which values does this reader
show for the BPM?" without caring which tag held them. The readers are the
ones users meet: mutagen (a tag library), ffprobe (what ffmpeg-based players
show), exiftool and kid3-cli (TagLib-based taggers and players).
Runs under /usr/bin/python3 with the standard library and mutagen only.
"""
import re
import subprocess

import mutagen
import mutagen.mp3
import mutagen.mp4
from mutagen import id3
from mutagen.apev2 import APEv2, APENoHeaderError

import tool_runs
from independent_taggers import kid3_runs

FFPROBE = "ffprobe"


def _text(value):
    if isinstance(value, bytes):
        return value.decode("utf-8", "replace")
    return str(value)


def _id3_pairs(tags):
    pairs = []
    for frame in tags.values():
        if isinstance(frame, id3.POPM):
            pairs.append(("popm", str(frame.rating)))
        elif isinstance(frame, id3.TXXX):
            pairs += [("txxx:" + frame.desc.lower(), _text(t)) for t in frame.text]
        elif isinstance(frame, id3.TCON):
            pairs += [("tcon", g) for g in frame.genres]
        elif isinstance(frame, id3.TextFrame) and not isinstance(frame, (id3.COMM, id3.USLT)):
            pairs += [(frame.FrameID.lower(), _text(t)) for t in frame.text]
    return pairs


def _ape_pairs(path):
    try:
        tag = APEv2(path)
    except APENoHeaderError:
        return []
    return [(key.lower(), _text(v)) for key, value in tag.items() for v in str(value).split("\x00")]


def mutagen_pairs(path):
    """What mutagen's format class for the file shows; for MPEG files the APEv2 tag
    too, which mutagen reads with its own class."""
    audio = mutagen.File(path)
    if audio is None and path.lower().endswith(".mp1"):  # mutagen scores the MPEG class by extension too
        audio = mutagen.mp3.MP3(path)
    if audio is None:
        raise AssertionError("mutagen cannot read %s" % path)
    tags = audio.tags
    pairs = []
    if isinstance(tags, id3.ID3):
        pairs = _id3_pairs(tags)
    elif isinstance(tags, APEv2):
        pairs = _ape_pairs(path)
    elif tags is not None and type(audio).__name__ in ("MP4", "EasyMP4"):
        for key, values in tags.items():
            for v in values if isinstance(values, list) else [values]:
                pairs.append((key.lower(), _text(bytes(v) if isinstance(v, mutagen.mp4.MP4FreeForm) else v)))
    elif tags is not None:  # Vorbis comments
        pairs = [(k.lower(), v) for k, v in tags]
    if type(audio).__name__ == "MP3":
        pairs += _ape_pairs(path)
    return pairs


def ffprobe_pairs(path):
    """The container's and the streams' metadata as ffprobe shows it (Ogg files keep
    their comments on the stream)."""
    proc = tool_runs.run([FFPROBE, "-v", "error", "-show_entries", "format_tags:stream_tags",
                          "-of", "default=noprint_wrappers=1", path], path, text=True)
    if proc.returncode != 0:
        raise AssertionError("ffprobe cannot read %s: %s" % (path, proc.stderr))
    pairs = []
    for line in proc.stdout.splitlines():
        if line.startswith("TAG:") and "=" in line:
            key, value = line[4:].split("=", 1)
            # ffmpeg joins repeated fields with ';' and keeps one value per key.
            pairs.append((key.lower(), value))
    return pairs


_EXIF_LINE = re.compile(r"^\[([^\]]*)\]\s+(\S+)\s*: (.*)$")
_USER_TEXT = re.compile(r"^\((.*?)\) (.*)$")
_POPM = re.compile(r"Rating=(\d+)")


_EXIFTOOL = ["exiftool", "-a", "-G1", "-s", "-u", "-charset", "UTF8"]


def exiftool_pairs(path):
    return _exiftool_lines(tool_runs.run(_EXIFTOOL + [path], path, text=True).stdout.splitlines())


def exiftool_pairs_many(paths):
    """{path: exiftool_pairs(path)} from one exiftool run over all the files (it
    spends most of its time starting). Given several files, exiftool heads the
    lines of each with "======== <path>" and ends with a count of the files,
    which matches no field line; a file without a head (one it cannot open) is
    read on its own."""
    paths = list(dict.fromkeys(paths))
    if len(paths) < 2:
        return {path: exiftool_pairs(path) for path in paths}
    sections, lines = {}, None
    for line in tool_runs.run(_EXIFTOOL + paths, paths, text=True).stdout.splitlines():
        if line.startswith("======== "):
            lines = sections.setdefault(line[9:], [])
        elif lines is not None:
            lines.append(line)
    return {path: _exiftool_lines(sections[path]) if path in sections else exiftool_pairs(path) for path in paths}


def _exiftool_lines(lines):
    pairs = []
    for line in lines:
        m = _EXIF_LINE.match(line)
        if not m or m.group(1) in ("System", "File", "ExifTool", "Composite"):
            continue
        name, value = m.group(2).lower(), m.group(3)
        if name == "userdefinedtext" and (u := _USER_TEXT.match(value)):
            name, value = "txxx:" + u.group(1).lower(), u.group(2)
        elif name == "popularimeter" and (p := _POPM.search(value)):
            value = p.group(1)
        pairs.append((name, value))
    return pairs


_KID3_ROW = re.compile(r"^  (\S.*?)\s{2,}(.*)$")


_KID3_GETS = ["get all 1", "get all 2", "get all 3"]


def kid3_pairs(path):
    """Every frame of kid3-cli's three tags (ID3v1; ID3v2, MP4, Vorbis or APE;
    a second tag such as APE or RIFF INFO)."""
    return kid3_pairs_many([path])[path]


def kid3_pairs_many(paths):
    """{path: kid3_pairs(path)} from as few kid3-cli runs as can be."""
    return {path: _kid3_rows(path, proc) for path, proc in kid3_runs(paths, _KID3_GETS, timeout=180).items()}


def _kid3_rows(path, proc):
    # One run with the three commands prints what three runs print, one after
    # another; a run that fails part way is made again as three.
    outputs = [proc.stdout]
    if proc.returncode != 0:
        outputs = [tool_runs.run(["kid3-cli", "-c", command, path], path, text=True, timeout=60,
                                 stdin=subprocess.DEVNULL).stdout for command in _KID3_GETS]
    pairs = []
    for line in [line for output in outputs for line in output.splitlines()]:
        m = _KID3_ROW.match(line)
        if m and not line.startswith("  Name:"):
            pairs.append((m.group(1).lower(), m.group(2)))
    return pairs


READERS = {"mutagen": mutagen_pairs, "ffprobe": ffprobe_pairs, "exiftool": exiftool_pairs, "kid3": kid3_pairs}
# Readers that read many files in one run: {name: function(paths) -> {path: pairs}}.
READ_MANY = {"exiftool": exiftool_pairs_many, "kid3": kid3_pairs_many}
