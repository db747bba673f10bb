"""End to end: runs on one track at the same time. A host may start a rating and
a keyword edit of one track together; such runs must behave as if they had run
one after another. After every round of runs started together, the track is
exactly what one order of the same runs, one at a time, makes of it (so no
update is lost and no run sees another's half-written file), each run reported
what it reports in that order, and the independent readers accept the file and
decode the same audio as before."""
import concurrent.futures
import fcntl
import functools
import json
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest

import independent  # first: it loads the readers of every container
import independent_flac_ogg
from cases import TAGGED_TRACKS
from harness import WriterTestCase, WRITER, fixture, read_bytes, run_writer

# The RIFF INFO list too: its runs meet commands it has no field for.
CONTAINERS = TAGGED_TRACKS + [("chunks", "info.wav")]
# The sanitizer build, whose runs are several times slower, asks for fewer
# rounds and trials (it looks for memory faults, which a few rounds reach).
ROUNDS = int(os.environ.get("CORVID_CONTENTION_ROUNDS", "5"))
PAIR_TRIALS = int(os.environ.get("CORVID_CONTENTION_TRIALS", "50"))
# Commands whose value has no place in a fixture's tag (a RIFF INFO list holds
# a genre and a rating only): the runs succeed and the file keeps no value.
NO_FIELD = {"info.wav": {"set-bpm", "set-tags"}}


def commands_of_round(number):
    """The four commands with values that differ from round to round."""
    return [
        ("set-genre", "Genre %d" % number),
        ("set-bpm", str(100 + number)),
        ("set-rating", str(1 + number % 5)),
        ("set-tags", ("Vinyl, Round %d" if number % 2 else "Round %d, Live") % number),
    ]


def start(path, command, value):
    return subprocess.Popen([WRITER, command, path, value], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def finish_all(procs):
    """Waits for every run; their outcomes, and the indices of the runs in the
    order they ended (the order the runs most likely took turns in)."""
    ended = []
    deadline = time.monotonic() + 120  # a hung run fails the round instead of stalling the suite
    while len(ended) < len(procs):
        if time.monotonic() > deadline:
            for proc in procs:
                proc.kill()
        for index, proc in enumerate(procs):
            if index not in ended and proc.poll() is not None:
                ended.append(index)
        time.sleep(0.001)
    return [outcome(proc) for proc in procs], ended


def outcome(proc):
    """(exit status, result without its path, error text) of a finished run."""
    out, err = proc.communicate(timeout=120)
    result = None
    if out:
        result = json.loads(out)
        result.pop("path")
    return proc.returncode, result, err.decode(errors="replace"), out.count(b"\n")


def run_alone(folder, name, data, command, value):
    """One run on a track holding `data`; its outcome and the bytes it left."""
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    result = outcome(start(path, command, value))
    return result, read_bytes(path)


def serial_order(folder, name, before, runs, after, likely):
    """An order of `runs` (each (command, value, outcome)) that, one at a time
    from `before`, gives each run's outcome and leaves `after`; None if there
    is none. The orders are tried from the `likely` one (indices into runs)."""
    memo = {}

    def alone(data, index):
        key = (data, index)
        if key not in memo:
            command, value, _ = runs[index]
            memo[key] = run_alone(folder, name, data, command, value)
        return memo[key]

    def search(data, left, order):
        if not left:
            return order if data == after else None
        for index in left:
            result, data_after = alone(data, index)
            if result != runs[index][2]:
                continue
            found = search(data_after, [i for i in left if i != index], order + [runs[index][0]])
            if found is not None:
                return found
        return None

    return search(before, list(likely), [])


@functools.lru_cache(maxsize=None)
def source_view(source):
    """ffprobe's format name and the decoded audio's md5 of a fixture, read once."""
    return independent.probe_ok(source), independent.audio_md5(source)


def tool_commands(path):
    """The format's own checkers that apply to `path`, each a command that
    exits non-zero (or complains) on a damaged file."""
    extension = os.path.splitext(path)[1]
    if extension == ".wv":
        return [["wvunpack", "-q", "-v", path]]
    if extension == ".mpc":
        return [["mpcdec", path, "/dev/null"]]
    return []


def reader_problems(source, path):
    """What the independent readers say is wrong with `path` (edited from
    `source`); an empty list when they all accept it. ffprobe, ffmpeg's
    decoder and the format's tools run side by side."""
    fmt, md5 = source_view(source)
    commands = [[independent.FFPROBE, "-v", "error", "-show_entries", "format=format_name",
                 "-of", "default=noprint_wrappers=1:nokey=1", path],
                [independent.FFMPEG, "-nostdin", "-v", "error", "-i", path, "-map", "0:a", "-f", "md5", "-"]]
    commands += tool_commands(path)
    procs = [subprocess.Popen(c, stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True,
                              errors="replace") for c in commands]
    problems = []
    try:
        independent.read_fields(path)
    except Exception as e:  # noqa: BLE001 - any reader failure is a finding
        problems.append("mutagen: %r" % e)
    extension = os.path.splitext(path)[1]
    if extension == ".flac":
        ok, message = independent_flac_ogg.flac_tools_accept(path)
        problems += [] if ok else [message]
    elif extension in (".ogg", ".opus", ".spx"):
        ok, message = independent_flac_ogg.ogg_tools_accept(path)
        problems += [] if ok else [message]
    outputs = [proc.communicate() for proc in procs]
    results = [(proc.returncode, out, err) for proc, (out, err) in zip(procs, outputs)]
    if results[0] != (0, fmt + "\n", ""):
        problems.append("ffprobe: %r" % (results[0],))
    if results[1] != (0, "MD5=%s\n" % md5, ""):
        problems.append("the decoded audio changed: %r" % (results[1],))
    for command, (status, _, err) in zip(commands[2:], results[2:]):
        if status != 0:
            problems.append("%s: %s" % (command[0], err.strip()))
    return problems


def values_seen(path):
    """Everything mutagen reads from the file, as one text to search."""
    return repr(independent.read_fields(path))


def check_round(folder, name, source, before, commands, outcomes, ended, readers=True):
    """The problems of one round: runs that failed uncleanly, no serial order
    that explains the result, readers that reject the file."""
    path = os.path.join(folder, name)
    after = read_bytes(path)
    problems = []
    for (command, value), (status, result, error, lines) in zip(commands, outcomes):
        clean = (status == 0 and error == "" and lines == 1) or (status == 1 and result is None
                                                                    and error.count("\n") == 1)
        if not clean:
            problems.append("%s %r: exit %s, stderr %r" % (command, value, status, error))
    scratch = tempfile.mkdtemp(prefix="corvid-serial-")
    try:
        runs = [(command, value, result) for (command, value), result in zip(commands, outcomes)]
        order = serial_order(scratch, name, before, runs, after, ended)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if order is None:
        problems.append("no order of the runs, one at a time, gives these results and this file: %s"
                        % [(c, v, o[0], o[2].strip()) for (c, v), o in zip(commands, outcomes)])
    unreadable = reader_problems(source, path) if after != before and readers else []
    problems += unreadable
    if after != before and not unreadable:
        seen = values_seen(path)
        for (command, value), (status, result, _, _) in zip(commands, outcomes):
            if status == 0 and command in {"set-genre", "set-tags", "set-bpm"} - NO_FIELD.get(name, set()):
                shown = result["genre"] if command == "set-genre" else result["tags"] if command == "set-tags" \
                    else str(result["bpm"])
                if shown not in seen:
                    problems.append("%s %r is not in the file: %s" % (command, shown, seen))
    stray = sorted(set(os.listdir(folder)) - {name})
    if stray:
        problems.append("stray files: %s" % stray)
    return problems


def rounds_on(section, name, rounds):
    """Runs `rounds` rounds of the four commands started together on a copy of
    the fixture; returns the problems found, by round."""
    source = fixture(section, name)
    folder = tempfile.mkdtemp(prefix="corvid-contention-")
    path = os.path.join(folder, name)
    shutil.copyfile(source, path)
    problems = []
    try:
        for number in range(1, rounds + 1):
            before = read_bytes(path)
            commands = commands_of_round(number)
            outcomes, ended = finish_all([start(path, command, value) for command, value in commands])
            found = check_round(folder, name, source, before, commands, outcomes, ended)
            if found:
                problems.append("round %d: %s" % (number, "; ".join(found)))
                break  # a broken file makes every later round fail too
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return problems


class RunsAtTheSameTime(WriterTestCase):
    def test_four_commands_together_on_every_container(self):
        with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
            found = {(section, name): pool.submit(rounds_on, section, name, ROUNDS) for section, name in CONTAINERS}
        for (section, name), future in found.items():
            with self.subTest(fixture=name):
                self.assertEqual(future.result(), [])

    def test_a_rating_and_a_keyword_edit_together_both_stay(self):
        source = fixture("mpeg", "plain.mp3")
        path = self.copy(source, "pair.mp3")
        owner = os.environ.get("CORVID_POPM_OWNER", "corvid@local")
        for trial in range(1, PAIR_TRIALS + 1):
            before = read_bytes(path)
            commands = [("set-rating", str(1 + trial % 5)), ("set-tags", "Pair %d" % trial)]
            outcomes, ended = finish_all([start(path, command, value) for command, value in commands])
            with self.subTest(trial=trial):
                self.assertEqual([o[0] for o in outcomes], [0, 0], [o[2] for o in outcomes])
                frames = independent.read_fields(path)["id3v2"]["frames"]
                raw = str(51 * (1 + trial % 5))
                self.assertIn(("TXXX", "RATING", raw), frames)
                self.assertIn(("POPM", owner, (int(raw), 0)), frames)
                self.assertIn(("TXXX", "TAGS", "Pair %d" % trial), frames)
                self.assertEqual(check_round(self.tmp, "pair.mp3", source, before, commands, outcomes, ended,
                                             readers=trial % 10 == 0), [])



# Another tagger that rewrites a track in place, over and over, as a
# library's other player does while it edits: open, read the tags, write
# them back (moving the audio when they outgrow their room), close; until
# the file named second appears. A file it cannot read at the moment, or
# whose layout changed between its read and its save (the batch saved in
# between), is skipped, as such a tagger reports and goes on. It prints how
# many saves it made.
OTHER_TAGGER = r"""
import os, random, sys, time
from mutagen import File, MutagenError
path, stop = sys.argv[1], sys.argv[2]
rng = random.Random(len(path))
saves = 0
while not os.path.exists(stop):
    try:
        f = File(path)
        f["genre"] = "Other %d " % saves + "x" * rng.choice([1, 50, 3000])
        f.save()
        saves += 1
    except (MutagenError, IndexError, ValueError):
        pass
    time.sleep(rng.uniform(0, 0.008))
print(saves)
"""


class AnotherTaggerAtTheSameTime(WriterTestCase):
    """Another tagger rewrites the track in place in a loop while a batch edits
    it: each save of ours fails or wins (the last writer wins), but the two are
    never mixed: the format's own tools accept the track after every round."""

    def test_a_tagger_rewriting_the_track_in_a_loop(self):
        for section, name, sound in (("flac_ogg", "tagged.flac", independent_flac_ogg.flac_tools_accept),
                                     ("flac_ogg", "vorbis.ogg", independent_flac_ogg.ogg_tools_accept)):
            ours = failed = 0
            for attempt in range(25):
                with self.subTest(track=name, attempt=attempt):
                    path = self.copy(fixture(section, name), "%d-%s" % (attempt, name))
                    stop = path + ".stop"
                    requests = "".join(json.dumps({"command": "set-genre", "path": path,
                                                   "value": "Ours %d %s" % (i, "y" * (i * 97 % 2500))}) + "\n"
                                       for i in range(12))
                    before = os.stat(path).st_mtime_ns
                    tagger = subprocess.Popen(["/usr/bin/python3", "-c", OTHER_TAGGER, path, stop],
                                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                    while os.stat(path).st_mtime_ns == before and tagger.poll() is None:
                        time.sleep(0.001)  # the batch starts once the other tagger is at work
                    batch = subprocess.run([WRITER, "batch"], input=requests.encode(), capture_output=True,
                                           timeout=120)
                    open(stop, "w").close()
                    saves, tagger_errors = tagger.communicate(timeout=120)
                    os.unlink(stop)
                    self.assertEqual(tagger.returncode, 0, tagger_errors)
                    self.assertGreater(int(saves), 0)
                    # One answer a request: a result, or an error record where the save met
                    # the other tagger's write (or read its half-written file).
                    answers = [json.loads(line) for line in batch.stdout.decode().splitlines()]
                    self.assertEqual(len(answers), 12)
                    ours += sum("error" not in a for a in answers)
                    failed += sum("error" in a for a in answers)
                    ok, message = sound(path)
                    self.assertTrue(ok, message)
            # Some saves met the other tagger's writes: the runs did overlap. (How
            # many of ours win depends on the machine: a slow build may win none.)
            self.assertGreater(failed, 0, name)
            self.assertEqual(ours + failed, 25 * 12, name)


class ALockHeldElsewhere(WriterTestCase):
    """Another holder of the track's advisory lock: a run waits for it, gives up
    after a while with one error line, and edits the file the path names once
    the lock is free, even when the holder replaced the track meanwhile."""

    def hold_lock(self, path):
        fd = os.open(path, os.O_RDONLY)
        self.addCleanup(os.close, fd)
        fcntl.flock(fd, fcntl.LOCK_EX)
        return fd

    def test_a_lease_held_for_a_moment_is_waited_for(self):
        # A file lease (a file server's, or another run's while it looks
        # whether the track is open for writing elsewhere) makes an open for
        # writing that may not wait fail at once while the holder lets it go.
        path = self.copy(fixture("mpeg", "plain.mp3"), "leased.mp3")
        previous = signal.signal(signal.SIGIO, signal.SIG_IGN)  # the open's lease break signals the holder
        self.addCleanup(signal.signal, signal.SIGIO, previous)
        set_lease = getattr(fcntl, "F_SETLEASE", 1024)
        fd = os.open(path, os.O_RDONLY)
        fcntl.fcntl(fd, set_lease, fcntl.F_RDLCK)

        def let_go():
            fcntl.fcntl(fd, set_lease, fcntl.F_UNLCK)
            os.close(fd)

        timer = threading.Timer(0.5, let_go)
        timer.start()
        run = run_writer("set-genre", path, "Jazz")
        timer.join()
        self.assert_success(run, path, genre="Jazz")

    def test_a_run_that_never_gets_the_lock_fails_and_leaves_the_track(self):
        # One text on every road, whether it opens the track to read or to write.
        paths = [self.copy(fixture(section, name)) for section, name in TAGGED_TRACKS]
        before = {path: read_bytes(path) for path in paths}
        for path in paths:
            self.hold_lock(path)
        runs = [subprocess.Popen([WRITER, "set-genre", path, "Waited"], stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, stdin=subprocess.DEVNULL) for path in paths]
        for path, proc in zip(paths, runs):
            stdout, stderr = proc.communicate(timeout=60)
            with self.subTest(track=os.path.basename(path)):
                self.assertEqual((proc.returncode, stdout), (1, b""), stderr)
                self.assertEqual(stderr.decode(), "Timed out waiting for another edit of %s to finish\n" % path)
                self.assertEqual(read_bytes(path), before[path])
        self.assert_no_leftovers()

    def test_a_run_waits_for_the_lock_and_edits_the_track_that_replaced_the_locked_one(self):
        path = self.copy(fixture("mpeg", "plain.mp3"), "track.mp3")
        held = self.hold_lock(path)
        waiting = start(path, "set-genre", "Waited")
        time.sleep(0.5)  # the run has most likely opened the old track and waits for its lock
        replacement = self.copy(fixture("mpeg", "id3v24.mp3"), "replacement.tmp")
        os.rename(replacement, path)
        fcntl.flock(held, fcntl.LOCK_UN)
        status, result, error, _ = outcome(waiting)
        self.assertEqual(status, 0, error)
        self.assertEqual(result["genre"], "Waited")
        expected = self.copy(fixture("mpeg", "id3v24.mp3"), "expected.mp3")
        self.assertEqual(outcome(start(expected, "set-genre", "Waited"))[0], 0)
        self.assertEqual(read_bytes(path), read_bytes(expected), "the run did not edit the track the path names")
        self.assertEqual(os.pread(held, 1 << 20, 0), read_bytes(fixture("mpeg", "plain.mp3")),
                         "the run wrote to the replaced track")
        self.assertEqual(sorted(os.listdir(self.tmp)), ["expected.mp3", "track.mp3"])


if __name__ == "__main__":
    unittest.main()
