"""Damaged tracks: seeded truncations and byte changes of every fixture, each
command run on each. Whatever the bytes, the writer ends with exactly one line
on exactly one stream and exit status 0 or 1, never hangs, and leaves a file
it fails on byte for byte as it was."""
import concurrent.futures
import os
import random
import shutil
import unittest

from harness import WriterTestCase, FIXTURES, cores, read_bytes, run_writer

AUDIO_EXTENSIONS = {".mp3", ".mp2", ".mp1", ".m4a", ".mp4", ".m4b", ".aac", ".flac", ".ogg", ".opus", ".spx",
                    ".wav", ".aif", ".aiff", ".aifc", ".ape", ".mpc", ".wv"}
COMMANDS = [("set-bpm", "128"), ("set-rating", "4"), ("set-genre", "Jazz"), ("set-tags", "vinyl; live")]
MUTATIONS_PER_FIXTURE = int(os.environ.get("CORVID_MUTATIONS", "24"))


def fixtures():
    for folder, _, names in os.walk(FIXTURES):
        for name in sorted(names):
            if os.path.splitext(name)[1].lower() in AUDIO_EXTENSIONS:
                yield os.path.join(folder, name)


def mutate(data, rng):
    """One seeded damage: a truncation, or a few bytes changed near the start
    (where headers and size fields live) or near the end (end tags)."""
    data = bytearray(data)
    kind = rng.randrange(4)
    if kind == 0 and len(data) > 1:
        return bytes(data[:rng.randrange(1, len(data))]), "truncated"
    for _ in range(rng.randint(1, 8)):
        if kind == 1:
            at = rng.randrange(min(len(data), 4096))
        elif kind == 2:
            at = len(data) - 1 - rng.randrange(min(len(data), 512))
        else:
            at = rng.randrange(len(data))
        data[at] = rng.choice([0x00, 0xFF, 0x7F, 0x80, rng.randrange(256)])
    return bytes(data), "bytes changed"


def damage_and_run(path, damaged, command, value):
    """Writes the damaged bytes to `path`, in a folder of its own, and runs the command on it."""
    os.mkdir(os.path.dirname(path))
    with open(path, "wb") as f:
        f.write(damaged)
    return run_writer(command, path, value)


class Mutations(WriterTestCase):
    def test_damaged_fixtures(self):
        rng = random.Random(20261216)
        cases = []
        for source in fixtures():
            original = read_bytes(source)
            name = os.path.basename(source)
            for i in range(MUTATIONS_PER_FIXTURE):
                damaged, how = mutate(original, rng)
                command, value = COMMANDS[i % len(COMMANDS)]
                path = os.path.join(self.tmp, str(len(cases)), name)
                cases.append((name, i, how, command, value, damaged, path))
        # The runs go side by side, each on a file of its own; their checks follow in the seeded order.
        runs = 0
        with concurrent.futures.ThreadPoolExecutor(cores()) as pool:
            jobs = [pool.submit(damage_and_run, path, damaged, command, value)
                    for _, _, _, command, value, damaged, path in cases]
            for (name, i, how, command, value, damaged, path), job in zip(cases, jobs):
                with self.subTest(fixture=name, mutation=i, how=how, command=command):
                    run = job.result()
                    runs += 1
                    self.assertIn(run.status, (0, 1), run.stderr)
                    if run.status == 0:
                        self.assertEqual(run.stderr, b"")
                        self.assertEqual(run.stdout.count(b"\n"), 1)
                        self.assertTrue(run.stdout.endswith(b"\n"))
                    else:
                        self.assertEqual(run.stdout, b"")
                        self.assertEqual(run.stderr.count(b"\n"), 1, run.stderr)
                        self.assertTrue(run.stderr.endswith(b"\n"))
                        self.assertEqual(read_bytes(path), damaged, "a failed run changed the file")
                    self.assert_no_leftovers(os.path.dirname(path))
                os.unlink(path)
                shutil.rmtree(os.path.dirname(path))
        self.assertGreater(runs, 0)


if __name__ == "__main__":
    unittest.main()
