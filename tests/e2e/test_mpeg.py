"""End to end on MPEG files: every command on every fixture, checked with
independent readers (mutagen, ffprobe, ffmpeg's decoder)."""
import json
import os
import subprocess
import unittest

import mutagen.apev2
import mutagen.id3
import mutagen.mp3

import harness
import independent
import independent_taggers as taggers
import reader_views
from cases import EDIT_CASES
from harness import OWNER, WriterTestCase, fixture, read_bytes, run_writer

MP3_FIXTURES = ["plain.mp3", "id3v24.mp3", "id3v23.mp3", "id3v22.mp3", "id3v1_only.mp3", "all_three.mp3",
                "ape_only.mp3", "unsync.mp3"]
MP2_FIXTURES = ["plain.mp2", "tagged.mp2"]


def frames(fields, frame_id, description=None):
    tag = fields["id3v2"]
    if tag is None:
        return []
    return [(frame_id, *f[1:]) for f in tag["frames"]
            if V22_NAMES.get(f[0], f[0]) == frame_id and (description is None or f[1] == description)]


# ID3v2.2 names as the writer upgrades them, so frames can be compared across a save.
V22_NAMES = {"TT2": "TIT2", "TP1": "TPE1", "COM": "COMM", "TCO": "TCON", "TBP": "TBPM"}


def edited_tag(command, fields):
    """Which tag a command edits in an .mp3 file: its ID3v2 tag, made where it has none, but for a file
    whose only tag is an ID3v1 record on the generic road."""
    if command in ("set-rating", "set-tags") or fields["id3v2"] is not None or fields["ape"]:
        return "id3v2"
    return "id3v1" if fields["id3v1"] else "id3v2"


# The APE item that each command of the generic road keeps in step with the ID3v2 tag.
APE_KEYS = {"set-bpm": "BPM", "set-genre": "Genre"}


def after_value(command, after):
    """The value the edited ID3v2 tag holds after a generic-road command, as text (None when cleared)."""
    frame = {"set-bpm": "TBPM", "set-genre": "TCON"}[command]
    found = frames(after, frame)
    return found[0][2] if found else None


def end_tag_bytes(path):
    """The ID3v1 record and the APE tag, as stored, for checking they were kept."""
    data = read_bytes(path)
    v1 = data[-128:] if len(data) >= 128 and data[-128:-125] == b"TAG" else None
    end = len(data) - (128 if v1 else 0)
    ape = None
    if end >= 32 and data[end - 32:end - 24] == b"APETAGEX":
        size = int.from_bytes(data[end - 20:end - 16], "little")
        has_header = int.from_bytes(data[end - 12:end - 8], "little") & 0x80000000
        ape = data[end - size - (32 if has_header else 0):end]
    return v1, ape


class MpegRoads(WriterTestCase):
    """.mp3 files: set-rating and set-tags edit the ID3v2 tag (POPM + TXXX "RATING", TXXX "TAGS"); set-bpm
    and set-genre go through the generic tag, which is the ID3v2 tag, else the APE tag, else the ID3v1 tag."""

    def test_every_command_on_every_fixture(self):
        for name in MP3_FIXTURES:
            for command, value, reported in EDIT_CASES:
                with self.subTest(fixture=name, command=command, value=value):
                    path = self.copy(fixture("mpeg", name))
                    before = independent.read_fields(path)
                    args = [command, path] + ([value] if value is not None else [])
                    self.assert_success(run_writer(*args), path, **reported)
                    independent.assert_clean_edit(self, fixture("mpeg", name), path)
                    after = independent.read_fields(path)
                    edited = edited_tag(command, before)
                    self.check_edited(edited, command, reported, before, after)
                    self.check_others_kept(edited, command, before, after, fixture("mpeg", name), path)

    def test_an_ape_tag_that_holds_the_field_follows_the_mpeg_road(self):
        # A player that reads the APE tag of an MP3 must not keep showing an old rating or keyword list:
        # where the APE tag held the field, it takes the value in its own form; a clear removes it there.
        cases = [("set-rating", "4", {"rating": 4, "rating_raw": 204}, "----:com.apple.iTunes:RATING", "204"),
                 ("set-rating", "0", {}, None, None),
                 ("set-tags", "a, b", {"tags": "a; b", "is_vinyl_rip": False}, "----:com.apple.iTunes:TAGS", "a; b"),
                 ("set-tags", "", {}, None, None)]
        for command, value, reported, key, stored in cases:
            with self.subTest(command=command, value=value):
                path = self.copy(fixture("mpeg", "ape_only.mp3"))
                ape = mutagen.apev2.APEv2(path)
                ape["RATING"], ape["TAGS"] = "3", "old; list"
                ape.save()
                before = independent.read_fields(path)["ape"]
                self.assert_success(run_writer(command, path, value), path, **reported)
                independent.assert_clean_edit(self, fixture("mpeg", "ape_only.mp3"), path)
                fields = independent.read_fields(path)
                old = "RATING" if command == "set-rating" else "TAGS"
                want = [i for i in before if i[0] != old] + ([(key, stored)] if key else [])
                self.assertEqual(fields["ape"], want)
                if command == "set-rating" and reported:
                    self.assertIn(("POPM", OWNER, (204, 0)), fields["id3v2"]["frames"])
                if command == "set-tags" and reported:
                    self.assertIn(("TXXX", "TAGS", "a; b"), fields["id3v2"]["frames"])
                # exiftool reads the APE tag of an MP3 too.
                shown = dict(exiftool_group(path, "APE"))
                self.assertNotIn(old.title(), shown)
                if key:
                    self.assertEqual(shown["Tag----ComAppleItunes" + old.title()], stored)

    def check_edited(self, edited, command, reported, before, after):
        if edited == "id3v1":
            v1 = dict(before["id3v1"])
            if command == "set-genre":
                v1["genre"] = 255  # "Deep House" is not in the ID3v1 list; clearing is 255 too
            self.assertEqual(after["id3v1"], v1)
            # The record has no BPM field and no number for "Deep House": the value goes into a new ID3v2 tag.
            if reported:
                frame = {"set-bpm": ("TBPM", "", str(reported.get("bpm"))),
                         "set-genre": ("TCON", "", reported.get("genre"))}[command]
                self.assertEqual(after["id3v2"]["frames"], [frame])
            else:
                self.assertIsNone(after["id3v2"])
            return
        self.assert_id3v2_written(command, reported, before, after, frames)
        tag = after["id3v2"]
        if command == "set-rating":
            raw = reported.get("rating_raw", 0)
            # Another player's frame that counts plays stays, with the new rating byte.
            counted = [("POPM", owner, (raw, count)) for _, owner, (_, count) in frames(before, "POPM")
                       if count and owner != OWNER]
            rating_texts = [f for f in frames(after, "TXXX") if f[1].lower() == "rating"]
            if "rating" in reported:
                self.assertEqual(frames(after, "POPM"), counted + [("POPM", OWNER, (raw, 0))])
                self.assertEqual(rating_texts, [("TXXX", "RATING", str(raw))])
                self.assertEqual(tag["frames"][-2:], [("POPM", OWNER, (raw, 0)), ("TXXX", "RATING", str(raw))])
            else:
                self.assertEqual(frames(after, "POPM"), counted)
                self.assertEqual(rating_texts, [])  # "RATING" in any letter case
        elif command == "set-genre":
            want = [("TCON", "", reported["genre"])] if "genre" in reported else []
            self.assertEqual(frames(after, "TCON"), want)
        elif command == "set-tags":
            want = [("TXXX", "TAGS", reported["tags"])] if "tags" in reported else []
            self.assertEqual(frames(after, "TXXX", "TAGS"), want)
            self.assertEqual(frames(after, "TKWD"), frames(before, "TKWD"))  # left alone on this road
        # Frames no command manages survive with their content.
        for kept in ("PRIV", "APIC", "COMM", "TIT2", "TPE1"):
            self.assertEqual(frames(after, kept), frames(before, kept), kept)

    def check_others_kept(self, edited, command, before, after, before_path, after_path):
        """The tags beside the edited one keep everything but the command's own fields: an ID3v1 record
        loses its genre ("Deep House" is not in its list), an APE tag that held the field holds the new
        value (none on a clear), as the last item."""
        v1_before, ape_before = end_tag_bytes(before_path)
        v1_after, ape_after = end_tag_bytes(after_path)
        if edited != "id3v1":
            if v1_before and command == "set-genre":
                v1_before = v1_before[:127] + b"\xff"
            self.assertEqual(v1_after, v1_before, "the ID3v1 tag changed")
        key = APE_KEYS.get(command)
        if ape_before and key in [k for k, _ in before["ape"]]:
            value = after_value(command, after)  # what the edited tag holds, checked against the report above
            want = [i for i in before["ape"] if i[0] != key] + ([(key, value)] if value is not None else [])
            self.assertEqual(after["ape"], want)
        else:
            self.assertEqual(ape_after, ape_before, "the APE tag changed")

    def test_clearing_everything_removes_the_tag_and_keeps_the_audio_first(self):
        path = self.copy(fixture("mpeg", "plain.mp3"))
        original = read_bytes(path)
        self.assert_success(run_writer("set-rating", path, "2"), path, rating=2, rating_raw=102)
        self.assertTrue(read_bytes(path).startswith(b"ID3\x04\x00\x00"))
        self.assert_success(run_writer("set-rating", path, "0"), path)
        self.assertEqual(read_bytes(path), original)

    def test_unchanged_file_is_not_rewritten_twice_differently(self):
        path = self.copy(fixture("mpeg", "id3v23.mp3"))
        self.assert_success(run_writer("set-bpm", path, "99"), path, bpm=99)
        first = read_bytes(path)
        self.assert_success(run_writer("set-bpm", path, "99"), path, bpm=99)
        self.assertEqual(read_bytes(path), first)

    def test_rating_keeps_another_players_play_count(self):
        path = self.copy(fixture("mpeg", "id3v24.mp3"))
        self.assert_success(run_writer("set-rating", path, "5"), path, rating=5, rating_raw=255)
        after = independent.read_fields(path)
        self.assertEqual(frames(after, "POPM"), [("POPM", "player@example.org", (255, 7)), ("POPM", OWNER, (255, 0))])

    def test_uppercase_extension_takes_the_mpeg_road(self):
        path = self.copy(fixture("mpeg", "plain.mp3"), "Track.MP3")
        self.assert_success(run_writer("set-tags", path, "a, a"), path, tags="a; a")
        self.assertEqual(frames(independent.read_fields(path), "TXXX", "TAGS"), [("TXXX", "TAGS", "a; a")])


def stream_view(path):
    """The audio stream as ffprobe and mutagen see it: where it starts, how long it lasts, its rate and
    channels, and whether mutagen had to guess where the first frame is."""
    proc = subprocess.run([independent.FFPROBE, "-v", "error", "-show_entries",
                           "stream=codec_name,sample_rate,channels,start_time,duration,bit_rate", "-of", "json", path],
                          capture_output=True, text=True, check=True)
    info = mutagen.mp3.MP3(path).info
    return (json.loads(proc.stdout)["streams"],
            (info.length, info.bitrate, info.sample_rate, info.channels, info.sketchy))


class TagInItsOwnRoom(WriterTestCase):
    """A tag rewritten where one was keeps the old tag's length as long as its frames fit: only the tag's
    bytes change, the audio keeps its offset and the track its inode. Padding of any length, none at all
    included, reads the same in every reader, and the first MPEG frame starts right after the tag."""

    def test_edits_within_the_room_leave_the_audio_in_place(self):
        path = self.copy(fixture("mpeg", "plain.mp3"))
        audio = read_bytes(path)
        stream = stream_view(path)
        # A TXXX frame "TAGS" takes 16 bytes and its text: after "Deep House" (15 + 6 bytes), 1002 letters
        # fill the 1024 bytes of padding that the new tag got to the last byte.
        fill = "k" * 1002
        steps = [
            # (command, value, reported, padding after, whether the tag keeps its length)
            ("set-genre", "Rock", {"genre": "Rock"}, 1024, False),  # a new tag
            ("set-genre", "Deep House", {"genre": "Deep House"}, 1018, True),
            ("set-tags", fill, {"tags": fill}, 0, True),
            ("set-tags", "a", {"tags": "a"}, 1001, True),
            ("set-tags", fill + "k", {"tags": fill + "k"}, 1024, False),  # one byte past the room
        ]
        for command, value, reported, padding, kept in steps:
            with self.subTest(command=command, padding=padding):
                before = independent.read_fields(path)["id3v2"]
                inode = os.stat(path).st_ino
                self.assert_success(run_writer(command, path, value), path, **reported)
                data = read_bytes(path)
                tag = independent.read_fields(path)["id3v2"]
                self.assertEqual(tag["padding"], padding)
                self.assertEqual(data[tag["size"]:], audio)
                self.assertEqual((data[tag["size"]], data[tag["size"] + 1] & 0xE0), (0xFF, 0xE0))  # frame sync
                if kept:
                    self.assertEqual(tag["size"], before["size"])
                    self.assertEqual(os.stat(path).st_ino, inode)
                self.assertEqual(stream_view(path), stream)
                independent.assert_clean_edit(self, fixture("mpeg", "plain.mp3"), path)

                genre = "Deep House" if command == "set-tags" else value
                self.assertIn(("Genre", genre), taggers.kid3(path))
                self.assertIn(("Genre", genre), taggers.exiftool(path))
                self.assertEqual(taggers.ffprobe_tags(path).get("genre"), genre)
                if command == "set-tags":
                    self.assertIn(("TAGS", value), taggers.kid3(path))
                    self.assertIn(("UserDefinedText", "(TAGS) " + value), taggers.exiftool(path))
                    self.assertEqual(taggers.ffprobe_tags(path).get("TAGS"), value)


class GenericRoadOnMpeg(WriterTestCase):
    """.mp1 and .mp2 files go through the generic tag."""

    def test_commands(self):
        for name in MP2_FIXTURES:
            for command, value, reported, frame in [
                ("set-bpm", "+90", {"bpm": 90}, ("TBPM", "", "90")),
                ("set-genre", "Rock; Pop", {"genre": "Rock; Pop"}, ("TCON", "", "Rock; Pop")),
                ("set-tags", "live/vinyl", {"tags": "live; vinyl", "is_vinyl_rip": True},
                 ("TXXX", "----:com.apple.iTunes:TAGS", "live; vinyl")),
                ("set-rating", "0", {}, None),
            ]:
                with self.subTest(fixture=name, command=command):
                    path = self.copy(fixture("mpeg", name))
                    self.assert_success(run_writer(command, path, value), path, **reported)
                    independent.assert_clean_edit(self, fixture("mpeg", name), path)
                    after = independent.read_fields(path)
                    if frame:
                        self.assertIn(frame, after["id3v2"]["frames"])

    def test_a_rating_is_stored_as_on_the_mpeg_road(self):
        for name in MP2_FIXTURES:
            with self.subTest(fixture=name):
                path = self.copy(fixture("mpeg", name))
                self.assert_success(run_writer("set-rating", path, "3"), path, rating=3, rating_raw=153)
                independent.assert_clean_edit(self, fixture("mpeg", name), path)
                frames = independent.read_fields(path)["id3v2"]["frames"]
                self.assertEqual([f for f in frames if f[0] == "POPM" or f[1] == "RATING"],
                                 [("POPM", OWNER, (153, 0)), ("TXXX", "RATING", "153")])

    def test_mp1_extension_is_mpeg_too(self):
        path = self.copy(fixture("mpeg", "plain.mp2"), "a.mp1")
        self.assert_success(run_writer("set-bpm", path, "100"), path, bpm=100)
        self.assertIn(("TBPM", "", "100"), independent.read_fields(path)["id3v2"]["frames"])

    def test_id3v1_only_file_gets_the_genre_byte(self):
        # A genre that the list does not name would be stored as 255, no genre: the record is left without
        # one and the genre goes into a new ID3v2 tag.
        for genre, byte, tcon in [("Rock", 17, None), ("rock", 255, "rock"), ("17", 17, None)]:
            with self.subTest(genre=genre):
                path = self.copy(fixture("mpeg", "id3v1_only.mp3"), "v1.mp1")
                self.assert_success(run_writer("set-genre", path, genre), path, genre=genre)
                fields = independent.read_fields(path)
                if tcon is None:
                    self.assertIsNone(fields["id3v2"])
                else:
                    self.assertEqual(fields["id3v2"]["frames"], [("TCON", "", tcon)])
                self.assertEqual(fields["id3v1"]["genre"], byte)
                self.assertEqual(fields["id3v1"]["title"], "V1 Title")


    def test_an_id3v1_record_beside_the_edited_tag_follows_the_genre(self):
        # Files that taggers left with an ID3v1 record behind another tag: id3v2's ID3v2.3 tag, mutagen's
        # ID3v2 and APE tags, an APE tag in a Monkey's Audio file. A genre the ID3v1 list names (exactly)
        # goes into the record as its number; any other genre, and a clear, leave it without one.
        tracks = [fixture("interop", "id3v2.mp3"), fixture("mpeg", "all_three.mp3"), fixture("chunks", "tagged.ape")]
        cases = [("Jazz", 8, "Jazz"), ("Rock \u2019n\u2019 Roll", 78, "Rock & Roll"), ("jazz", 255, "None"),
                 ("17", 255, "None"), ("Deep House", 255, "None"), (None, 255, "None")]
        for track in tracks:
            record = read_bytes(track)[-128:]
            self.assertEqual(record[:3], b"TAG")
            for genre, byte, exif_name in cases:
                with self.subTest(track=os.path.basename(track), genre=genre):
                    path = self.copy(track)
                    self.assert_success(run_writer("set-genre", path, *([genre] if genre else [])), path,
                                        genre=genre)
                    independent.assert_clean_edit(self, track, path)
                    after = read_bytes(path)[-128:]
                    self.assertEqual(after, record[:127] + bytes([byte]))  # every other byte as it was
                    v1 = mutagen.id3.ParseID3v1(after)
                    self.assertEqual(v1["TCON"].genres if "TCON" in v1 else [],
                                     [] if byte == 255 else [exif_name])
                    self.assertIn(("Genre", exif_name), [(k, v) for k, v in exiftool_v1(path)])


def exiftool_v1(path):
    """exiftool's ID3v1 fields of a file, as [(name, value)]."""
    return exiftool_group(path, "ID3v1")


def exiftool_group(path, group):
    """exiftool's fields of one group (ID3v1, APE) of a file, as [(name, value)]."""
    proc = subprocess.run(["exiftool", "-a", "-s", f"-{group}:all", path], capture_output=True, text=True, timeout=120)
    return [tuple(part.strip() for part in line.split(":", 1)) for line in proc.stdout.splitlines() if ":" in line]


class ClearsReachWhatGetReads(WriterTestCase):
    """A rating and a keyword list held only in TXXX frames of the iTunes names (mutagen's): `get` reads them,
    and each value's clear removes them on both roads, so that no reader shows them after."""

    def test_the_clears_remove_the_itunes_named_texts(self):
        source = fixture("mpeg", "itunes_texts.mp3")
        views = {"mutagen": reader_views.mutagen_pairs, "ffprobe": reader_views.ffprobe_pairs,
                 "exiftool": reader_views.exiftool_pairs}
        for reader, pairs in views.items():
            self.assertTrue({"102", "t4"} <= {v for _, v in pairs(source)}, reader)
        paths = []
        for name in ("a.mp3", "a.mp2"):  # the MPEG road, and the generic road .mp2 takes
            with self.subTest(name=name):
                path = self.copy(source, name)
                self.assert_success(run_writer("get", path), path, rating=2, rating_raw=102, tags="t4")
                self.assert_success(run_writer("set-rating", path, "0"), path)
                self.assert_success(run_writer("get", path), path, tags="t4")
                self.assert_success(run_writer("set-tags", path), path)
                self.assert_success(run_writer("get", path), path)
                independent.assert_clean_edit(self, source, path)
                after = independent.read_fields(path)["id3v2"]
                self.assertEqual([f for f in after["frames"] if f[0] == "TXXX"], [])
                self.assertIn(("TIT2", "", "Itunes Texts"), after["frames"])
                for reader, pairs in views.items():
                    self.assertFalse({"102", "t4"} & {v for _, v in pairs(path)}, reader)
                paths.append(path)
        for path, pairs in reader_views.kid3_pairs_many(paths).items():
            self.assertFalse({"102", "t4"} & {v for _, v in pairs}, path)


class OpeningAndRouting(WriterTestCase):
    def test_failures_name_their_cause_and_leave_files_alone(self):
        plain = self.copy(fixture("mpeg", "plain.mp3"), "x.xyz")
        dotted = self.copy(fixture("mpeg", "plain.mp3"), ".mp3")
        not_mpeg = os.path.join(self.tmp, "text.mp3")
        with open(not_mpeg, "wb") as f:
            f.write(b"this is not audio at all" * 10)
        cases = [
            (["set-bpm", plain, "120"], "No format could be determined from the provided file", plain),
            (["set-genre", dotted, "Rock"], "No format could be determined from the provided file", dotted),
            (["set-bpm", os.path.join(self.tmp, "missing.xyz")], "No such file or directory (os error 2)", None),
            (["set-rating", not_mpeg, "1"], "Mpeg: File contains no frames", not_mpeg),
        ]
        self.assert_failures(cases)

    def test_path_is_reported_as_given(self):
        path = self.copy(fixture("mpeg", "plain.mp3"), 'q"b\\c\té.mp3')
        run = run_writer("set-bpm", path)
        self.assert_success(run, path)
        self.assertIn('q\\"b\\\\c\\t\u00e9.mp3'.encode(), run.stdout)

    def test_symlinked_track_is_edited_and_the_link_stays(self):
        target = self.copy(fixture("mpeg", "plain.mp3"), "real.mp3")
        link = os.path.join(self.tmp, "link.mp3")
        os.symlink(target, link)
        self.assert_success(run_writer("set-genre", link, "Jazz"), link, genre="Jazz")
        self.assertTrue(os.path.islink(link))
        self.assertIn(("TCON", "", "Jazz"), independent.read_fields(target)["id3v2"]["frames"])

    def test_the_extension_picks_the_reader_and_a_wrong_one_fails_cleanly(self):
        for name, prefix in (("x.m4a", "Mp4: "), ("x.flac", "Flac: ")):
            with self.subTest(name=name):
                path = self.copy(fixture("mpeg", "plain.mp3"), name)
                before = read_bytes(path)
                run = run_writer("set-rating", path, "2")
                self.assertEqual(run.status, 1)
                self.assertTrue(run.stderr.startswith(prefix.encode()), run.stderr)
                self.assertEqual(read_bytes(path), before)

if __name__ == "__main__":
    unittest.main()
