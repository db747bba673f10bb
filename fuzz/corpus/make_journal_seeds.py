#!/usr/bin/env python3
"""Writes the seeds of the fuzz_journal target: a mark (its length in two
bytes, then its bytes) followed by a journal, for a save that grows a tag and
moves the audio and for a patch (the layouts of
tag_writer/disk/save_mark.h and tag_writer/disk/journal_format.h)."""
import hashlib
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fuzz_journal")


def journal(old_size, new_size, chunk, steps, data_length):
    data_offset = 128 + 32 * len(steps)
    fields = [65024, 1234567, 0, old_size, new_size, chunk, data_offset, data_offset + data_length, len(steps)]
    head = bytearray(b"CVJRNL02" + b"".join(struct.pack("<Q", f) for f in fields))
    head += bytes(128 - len(head))
    for kind, frm, to, length in steps:
        head += struct.pack("<QQQQ", kind, frm, to, length)
    return bytes(head) + bytes(data_length)


def mark(sealed, progress, path=b"/music/.corvid-journal-65024-1234567-abcdef"):
    step, chunk, flags = progress
    out = b"CVSAVE01" + struct.pack("<Q", len(sealed)) + hashlib.sha256(sealed).digest()
    out += struct.pack("<QQQ", step, chunk, flags) + bytes(32) + struct.pack("<I", len(path)) + path
    return struct.pack("<H", len(out)) + out


os.makedirs(HERE, exist_ok=True)
moving = journal(100000, 100200, 4096, [(3, 0, 0, 100200), (1, 300, 500, 99700), (2, 0, 0, 500)], 500)
with open(os.path.join(HERE, "moving"), "wb") as f:
    f.write(mark(moving, (1, 5, 1)) + moving)
patch = journal(5000, 5000, 16 << 20, [(2, 0, 110, 1), (2, 1, 150, 1)], 2)
with open(os.path.join(HERE, "patch"), "wb") as f:
    f.write(mark(patch, (0, 0, 0)) + patch)
