"""End to end on WAV, AIFF, WavPack, Musepack and Monkey's Audio files (and
raw AAC, which the MP4 road takes): every command on every fixture, checked
with independent readers (mutagen, ffprobe, ffmpeg's decoder, chunk lists
read by hand)."""
import json
import os
import re
import struct
import unittest

import independent  # first: it loads independent_chunks
import independent_chunks
import reader_views
from cases import EDIT_CASES
from harness import OWNER, WriterTestCase, fixture, read_bytes, run_writer

FREEFORM_TAGS = "----:com.apple.iTunes:TAGS"
FREEFORM_RATING = "----:com.apple.iTunes:RATING"


def chunks(name):
    return fixture("chunks", name)


def run(command, path, value):
    return run_writer(command, path, *([value] if value is not None else []))


def frames_of(view, frame_id, description=None):
    tag = view["id3v2"]
    if tag is None:
        return []
    return [f for f in tag["frames"] if f[0] == frame_id and (description is None or f[1] == description)]


def check_clean_edit(case, fixture_path, path):
    """mutagen and ffprobe read the edited file and its audio decodes as before; a
    file left byte for byte as it was needs no second look."""
    if read_bytes(path) != read_bytes(fixture_path):
        independent.assert_clean_edit(case, fixture_path, path)


def end_tags_start(data):
    """Where the APE tag before an ID3v1 record, or the record, or else the end, is."""
    end = len(data) - 128 if len(data) >= 128 and data[-128:-125] == b"TAG" else len(data)
    if data[end - 32:end - 24] == b"APETAGEX":
        size, _, flags = struct.unpack("<III", data[end - 20:end - 8])
        end -= size + (32 if flags & 0x80000000 else 0)
    return end


def ffprobe_refusal(path):
    """ffprobe's error on `path` without the path and addresses, or None when it reads the file."""
    ok, _, error = independent.probe(path)
    return None if ok else re.sub(r" @ 0x[0-9a-f]+", "", error.replace(path, "FILE"))


def without_leading_id3v2(case, path):
    """A copy of `path` without the ID3v2 tag at its start, for reading what
    mutagen cannot read behind one."""
    data = read_bytes(path)
    if data[:3] != b"ID3":
        return path
    size = 10 + sum(b << (7 * (3 - i)) for i, b in enumerate(data[6:10]))
    stripped = os.path.join(case.tmp, "stripped-" + os.path.basename(path))
    with open(stripped, "wb") as f:
        f.write(data[size:])
    return stripped


class ChunkContainers(WriterTestCase):
    """WAV and AIFF: the ID3v2 tag is edited when the file has one or no tag at all; a file that holds only a
    RIFF INFO list or only AIFF text chunks has that edited instead."""

    EDITED = {"plain.wav": "id3v2", "info.wav": "riff_info", "id3.wav": "id3v2", "id3_first.wav": "id3v2",
              "plain.aiff": "id3v2", "text.aiff": "aiff_text", "id3.aiff": "id3v2", "id3_first.aiff": "id3v2",
              "id3_lower.aiff": "id3v2", "plain.aifc": "id3v2"}

    def test_every_command_on_every_fixture(self):
        for name, edited in self.EDITED.items():
            before = independent.read_fields(chunks(name))
            for command, value, reported in EDIT_CASES:
                with self.subTest(fixture=name, command=command, value=value):
                    path = self.copy(chunks(name))
                    original = read_bytes(path)
                    self.assert_success(run(command, path, value), path, **reported)
                    check_clean_edit(self, chunks(name), path)
                    after = independent.read_fields(path)
                    self.check_structure(before, after)
                    if edited != "riff_info":
                        # An ID3v2 chunk keeps its place, or leaves a filler there: the audio never moves.
                        self.assertEqual(after["audio_offset"], before["audio_offset"])
                    if edited == "id3v2":
                        self.check_id3v2(command, reported, before, after)
                        # The list or text chunks beside the ID3v2 tag come back as they were read, but for the
                        # command's own fields: a genre left in the list would show an old value.
                        want_info = before.get("info")
                        if want_info is not None and command == "set-genre":
                            want_info = [f for f in want_info if f[0] != "IGNR"]
                        self.assertEqual(after.get("info"), want_info)
                        self.assertEqual(after.get("texts"), before.get("texts"))
                    elif edited == "riff_info":
                        self.check_info(command, reported, before, after, original, read_bytes(path))
                    else:
                        # No command has a field in AIFF text chunks: they stay as they were, and a value goes
                        # into a new ID3v2 tag; a clear leaves the file as it was.
                        self.assertEqual(after.get("texts"), before.get("texts"))
                        if reported:
                            self.check_id3v2(command, reported, before, after)
                        else:
                            self.assertEqual(read_bytes(path), original)

    def check_structure(self, before, after):
        self.assertEqual(after["size_field"], after["length"] - 8)
        ids = [c for c, _ in after["chunks"]]
        # The one name every reader takes: "id3 " in WAV, "ID3 " in AIFF.
        name, other = ("id3 ", "ID3 ") if after["kind"] == "wav" else ("ID3 ", "id3 ")
        self.assertNotIn(other, ids)
        self.assertLessEqual(ids.count(name), 1)
        if name in ids and ids[-1] != name:
            # Not appended: it stands where the old chunk stood, with its size.
            _, size, offset = next(c for c in after["placed"] if c[0] == name)
            self.assertIn((size, offset), [(s, p) for c, s, p in before["placed"] if c in ("ID3 ", "id3 ")])
        audio = [c for c in before["chunks"] if c[0] in ("data", "SSND", "COMM", "fmt ")]
        self.assertEqual([c for c in after["chunks"] if c[0] in ("data", "SSND", "COMM", "fmt ")], audio)

    def check_id3v2(self, command, reported, before, after):
        self.assert_id3v2_written(command, reported, before, after, frames_of)
        if command == "set-rating":
            # What the MPEG road writes: our POPM frame (raw value, count 0), then TXXX "RATING";
            # another player's POPM that counts plays stays with its count and the new rating byte.
            raw = reported.get("rating_raw", 0)
            kept = [("POPM", owner, (raw, count)) for _, owner, (_, count) in frames_of(before, "POPM")
                    if owner != OWNER and count]
            ours = [("POPM", OWNER, (raw, 0))] if "rating" in reported else []
            self.assertEqual(sorted(frames_of(after, "POPM")), sorted(kept + ours))
            self.assertEqual(frames_of(after, "TXXX", "RATING"), [("TXXX", "RATING", str(raw))] if ours else [])
            self.assertEqual(frames_of(after, "TXXX", FREEFORM_RATING), [])
        elif command == "set-genre":
            want = [("TCON", "", reported["genre"])] if "genre" in reported else []
            self.assertEqual(frames_of(after, "TCON"), want)
            # ffmpeg's WAV reader drops the ID3v2 text when the file gives it other metadata
            # (a RIFF INFO list, or the entry it makes of a PRIV frame).
            if "genre" in reported and before.get("info") is None and not frames_of(before, "PRIV"):
                self.assertEqual(after["ffprobe"].get("genre"), reported["genre"])
        elif command == "set-tags":
            want = [("TXXX", FREEFORM_TAGS, reported["tags"])] if "tags" in reported else []
            self.assertEqual(frames_of(after, "TXXX", FREEFORM_TAGS), want)
            # A TXXX "TAGS" frame (four-byte description, so no item) is cleared with the command's keys.
            self.assertEqual(frames_of(after, "TXXX", "TAGS"), [])
        elif command != "set-bpm":
            self.assertEqual(frames_of(after, "TXXX", "TAGS"), frames_of(before, "TXXX", "TAGS"))
        # Frames no command manages are carried over.
        for kept, description in (("PRIV", None), ("COMM", None), ("TIT2", None)):
            self.assertEqual(frames_of(after, kept, description), frames_of(before, kept, description), kept)

    def check_info(self, command, reported, before, after, original, written):
        fields = list(before["info"])
        if command in ("set-bpm", "set-tags"):
            # The BPM and the keyword list have no field in the list: a value goes into a new ID3v2 chunk,
            # and a clear leaves the file as it was.
            if reported:
                self.check_id3v2(command, reported, before, after)
            else:
                self.assertEqual(written, original)
        else:
            self.assertIsNone(after["id3v2"])  # the list holds these: no ID3v2 chunk is made beside it
        if command == "set-rating" and "rating" in reported:
            fields.append(("IRTD", str(reported["rating_raw"])))
            self.assertEqual(after["ffprobe"].get("irtd"), "153")
        elif command == "set-genre":
            if "genre" in reported:
                fields = [(i, reported["genre"] if i == "IGNR" else v) for i, v in fields]
            else:
                fields = [f for f in fields if f[0] != "IGNR"]
            self.assertEqual(after["ffprobe"].get("genre"), reported.get("genre"))
        self.assertEqual(after["info"], fields)

    def test_a_tag_chunk_before_the_audio_stays_there_while_it_fits(self):
        # A tag whose frames fit keeps its chunk, its place and its size (an odd one: a pad byte follows),
        # under the name every reader takes; one that outgrows it goes last and leaves a filler chunk of
        # its length in its place. The audio does not move either way.
        for name, tag_id, filler in (("id3_first.wav", "id3 ", "JUNK"), ("id3_first.aiff", "ID3 ", "FLLR"),
                                     ("id3_lower.aiff", "ID3 ", None)):
            with self.subTest(fixture=name):
                path = self.copy(chunks(name))
                before = independent.read_fields(path)
                _, size, offset = next(c for c in before["placed"] if c[0] in ("ID3 ", "id3 "))
                self.assert_success(run_writer("set-genre", path, "Jazz"), path, genre="Jazz")
                after = independent.read_fields(path)
                # (id3_first.wav's RIFF INFO list loses its genre: a filler after it takes up the bytes.)
                self.assertIn((tag_id, size, offset), after["placed"])
                self.assertEqual(after["audio_offset"], before["audio_offset"])
                self.assertEqual(frames_of(after, "TIT2"), frames_of(before, "TIT2"))
                self.assertEqual(frames_of(after, "TCON"), [("TCON", "", "Jazz")])
                self.assert_readers_show(path, genre="Jazz")

                self.assert_success(run_writer("set-tags", path, "x" * 300), path, tags="x" * 300)
                grown = independent.read_fields(path)
                self.assertEqual(grown["placed"][-1][0], tag_id)
                if offset < before["audio_offset"]:
                    self.assertIn((filler, size + size % 2, offset), grown["placed"])
                self.assertEqual(grown["audio_offset"], before["audio_offset"])
                self.assertEqual(frames_of(grown, "TCON"), [("TCON", "", "Jazz")])
                self.assert_readers_show(path, genre="Jazz")
                independent.assert_clean_edit(self, chunks(name), path)

    # ffprobe shows no ID3 chunk of a WAV file that holds a RIFF INFO list (the fixture's list keeps its
    # title; its genre is cleared) or a PRIV frame: the reader matrix shows it on a plain WAV file.
    FFPROBE_BLIND = ("id3.wav", "id3_first.wav")

    def assert_readers_show(self, path, **want):
        """mutagen, ffprobe, exiftool and kid3-cli show the values."""
        views = {"mutagen": reader_views.mutagen_pairs(path), "exiftool": reader_views.exiftool_pairs(path),
                 "kid3": reader_views.kid3_pairs(path)}
        if os.path.basename(path) not in self.FFPROBE_BLIND:
            views["ffprobe"] = reader_views.ffprobe_pairs(path)
        keys = {"genre": ("tcon", "genre"), "title": ("tit2", "title")}
        for reader, pairs in views.items():
            for field, value in want.items():
                self.assertIn(value, [v for k, v in pairs if k in keys[field]], f"{reader}: {field} in {pairs}")

    def test_every_reader_reads_the_tag_chunk_under_the_name_written(self):
        # mutagen names a WAV chunk "id3 " (exiftool reads no other); an AIFF chunk named "id3 " is shown by
        # neither mutagen nor ffprobe. After an edit all four readers show the tag, its other fields too.
        for name, title in (("id3.wav", "Id3 Title"), ("id3_first.wav", "Before Data"), ("id3.aiff", "Aiff Id3"),
                            ("id3_lower.aiff", "Aiff Id3")):
            with self.subTest(fixture=name):
                path = self.copy(chunks(name))
                self.assert_success(run_writer("set-genre", path, "Trip Hop"), path, genre="Trip Hop")
                self.assert_readers_show(path, genre="Trip Hop", title=title)

    def test_growing_edits_after_the_first_keep_the_audio_and_the_inode(self):
        # ffmpeg's files: a RIFF INFO list before the audio (the genre edited there), or AIFF text chunks
        # (the values go into a new ID3v2 chunk at the end). The first edit may move the audio; it leaves
        # room, so the five growing edits after it are made in place.
        for name in ("info.wav", "text.aiff"):
            with self.subTest(fixture=name):
                path = self.copy(chunks(name))
                genres = ["Trip Hop" + " and more" * i for i in range(6)]
                self.assert_success(run_writer("set-genre", path, genres[0]), path, genre=genres[0])
                inode, offset = os.stat(path).st_ino, independent.read_fields(path)["audio_offset"]
                for genre in genres[1:]:
                    self.assert_success(run_writer("set-genre", path, genre), path, genre=genre)
                    self.assertEqual(os.stat(path).st_ino, inode)
                    self.assertEqual(independent.read_fields(path)["audio_offset"], offset)
                independent.assert_clean_edit(self, chunks(name), path)
                views = {"ffprobe": reader_views.ffprobe_pairs(path), "exiftool": reader_views.exiftool_pairs(path),
                         "kid3": reader_views.kid3_pairs(path)}
                if name.endswith(".aiff"):
                    views["mutagen"] = reader_views.mutagen_pairs(path)
                for reader, pairs in views.items():
                    self.assertIn(genres[-1], [v for k, v in pairs if k in ("tcon", "genre")], reader)

    def test_a_tag_that_loses_its_last_frame_loses_its_chunk(self):
        for name in ("plain.wav", "plain.aiff"):
            with self.subTest(fixture=name):
                path = self.copy(chunks(name))
                original = read_bytes(path)
                self.assert_success(run_writer("set-bpm", path, "120"), path, bpm=120)
                self.assertEqual(frames_of(independent.read_fields(path), "TBPM"), [("TBPM", "", "120")])
                self.assert_success(run_writer("set-bpm", path), path)
                self.assertEqual(read_bytes(path), original)

    def test_saving_the_same_value_twice_gives_the_same_bytes(self):
        for name in ("id3.wav", "id3.aiff"):
            with self.subTest(fixture=name):
                path = self.copy(chunks(name))
                self.assert_success(run_writer("set-bpm", path, "99"), path, bpm=99)
                first = read_bytes(path)
                self.assert_success(run_writer("set-bpm", path, "99"), path, bpm=99)
                self.assertEqual(read_bytes(path), first)

    def test_edits_of_a_file_with_bytes_after_its_last_chunk_all_stay(self):
        # Another program's ID3v1 record appended with no chunk around it, or a
        # few stray bytes: each edit's chunk goes before them, so the next edit
        # finds it, and the readers see every value.
        record = b"TAG" + bytes(122) + b"\x00\x00\x11"
        for name, trailing in (("plain.wav", record), ("plain.wav", b"\x00" * 3), ("plain.aiff", b"\x00" * 3)):
            with self.subTest(fixture=name, trailing=len(trailing)):
                source = self.copy(chunks(name), "source-" + name)
                with open(source, "ab") as f:
                    f.write(trailing)
                path = self.copy(source, name)
                self.assert_success(run_writer("set-genre", path, "Deep House"), path, genre="Deep House")
                self.assert_success(run_writer("set-bpm", path, "128"), path, bpm=128)
                data = read_bytes(path)
                self.assertTrue(data.endswith(trailing))
                values = json.loads(run_writer("get", path).stdout)
                self.assertEqual((values["genre"], values["bpm"]), ("Deep House", 128))
                after = independent.read_fields(path)
                self.assertEqual(frames_of(after, "TCON"), [("TCON", "", "Deep House")])
                self.assertEqual(frames_of(after, "TBPM"), [("TBPM", "", "128")])
                self.assertEqual(independent.audio_md5(path), independent.audio_md5(source))

    def test_every_extension_of_the_two_containers(self):
        for name, source in (("x.WAVE", "plain.wav"), ("x.aif", "plain.aiff"), ("x.afc", "plain.aiff"),
                             ("x.aifc", "plain.aifc"), ("x.AIFF", "id3.aiff")):
            with self.subTest(name=name):
                path = self.copy(chunks(source), name)
                self.assert_success(run_writer("set-genre", path, "Soul"), path, genre="Soul")
                self.assertEqual(independent.read_fields(path)["ffprobe"].get("genre"), "Soul")


class EndTagContainers(WriterTestCase):
    """WavPack, Musepack and Monkey's Audio: the APE tag is edited (made when the file has no tag); a file whose
    only tag is an ID3v1 record has that edited, and a value the record has no field for goes into a new APE
    tag."""

    EDITED = {"plain.wv": "ape", "tagged.wv": "ape", "v1.ape": "id3v1", "plain.mpc": "ape", "tagged.mpc": "ape",
              "plain.ape": "ape", "tagged.ape": "ape", "id3_empty.ape": "ape"}
    # The APE items each command clears, and the item it writes.
    MANAGED = {"set-bpm": ({"BPM"}, "BPM", "bpm"), "set-rating": ({"RATING", FREEFORM_RATING}, FREEFORM_RATING,
                                                                    "rating_raw"),
               "set-genre": ({"Genre"}, "Genre", "genre"),
               "set-tags": ({"TAGS", "TAG", "KEYWORDS", FREEFORM_TAGS}, FREEFORM_TAGS, "tags")}

    def assert_ape_items(self, command, reported, before, after):
        """The APE items after a command: the others as they were, the command's item last with the
        reported value (none on a clear), and a tag with header and footer when it holds any."""
        cleared, item, key = self.MANAGED[command]
        want = [i for i in before["ape"] or [] if i[0] not in cleared]
        if key in reported:
            want.append((item, str(reported[key])))
        self.assertEqual(after["ape"] or [], want)
        if want:
            self.assertEqual(after["ape_flags"], (0xA0000000, 0x80000000))
        return want

    def edit_each(self, names, check):
        """Every command of EDIT_CASES on a copy of each fixture, each in a subtest: the run succeeds, the ID3v1
        record comes back as it was (but for the genre) and the file is read again; then
        check(name, command, reported, path, before, after) looks further."""
        for name in names:
            before = independent.read_fields(without_leading_id3v2(self, chunks(name)))
            for number, (command, value, reported) in enumerate(EDIT_CASES):
                with self.subTest(fixture=name, command=command, value=value):
                    path = self.copy(chunks(name), "%d-%s" % (number, name))
                    self.assert_success(run(command, path, value), path, **reported)
                    after = independent.read_fields(path)
                    want_v1 = before["id3v1"]
                    if want_v1 and command == "set-genre":
                        # The genre is cleared in every tag; "Deep House" is not in the ID3v1 list, so it goes
                        # into the APE tag even where the record is the edited tag.
                        want_v1 = dict(want_v1, genre=255)
                    self.assertEqual(after["id3v1"], want_v1)
                    check(name, command, reported, path, before, after)

    def test_every_command_on_every_fixture(self):
        def check(name, command, reported, path, before, after):
            check_clean_edit(self, chunks(name), path)
            self.assertFalse(after["leading_id3v2"])  # an ID3v2 tag without frames is removed
            if self.EDITED[name] == "id3v1" and not reported:
                self.assertIsNone(after["ape"])
                if command != "set-genre":
                    self.assertEqual(read_bytes(path), read_bytes(chunks(name)))
                return
            want = self.assert_ape_items(command, reported, before, after)
            if not want and not before["ape"]:
                # Nothing to write and nothing there before: no tag is made.
                self.assertEqual(read_bytes(path), read_bytes(without_leading_id3v2(self, chunks(name))))

        self.edit_each(self.EDITED, check)

    def test_a_leading_id3v2_tag_stays_and_a_new_ape_tag_takes_the_value(self):
        """Monkey's Audio and Musepack files whose only tag is a leading ID3v2 tag (mutagen's): the value goes
        into a new APE tag; the ID3v2 tag stays byte for byte, or keeps the genre it held in step; the stream
        stays where it was, and every reader shows the value."""
        edited = []
        for name, genre in (("id3v2_only.ape", "Rock"), ("id3v2_only.mpc", "Trance")):
            original = read_bytes(chunks(name))
            leading = independent.read_id3v2(chunks(name))
            audio = independent.audio_md5(chunks(name))
            for command, value, reported in EDIT_CASES:
                with self.subTest(fixture=name, command=command, value=value):
                    path = self.copy(chunks(name), "%d-%s" % (len(edited), name))
                    self.assert_success(run(command, path, value), path, **reported)
                    read = dict(reported)
                    if command != "set-genre":
                        read["genre"] = genre  # the ID3v2 tag's, read after the APE tag
                    self.assert_success(run_writer("get", path), path, **read)
                    data = read_bytes(path)
                    tag = independent.read_id3v2(path)
                    self.assertEqual(tag["size"], leading["size"])  # its room is reused
                    if command == "set-genre":
                        want = [f for f in leading["frames"] if f[0] != "TCON"]
                        if reported:
                            want.append(("TCON", "", reported["genre"]))
                        self.assertEqual(sorted(tag["frames"]), sorted(want))
                    else:
                        self.assertEqual(data[:leading["size"]], original[:leading["size"]])
                    self.assertEqual(data[leading["size"]:end_tags_start(data)], original[leading["size"]:])
                    self.assertEqual(independent.audio_md5(path), audio)
                    _, item, key = self.MANAGED[command]
                    self.assertEqual(independent.read_apev2(path), [(item, str(reported[key]))] if reported else None)
                    edited.append((path, command, item, reported.get(key)))
        kid3 = reader_views.kid3_pairs_many([path for path, _, _, _ in edited])
        exiftool = reader_views.exiftool_pairs_many([path for path, _, _, _ in edited if path.endswith(".ape")])
        for path, command, item, value in edited:
            with self.subTest(file=os.path.basename(path), command=command):
                want = {str(value)} if value is not None else set()
                self.assertEqual({v for k, v in kid3[path] if k == item.lower()}, want)
                if path in exiftool:
                    self.assertEqual({v for k, v in exiftool[path] if k == self.EXIFTOOL_KEYS[item]}, want)
                if command == "set-genre":  # ffprobe shows the ID3v2 genre and the APE one alike
                    self.assertEqual(independent_chunks.ffprobe_tags(path).get("genre"), value)

    def test_an_empty_leading_id3v2_tag_goes_with_the_first_save(self):
        plain = read_bytes(chunks("plain.ape"))
        path = os.path.join(self.tmp, "only_empty.ape")
        for args, reported in ((["set-genre"], {}), (["set-genre", "Rock"], {"genre": "Rock"})):
            with self.subTest(args=args):
                with open(path, "wb") as f:
                    f.write(b"ID3\x04\x00\x00\x00\x00\x00\x04" + b"\0" * 4 + plain)
                self.assert_success(run_writer(args[0], path, *args[1:]), path, **reported)
                data = read_bytes(path)
                self.assertEqual(data[:len(plain)], plain)
                self.assertEqual(independent.read_apev2(path), [("Genre", "Rock")] if reported else None)

    def test_extensions_of_the_family(self):
        for name, source in (("x.mp+", "tagged.mpc"), ("x.MPP", "plain.mpc"), ("x.WV", "plain.wv"),
                             ("x.Ape", "plain.ape")):
            with self.subTest(name=name):
                path = self.copy(chunks(source), name)
                self.assert_success(run_writer("set-genre", path, "Soul"), path, genre="Soul")
                self.assertIn(("Genre", "Soul"), independent.read_apev2(path))

    def test_an_ape_tag_whose_header_looks_like_an_id3v1_record(self):
        # This 131-byte tag has the "TAG" of its "APETAGEX" header exactly 128
        # bytes before the end of the file; it must not be taken for an ID3v1
        # record (which a save would write over the tag's header).
        path = self.copy(chunks("short_tag.wv"))
        self.assert_success(run_writer("set-genre", path, "Rock"), path, genre="Rock")
        self.assertEqual(independent.read_apev2(path),
                         [("Title", "Wv Title"), ("Artist", "Wv Artist"), ("Genre", "Rock")])

    # Files whose stream ffmpeg does not read: Musepack SV4 and SV5 (it reads SV7 and SV8 only) and a
    # Monkey's Audio file that counts no frames (it refuses one). The bytes before the tags stand for the
    # decoded audio; mutagen and kid3-cli read the tags, and exiftool those of the Monkey's Audio file (it
    # takes an SV4 or SV5 stream for MPEG audio).
    UNDECODED = {"sv4.mpc": "Musepack", "sv5.mpc": "Musepack", "no_frames.ape": "MonkeysAudio"}
    EXIFTOOL_KEYS = {"BPM": "bpm", "Genre": "genre", FREEFORM_RATING: "tag----comappleitunesrating",
                     FREEFORM_TAGS: "tag----comappleitunestags"}

    def test_streams_ffmpeg_cannot_read_keep_every_byte_before_the_tags(self):
        refusals = {name: ffprobe_refusal(chunks(name)) for name in self.UNDECODED}
        for name, refusal in refusals.items():
            self.assertIsNotNone(refusal, "ffprobe now reads %s: check its audio instead" % name)
        edited = []

        def check(name, command, reported, path, before, after):
            original = read_bytes(chunks(name))
            stream = original[:end_tags_start(original)]
            data = read_bytes(path)
            self.assertEqual(data[:end_tags_start(data)], stream)
            self.assertEqual(after["kind"], self.UNDECODED[name])
            want = self.assert_ape_items(command, reported, before, after)
            _, item, key = self.MANAGED[command]
            if not want:
                self.assertEqual(data, stream + original[len(original) - 128:] if after["id3v1"] else stream)
            self.assertEqual(ffprobe_refusal(path), refusals[name])
            edited.append((path, item, reported.get(key)))

        self.edit_each(self.UNDECODED, check)
        kid3 = reader_views.kid3_pairs_many([path for path, _, _ in edited])
        exiftool = reader_views.exiftool_pairs_many([path for path, _, _ in edited if path.endswith(".ape")])
        for path, item, value in edited:
            with self.subTest(file=os.path.basename(path)):
                want = [str(value)] if value is not None else []
                self.assertEqual([v for k, v in kid3[path] if k == item.lower()], want)
                if path in exiftool:
                    self.assertEqual([v for k, v in exiftool[path] if k == self.EXIFTOOL_KEYS[item]], want)


class RefusalsAndRoads(WriterTestCase):
    def test_readers_refuse_content_of_another_container(self):
        truncated = read_bytes(chunks("plain.wav"))[:-100]
        cases = [
            ("x.wav", read_bytes(chunks("plain.aiff")), "Wav: File is not a RIFF WAVE file"),
            ("x.wav", truncated, 'Wav: The chunk "data" runs past the end of the file'),
            ("x.aiff", read_bytes(chunks("plain.wav")), "Aiff: File is not an AIFF or AIFF-C file"),
            ("x.ape", read_bytes(chunks("plain.wv")), "Ape: File is not a Monkey's Audio stream"),
            ("x.mpc", read_bytes(chunks("plain.ape")), "Mpc: File is not a Musepack stream"),
            ("x.wv", read_bytes(chunks("tagged.mpc")), "WavPack: File is not a WavPack stream"),
        ]
        for name, data, line in cases:
            with self.subTest(name=name, line=line):
                path = os.path.join(self.tmp, name)
                with open(path, "wb") as f:
                    f.write(data)
                self.assert_failure(run_writer("set-genre", path, "Rock"), line, path, data)

    def test_a_wav_without_a_known_end_of_audio_is_refused(self):
        # A recording never finished ("data" size 0) and a stream written into a pipe ("data" size
        # 0xFFFFFFFF): players take the audio to run to the end of the file, so a tag chunk appended
        # there would play as noise. Every command, set or clear, refuses them.
        cases = [("unfinished.wav", 'Wav: The "data" chunk has no length'),
                 ("streamed.wav", 'Wav: The chunk "data" runs past the end of the file')]
        for name, line in cases:
            # What the refusal protects: ffmpeg plays these samples to the end of the file.
            self.assertEqual(independent.audio_md5(chunks(name)), independent.audio_md5(chunks("plain.wav")))
            for command, value, _ in EDIT_CASES:
                with self.subTest(fixture=name, command=command, value=value):
                    path = self.copy(chunks(name))
                    self.assert_failure(run(command, path, value), line, path, read_bytes(chunks(name)))

    def test_streams_whose_end_is_not_sure_are_refused(self):
        # A Monkey's Audio encoder fills in the header last: one that never finished leaves a header that
        # counts no frames and the frames behind it, which a tag written after them would join. A Musepack
        # SV4 stream cut short counts frames past the end of the file, into a tag appended there.
        sv4 = read_bytes(chunks("sv4.mpc"))
        cases = [("unfinished.ape", read_bytes(chunks("unfinished.ape")),
                  "Ape: The stream header counts no frames, but data that may be unfinished audio follows it"),
                 ("cut.mpc", sv4[:-200], "Mpc: The stream runs past the end of the file or into its tags")]
        for name, data, line in cases:
            for command, value, _ in EDIT_CASES:
                with self.subTest(name=name, command=command, value=value):
                    path = os.path.join(self.tmp, name)
                    with open(path, "wb") as f:
                        f.write(data)
                    self.assert_failure(run(command, path, value), line, path, data)

    def test_raw_aac_takes_the_mp4_road_and_stays_untouched(self):
        # ".aac" names the MP4 family, so the generic road never reads an ADTS stream.
        path = self.copy(chunks("tagged.aac"))
        original = read_bytes(path)
        result = run_writer("set-genre", path, "Rock")
        self.assertEqual(result.status, 1)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(read_bytes(path), original)


if __name__ == "__main__":
    unittest.main()
