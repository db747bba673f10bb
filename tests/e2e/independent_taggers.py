"""Tags as the command-line taggers and players' libraries show them: kid3-cli,
exiftool and ffprobe.  Each gives its own flat view, close to what a user of
that tool sees, so tests can say "every reader shows X".
"""
import json
import os
import re
import subprocess

FFPROBE = os.environ.get("CORVID_FFPROBE", "ffprobe")


def register(readers):
    """Adds no container readers; present so independent.py can load this module."""


def kid3(path):
    """kid3-cli's fields of the file's ID3v2 tag ("Tag 2"), as [(name, value)] in its order."""
    proc = subprocess.run(["kid3-cli", "-c", "get all", path], capture_output=True, text=True, timeout=120,
                          stdin=subprocess.DEVNULL)
    if proc.returncode != 0:
        raise AssertionError("kid3-cli failed on %s: %s" % (path, proc.stderr))
    fields, section = [], None
    for line in proc.stdout.splitlines():
        if not line.startswith("  "):
            section = line.split(":")[0]
            continue
        match = re.match(r"^  (\S(?:.*?\S)?)(?:\s{2,}(.*))?$", line)
        if section == "Tag 2" and match:
            fields.append((match.group(1), match.group(2) or ""))
    return fields


def exiftool(path):
    """exiftool's ID3 tags, as [(tag name, value)] in its order (duplicates kept)."""
    proc = subprocess.run(["exiftool", "-a", "-s", "-G1", "-ID3:all", path], capture_output=True, text=True,
                          timeout=120, stdin=subprocess.DEVNULL)
    fields = []
    for line in proc.stdout.splitlines():
        match = re.match(r"^\[(\S+)\]\s+(\S+)\s+: (.*)$", line)
        if match:
            fields.append((match.group(2), match.group(3)))
    return fields


def ffprobe_tags(path):
    """ffprobe's container-level tags, as a dict (ffprobe merges fields of the same name)."""
    proc = subprocess.run([FFPROBE, "-v", "error", "-show_entries", "format_tags", "-of", "json", path],
                          capture_output=True, text=True, timeout=120, stdin=subprocess.DEVNULL)
    if proc.returncode != 0:
        raise AssertionError("ffprobe failed on %s: %s" % (path, proc.stderr))
    return json.loads(proc.stdout).get("format", {}).get("tags", {})
