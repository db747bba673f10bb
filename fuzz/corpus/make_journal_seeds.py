#!/usr/bin/env python3
"""Writes the seed journals of the fuzz_journal target: a sealed journal of a
save that grows a tag and moves the audio, and one of a patch, each with a
valid progress record (the layout of tag_writer/disk/journal_format.h)."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fuzz_journal")


def fnv1a(data):
    h = 0xcbf29ce484222325
    for b in data:
        h = ((h ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h


def journal(old_size, new_size, chunk, steps, data_length, progress):
    data_offset = 1536 + 32 * len(steps)
    fields = [65024, 1234567, 0, old_size, new_size, chunk, data_offset, data_offset + data_length, len(steps)]
    head = bytearray(b"CVJRNL01" + b"".join(struct.pack("<Q", f) for f in fields))
    head += bytes(1536 - len(head))
    for kind, frm, to, length in steps:
        head += struct.pack("<QQQQ", kind, frm, to, length)
    checksum = fnv1a(head[:512])
    if len(head) > 1536:
        checksum ^= (fnv1a(head[1536:]) * 31) & 0xFFFFFFFFFFFFFFFF
    sequence, step, chunk_index, flags = progress
    record = b"CVJPRG01" + struct.pack("<QQQQQ", sequence, step, chunk_index, flags, checksum)
    record += struct.pack("<Q", fnv1a(record))
    at = 512 + (sequence % 2) * 512
    head[at:at + len(record)] = record
    return bytes(head) + bytes(data_length)


os.makedirs(HERE, exist_ok=True)
with open(os.path.join(HERE, "moving"), "wb") as f:
    f.write(journal(100000, 100200, 4096, [(3, 0, 0, 100200), (1, 300, 500, 99700), (2, 0, 0, 500)], 500,
                    (3, 1, 5, 1)))
with open(os.path.join(HERE, "patch"), "wb") as f:
    f.write(journal(5000, 5000, 16 << 20, [(2, 0, 110, 1), (2, 1, 150, 1)], 2, (1, 0, 0, 0)))
