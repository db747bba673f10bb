"""Tags as the command-line taggers and players' libraries show them: kid3-cli
(built on TagLib), exiftool and ffprobe. Each gives its own flat view, close to
what a user of that tool sees, so tests can say "every reader shows X", or
compare two files (the sorted views, duplicates kept).
"""
import json
import os
import re
import subprocess

import tool_runs

FFPROBE = os.environ.get("CORVID_FFPROBE", "ffprobe")


def register(readers):
    """Adds no container readers; present so independent.py can load this module."""


def kid3_runs(paths, commands, timeout):
    """{path: the run `kid3-cli -c COMMAND... path`} for every file, from as few kid3-cli runs as can
    be (it spends most of its time starting). Every command is a get, whose output starts with
    "File: ..." and "  Name: <file name>". One run selects each file in turn and runs the commands on
    it; its output is cut at those lines. A run that fails, prints on stderr, or whose output does not
    cut into one part per file and command (a file it does not open prints nothing) is made again per file."""
    paths = list(dict.fromkeys(paths))
    options = [arg for command in commands for arg in ("-c", command)]
    if len(paths) < 2:
        return {path: tool_runs.run(["kid3-cli", *options, path], path, text=True, timeout=timeout,
                                    stdin=subprocess.DEVNULL) for path in paths}
    argv = ["kid3-cli"]
    for path in paths:
        argv += ["-c", "select none", "-c", 'select "%s"' % path, *options]
    proc = tool_runs.run(argv + paths, paths, text=True, timeout=timeout * len(paths), stdin=subprocess.DEVNULL)
    parts = []
    for line in proc.stdout.splitlines(keepends=True):
        if line.startswith("File: ") or not parts:
            parts.append("")
        parts[-1] += line
    names = ["  Name: " + os.path.basename(path) for path in paths for _ in commands]
    if proc.returncode == 0 and not proc.stderr and len(parts) == len(names) and all(
            part.startswith("File: ") and part.splitlines()[1:2] == [name] for part, name in zip(parts, names)):
        n = len(commands)
        return {path: subprocess.CompletedProcess(["kid3-cli", *options, path], 0,
                                                  "".join(parts[i * n:(i + 1) * n]), "")
                for i, path in enumerate(paths)}
    return {path: kid3_runs([path], commands, timeout)[path] for path in paths}


def kid3(path):
    """kid3-cli's fields of the file's ID3v2 tag ("Tag 2"), as [(name, value)] in its order."""
    proc = tool_runs.run(["kid3-cli", "-c", "get all", path], path, text=True, timeout=120,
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
    proc = tool_runs.run(["exiftool", "-a", "-s", "-G1", "-ID3:all", path], path, text=True,
                         timeout=120, stdin=subprocess.DEVNULL)
    fields = []
    for line in proc.stdout.splitlines():
        match = re.match(r"^\[(\S+)\]\s+(\S+)\s+: (.*)$", line)
        if match:
            fields.append((match.group(2), match.group(3)))
    return fields


def ffprobe_tags(path):
    """ffprobe's container-level tags, as a dict (ffprobe merges fields of the same name)."""
    proc = tool_runs.run([FFPROBE, "-v", "error", "-show_entries", "format_tags", "-of", "json", path], path,
                         text=True, timeout=120, stdin=subprocess.DEVNULL)
    if proc.returncode != 0:
        raise AssertionError("ffprobe failed on %s: %s" % (path, proc.stderr))
    return json.loads(proc.stdout).get("format", {}).get("tags", {})


# What exiftool reports about the file and the stream rather than its tags.
_EXIFTOOL_NOT_TAGS = ("SourceFile", "ExifTool", "System", "File", "Composite", "QuickTime", "FLAC", "Track1", "Track2")


def kid3_frames(path):
    """Every frame of every tag kid3-cli reads, as (tag number, name, value)."""
    proc = tool_runs.run(["kid3-cli", "-c", json.dumps({"method": "get", "params": []}), path], path, text=True)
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
    proc = tool_runs.run(["exiftool", "-j", "-n", "-G1", "-b", path], path, text=True)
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
