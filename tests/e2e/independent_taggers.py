"""Tags as two more programs outside corvid-tag-writer show them: kid3-cli
(a tag editor built on TagLib) and exiftool. Each view is a sorted list of
(name, value) pairs, duplicates kept, so that two files can be compared."""
import json
import subprocess

# What exiftool reports about the file and the stream rather than its tags.
_EXIFTOOL_NOT_TAGS = ("SourceFile", "ExifTool", "System", "File", "Composite", "QuickTime", "FLAC", "Track1", "Track2")


def kid3_frames(path):
    """Every frame of every tag kid3-cli reads, as (tag number, name, value)."""
    proc = subprocess.run(["kid3-cli", "-c", json.dumps({"method": "get", "params": []}), path],
                          capture_output=True, text=True)
    if proc.returncode != 0:
        raise AssertionError("kid3-cli failed on %s: %s" % (path, proc.stderr.strip()))
    tagged = json.loads(proc.stdout)["result"]["taggedFile"]
    frames = []
    for number in ("1", "2", "3"):
        for frame in (tagged.get("tag" + number) or {}).get("frames", []):
            frames.append((number, frame["name"], frame["value"]))
    return sorted(frames)


def exiftool_tags(path):
    """exiftool's tag values (-n: numbers as stored) by group:name, without
    the file, stream and container groups; warnings are kept."""
    proc = subprocess.run(["exiftool", "-j", "-n", "-G1", "-b", path], capture_output=True, text=True)
    if proc.returncode != 0:
        raise AssertionError("exiftool failed on %s: %s" % (path, proc.stderr.strip()))
    tags = json.loads(proc.stdout)[0]
    out = []
    for key, value in tags.items():
        group = key.split(":", 1)[0]
        if group in _EXIFTOOL_NOT_TAGS and key != "ExifTool:Warning":
            continue
        out.append((key, json.dumps(value, sort_keys=True)))
    return sorted(out)


def register(readers):
    """No container family of its own: these views serve every one."""
