"""End to end: `batch`, many requests of a JSON Lines stream in one process.

Each request gets one record line, in request order: the line a single run
prints, or its error line as a record. Tracks end byte for byte as the single
runs, one after another, leave them, whatever runs side by side; several
edits in one request are saved at once with the bytes of the single runs. A
line that is no request gets a record of its own and the batch goes on. A
track that another program holds is reported retryable. SIGTERM finishes the
saves under way and starts no new one; SIGKILL in the middle of the saves
loses or damages no track, and every line printed before it is true.
"""
import concurrent.futures
import fcntl
import json
import os
import random
import shutil
import signal
import subprocess
import threading
import time
import unittest

import independent
import reader_views
from cases import TAGGED_TRACKS
from harness import WriterTestCase, WRITER, cores, fixture, read_bytes, run_writer
from test_reader_matrix import FILES as MATRIX_FILES

GENRE_KEYS = {"tcon", "genre", "\u00a9gen"}


def request_line(item):
    """A request as the batch reads it: a dict as one JSON line, text as it is."""
    return (json.dumps(item) if isinstance(item, dict) else item) + "\n"


def run_batch(lines, *args, timeout=120):
    """(exit status, records, standard error) of a batch fed `lines`."""
    data = "".join(request_line(line) for line in lines).encode()
    proc = subprocess.run([WRITER, "batch", *args], input=data, capture_output=True, timeout=timeout)
    return proc.returncode, [json.loads(line) for line in proc.stdout.splitlines()], proc.stderr.decode()


def request(command, path, value=None):
    item = {"command": command, "path": path}
    if value is not None:
        item["value"] = value
    return item


def single_record(command, path, value=None):
    """What a single run of the request prints, as a batch record."""
    run = run_writer(command, path, *([] if value is None else [value]))
    if run.status == 0:
        return json.loads(run.stdout)
    return {"path": path, "error": run.stderr.decode()[:-1], "retryable": False}


def single_runs(runs):
    """The records of single runs, one track's runs one after another and the
    tracks side by side: `runs` is {track: [(index, command, path, value)]}."""
    records = {}

    def one_track(items):
        return [(index, single_record(command, path, value)) for index, command, path, value in items]

    with concurrent.futures.ThreadPoolExecutor(max_workers=cores()) as pool:
        for done in pool.map(one_track, runs.values()):
            records.update(done)
    return [records[i] for i in sorted(records)]


def shown_genres(path):
    return [value for key, value in reader_views.mutagen_pairs(path) if key in GENRE_KEYS]


class RequestsInOrder(WriterTestCase):
    def twin_folders(self, sources):
        """Copies of each (section, name) in a folder for the batch and one for single runs."""
        folders = [os.path.join(self.tmp, "batch"), os.path.join(self.tmp, "single")]
        for folder in folders:
            os.mkdir(folder)
            for section, name in sources:
                shutil.copyfile(fixture(section, name), os.path.join(folder, name))
        return folders

    def test_records_and_bytes_are_those_of_single_runs_one_after_another(self):
        # Every container takes the same script; the tracks' requests are
        # interleaved, so that all of them are under way at once, and the
        # first track is also reached through a symbolic link.
        names = [name for _, name in TAGGED_TRACKS]
        batch_dir, single_dir = self.twin_folders(TAGGED_TRACKS)
        for folder in (batch_dir, single_dir):
            os.symlink(names[0], os.path.join(folder, "link-" + names[0]))
        script = [("set-rating", "4"), ("set-genre", "Jazz"), ("get", None), ("set-tags", "Vinyl, b"),
                  ("set-rating", "9"), ("set-genre", None), ("set-bpm", "0128"), ("get", None),
                  ("set-rating", "0"), ("set-tags", " Live ; Jazz"), ("get", None)]
        lines, runs, noise = [], {}, 0
        for step, (command, value) in enumerate(script):
            for t, name in enumerate(names):
                target = "link-" + name if t == 0 and step % 2 else name
                lines.append(request(command, os.path.join(batch_dir, target), value))
                runs.setdefault(name, []).append((len(lines) - 1, command, os.path.join(single_dir, target), value))
            lines.append("this line is not JSON")
            noise += 1

        status, records, stderr = run_batch(lines)
        self.assertEqual((status, stderr), (1, ""))
        self.assertEqual(len(records), len(lines))
        expected = single_runs(runs)
        got = [r for r, line in zip(records, lines) if isinstance(line, dict)]
        for line, want, record in zip([l for l in lines if isinstance(l, dict)], expected, got):
            with self.subTest(request=line):
                self.assertEqual(json.dumps(record).replace(batch_dir, single_dir), json.dumps(want))
        not_json = [r for r, line in zip(records, lines) if not isinstance(line, dict)]
        self.assertEqual(len(not_json), noise)
        for record in not_json:
            self.assertEqual((record["path"], record["retryable"]), (None, False))
            self.assertTrue(record["error"].startswith("The request is not valid JSON: "), record)
        for name in names:
            with self.subTest(track=name):
                self.assertEqual(read_bytes(os.path.join(batch_dir, name)), read_bytes(os.path.join(single_dir, name)))
        self.assert_no_leftovers(batch_dir)

    def test_several_edits_in_one_request_are_the_bytes_of_single_runs(self):
        # Every file of the reader matrix: edits that set all four values, then
        # edits that clear and change some, each list one request.
        sources = {}
        for label, (section, name), copy_name in MATRIX_FILES:
            sources[label.replace(" ", "_").replace("+", "_") + os.path.splitext(copy_name)[1]] = (section, name)
        folders = [os.path.join(self.tmp, "batch"), os.path.join(self.tmp, "single")]
        for folder in folders:
            os.mkdir(folder)
            for copy_name, (section, name) in sources.items():
                shutil.copyfile(fixture(section, name), os.path.join(folder, copy_name))
        batch_dir, single_dir = folders
        edit_lists = [
            [("set-rating", "4"), ("set-tags", "Vinyl, Jazz"), ("set-bpm", "128"), ("set-genre", "Deep House")],
            [("set-bpm", None), ("set-rating", "0"), ("set-genre", "Rock"), ("set-tags", "b; a")],
        ]
        lines, runs, merged = [], {}, []
        for edits in edit_lists:
            for copy_name in sources:
                edit_items = [{"command": c} if v is None else {"command": c, "value": v} for c, v in edits]
                lines.append({"path": os.path.join(batch_dir, copy_name), "edits": edit_items})
                path = os.path.join(single_dir, copy_name)
                items = runs.setdefault(copy_name, [])
                for command, value in edits:
                    items.append((len(merged), command, path, value))
                    merged.append(len(lines) - 1)
        status, records, stderr = run_batch(lines)
        singles = single_runs(runs)
        self.assertEqual(len(records), len(lines))
        for index, (line, record) in enumerate(zip(lines, records)):
            mine = [single for single, owner in zip(singles, merged) if owner == index]
            with self.subTest(request=line):
                failed = [single for single in mine if "error" in single]
                if failed:
                    self.assertEqual(record["error"], failed[0]["error"])
                    continue
                # Each edit's keys as its single run reports them, later edits over earlier ones.
                want = {"path": mine[0]["path"], "rating": None, "rating_raw": None, "tags": None, "bpm": None,
                        "genre": None, "is_vinyl_rip": False}
                for edit, single in zip(line["edits"], mine):
                    want.update({key: single[key] for key in COMMAND_KEYS[edit["command"]]})
                self.assertEqual(json.dumps(record).replace(batch_dir, single_dir), json.dumps(want))
        self.assertEqual(status, 1 if any("error" in r for r in records) else 0, stderr)
        for copy_name in sources:
            with self.subTest(track=copy_name):
                self.assertEqual(read_bytes(os.path.join(batch_dir, copy_name)),
                                 read_bytes(os.path.join(single_dir, copy_name)))

    def test_a_failed_edit_list_leaves_the_track_as_it_was(self):
        path = self.copy(fixture("mpeg", "id3v24.mp3"), "mp3-inside.flac")
        before = read_bytes(path)
        status, records, _ = run_batch([{"path": path, "edits": [{"command": "set-rating", "value": "4"},
                                                                 {"command": "set-genre", "value": "Jazz"}]}])
        self.assertEqual(status, 1)
        self.assertEqual(records, [{"path": path, "error": single_record("set-genre", path, "Jazz")["error"],
                                    "retryable": False}])
        self.assertEqual(read_bytes(path), before)


# The keys each set command reports.
COMMAND_KEYS = {"set-rating": ("rating", "rating_raw"), "set-tags": ("tags", "is_vinyl_rip"), "set-bpm": ("bpm",),
                "set-genre": ("genre",)}



class LinesAndStatuses(WriterTestCase):
    def test_lines_that_are_no_request_get_a_record_and_the_batch_goes_on(self):
        path = self.copy(fixture("flac_ogg", "tagged.flac"), "a.flac")
        too_long = json.dumps(request("set-tags", path, "x" * (1 << 20)))
        data = (b"\n"
                + b"not json\n"
                + b"  \r\n"
                + request_line(request("set-genre", path, "One")).encode()
                + request_line({"command": "set-genre", "path": path, "value": 4}).encode()
                + b'{"command":"set-genre","path":"%s","value":"Two"}\r\n' % path.encode()
                + too_long.encode() + b"\n"
                + b'{"command":"set-genre","path":"\xff"}\n'
                + b"[]\n"
                + request_line(request("set-genre", path, "Three")).encode()[:-1])  # no final line feed
        proc = subprocess.run([WRITER, "batch"], input=data, capture_output=True, timeout=120)
        self.assertEqual((proc.returncode, proc.stderr), (1, b""))
        records = [json.loads(line) for line in proc.stdout.splitlines()]
        ok = {"path": path, "rating": None, "rating_raw": None, "tags": None, "bpm": None, "genre": None,
              "is_vinyl_rip": False}
        errors = ["The request is not valid JSON: ", "", "The value must be a string or null", "",
                  "The request is longer than 1048576 bytes", "The request is not valid JSON: ",
                  "The request is not a JSON object", ""]
        self.assertEqual(len(records), len(errors))
        for record, error in zip(records, errors):
            self.assertTrue(record.get("error", "").startswith(error) and (error or "error" not in record), record)
        self.assertEqual([r["path"] for r in records], [None, path, path, path, None, None, None, path])
        self.assertEqual(records[1], dict(ok, genre="One"))
        self.assertEqual(records[3], dict(ok, genre="Two"))
        self.assertEqual(records[7], dict(ok, genre="Three"))
        self.assertEqual(shown_genres(path), ["Three"])

    def test_exit_status_and_options(self):
        path = self.copy(fixture("mpeg", "id3v24.mp3"), "a.mp3")
        good = [request("set-bpm", path, "120"), request("get", path)]
        cases = [
            ([], good, 0, ""),
            (["--jobs", "1"], good, 0, ""),
            (["--jobs=3"], good, 0, ""),
            ([], [], 0, ""),
            ([], good + [request("set-bpm", path, "-1")], 1, ""),
            ([], [request("set-genre", os.path.join(self.tmp, "missing.mp3"), "x")], 1, ""),
            (["--jobs", "0"], good, 1, "The number of jobs must be between 1 and 1024\n"),
            (["--jobs", "2x"], good, 1, "The number of jobs must be a number: invalid digit found in string\n"),
            (["--jobs"], good, 1, "Unsupported batch argument: --jobs\n"),
            (["now"], good, 1, "Unsupported batch argument: now\n"),
        ]
        for args, lines, status, stderr in cases:
            with self.subTest(args=args, lines=lines):
                got_status, records, got_stderr = run_batch(lines, *args)
                self.assertEqual((got_status, got_stderr), (status, stderr))
                self.assertEqual(len(records), len(lines) if not stderr else 0)

    def test_a_track_another_program_holds_is_retryable(self):
        locked = self.copy(fixture("mpeg", "id3v24.mp3"), "locked.mp3")
        written = self.copy(fixture("flac_ogg", "tagged.flac"), "written.flac")
        free = self.copy(fixture("mp4", "tagged_faststart.m4a"), "free.m4a")
        before = {p: read_bytes(p) for p in (locked, written)}
        holder = os.open(locked, os.O_RDONLY)
        self.addCleanup(os.close, holder)
        fcntl.flock(holder, fcntl.LOCK_EX)
        writer = os.open(written, os.O_WRONLY)  # a download still going
        self.addCleanup(os.close, writer)
        status, records, _ = run_batch([request("set-genre", p, "Held") for p in (locked, written, free)])
        self.assertEqual(status, 1)
        self.assertEqual(records[0], {"path": locked, "retryable": True,
                                      "error": "Timed out waiting for another edit of %s to finish" % locked})
        self.assertEqual(records[1], {"path": written, "retryable": True,
                                      "error": "Another program is writing the track; nothing was saved"})
        self.assertEqual(records[2]["genre"], "Held")
        for path, data in before.items():
            self.assertEqual(read_bytes(path), data)


# Every container the commands edit (an ADTS stream named .aac is refused).
EDITED_TRACKS = [(section, name) for section, name in TAGGED_TRACKS if name != "adts.aac"]


def library(folder, copies):
    """`copies` copies of every edited fixture in `folder`: [(path, source)]."""
    os.makedirs(folder, exist_ok=True)
    tracks = []
    for i in range(copies):
        for section, name in EDITED_TRACKS:
            stem, extension = os.path.splitext(name)
            path = os.path.join(folder, "%s-%d%s" % (stem, i, extension))
            shutil.copyfile(fixture(section, name), path)
            tracks.append((path, fixture(section, name)))
    return tracks


class Interrupted(WriterTestCase):
    def test_sigterm_finishes_the_saves_under_way_and_starts_no_more(self):
        tracks = library(os.path.join(self.tmp, "lib"), 2)
        proc = subprocess.Popen([WRITER, "batch", "--jobs", "4"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        sent = []

        def feed():
            # Requests keep coming until the batch goes: it never sees the end of its input.
            try:
                for n in range(100000):
                    line = request("set-genre", tracks[n % len(tracks)][0], "Genre %05d" % n)
                    proc.stdin.write(request_line(line).encode())
                    proc.stdin.flush()
                    sent.append(line)
            except (BrokenPipeError, ValueError):
                pass

        feeder = threading.Thread(target=feed)
        feeder.start()
        first = proc.stdout.readline()  # records come out while the input is still open
        time.sleep(0.3)
        proc.send_signal(signal.SIGTERM)
        rest, stderr = proc.stdout.read(), proc.stderr.read()
        status = proc.wait(timeout=60)
        feeder.join()
        for stream in (proc.stdin, proc.stdout, proc.stderr):
            try:
                stream.close()
            except BrokenPipeError:
                pass
        records = [json.loads(line) for line in (first + rest).splitlines()]
        self.assertEqual((status, stderr), (1, b""))
        self.assertGreater(len(records), 0)
        self.assertLess(len(records), len(sent))
        stopped = {"error": "The batch was stopped before this request was carried out", "retryable": True}
        done = 0
        while done < len(records) and "error" not in records[done]:
            done += 1
        self.assertGreater(done, 0)
        for line, record in zip(sent, records):
            if "error" in record:
                self.assertEqual(record, dict(stopped, path=line["path"]))
            else:
                self.assertEqual(record["genre"], line["value"])
        last = {}
        for line, record in zip(sent, records):
            if "error" not in record:
                last[line["path"]] = line["value"]
        for path, source in tracks:
            with self.subTest(track=os.path.basename(path)):
                if path in last:
                    self.assertEqual(shown_genres(path), [last[path]])
                else:
                    self.assertEqual(read_bytes(path), read_bytes(source))
        self.assert_no_leftovers(os.path.join(self.tmp, "lib"))

    def test_sigkill_in_the_middle_of_the_saves_loses_nothing_and_every_line_was_true(self):
        # Each track gets one request: keywords long enough to move the audio
        # (a new file renamed over the track; in place on the hard-linked
        # tracks) or a rating that fits the tag's room (written in place
        # under a journal). Some tracks have a second name elsewhere.
        keywords = ", ".join("keyword %d" % i for i in range(400))

        def edits_of(index):
            if index % 2:
                return [{"command": "set-tags", "value": keywords}, {"command": "set-genre", "value": "Long %d" % index}]
            return [{"command": "set-rating", "value": "3"}, {"command": "set-genre", "value": "Short"}]

        clean_dir = os.path.join(self.tmp, "clean")
        clean = library(clean_dir, 3)
        status, records, _ = run_batch([{"path": p, "edits": edits_of(i)} for i, (p, _) in enumerate(clean)])
        self.assertEqual(status, 0, [r for r in records if "error" in r])
        new = [read_bytes(p) for p, _ in clean]
        # The edited tracks are sound: what each attempt must end with.
        with concurrent.futures.ThreadPoolExecutor(max_workers=cores()) as pool:
            list(pool.map(lambda track: independent.assert_clean_edit(self, track[1], track[0]),
                          clean[:len(EDITED_TRACKS)]))
        old = [read_bytes(source) for _, source in clean]
        rng = random.Random(24)
        cut_short = 0
        for attempt in range(4):
            folder = os.path.join(self.tmp, "attempt%d" % attempt)
            tracks = library(folder, 3)
            links = os.path.join(self.tmp, "links%d" % attempt)
            os.mkdir(links)
            for i, (path, _) in enumerate(tracks):
                if i % 5 == 1:
                    os.link(path, os.path.join(links, os.path.basename(path)))
            lines = [{"path": p, "edits": edits_of(i)} for i, (p, _) in enumerate(tracks)]
            proc = subprocess.Popen([WRITER, "batch", "--jobs", "3"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL)
            proc.stdin.write("".join(request_line(l) for l in lines).encode())
            proc.stdin.close()
            # Killed once some lines are out, while the saves after them are under way.
            printed = [proc.stdout.readline() for _ in range(rng.randrange(1, len(lines) // 2))]
            time.sleep(rng.uniform(0, 0.005))
            proc.kill()
            printed += proc.stdout.read().splitlines(keepends=True)
            proc.wait()
            proc.stdout.close()
            records = [json.loads(line) for line in printed if line.endswith(b"\n")]
            cut_short += len(records) < len(lines)
            with self.subTest(attempt=attempt, printed=len(records)):
                # Every line printed is true: that track holds exactly the edited bytes.
                for i, record in enumerate(records):
                    self.assertNotIn("error", record)
                    self.assertEqual(record["path"], tracks[i][0])
                    self.assertEqual(read_bytes(tracks[i][0]), new[i], "a printed save is not on disk")
                # The rest are the old track or the new one, or a save in place
                # that the next edit finishes: the requests sent again finish them.
                journals = [n for n in os.listdir(folder) if n.startswith(".corvid-journal-")]
                for i in range(len(records), len(tracks)):
                    if read_bytes(tracks[i][0]) not in (old[i], new[i]):
                        self.assertTrue(journals, "track %s is neither old nor new" % tracks[i][0])
                status, again, _ = run_batch(lines[len(records):])
                self.assertEqual(status, 0, [r for r in again if "error" in r])
                for i, (path, source) in enumerate(tracks):
                    self.assertEqual(read_bytes(path), new[i], path)
                self.assert_no_leftovers(folder)
            shutil.rmtree(folder)
            shutil.rmtree(links)
        self.assertGreater(cut_short, 0, "no kill landed before the batch ended")


if __name__ == "__main__":
    unittest.main()
