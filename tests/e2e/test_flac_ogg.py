"""End to end on FLAC, Ogg Vorbis, Opus and Speex files: every command on
every fixture, checked with mutagen, ffprobe, ffmpeg's decoder, flac -t,
metaflac, ogginfo and opusinfo."""
import hashlib
import os
import re
import subprocess
import unittest

import independent
import independent_flac_ogg as fo
import independent_taggers
import reader_views
import tool_runs
from harness import WriterTestCase, fixture, read_bytes, run_writer

FLAC_FIXTURES = ["tagged.flac", "picture.flac", "bare.flac"]
OGG_FIXTURES = ["vorbis.ogg", "opus.opus", "speex.spx"]

CASES = [
    ("set-rating", "2", {"rating": 2, "rating_raw": 102}),
    ("set-rating", "0", {}),
    ("set-tags", " Vinyl ,  Jazz", {"tags": "Vinyl; Jazz", "is_vinyl_rip": True}),
    ("set-tags", None, {}),
    ("set-bpm", "0120", {"bpm": 120}),
    ("set-genre", "\t Deep House\u00a0", {"genre": "Deep House"}),
    ("set-genre", "   ", {}),
]

# Field names the generic tag holds under named keys, compared without regard to case.
NAMED_FIELDS = {"TITLE", "ARTIST", "ALBUM", "DATE", "COMMENT", "TRACKNUMBER", "GENRE", "BPM", "RATING"}
ITUNES = "----:com.apple.iTunes:"


def fixture_of(name):
    return fixture("flac_ogg", name)


def removal_pass(fields, matches):
    """Matching fields dropped; the others keep their order: [A, x, B, x, C] -> [A, B, C]."""
    return [field for field in fields if not matches(field)]


def comment_road_fields(fields, command, reported):
    """set-rating and set-tags on .flac, .ogg and .opus: the file's own comment block."""
    if command == "set-rating":
        for name in ("RATING", ITUNES.upper() + "RATING"):
            fields = removal_pass(fields, lambda f, name=name: f[0].upper() == name)
        if "rating_raw" in reported:
            fields.append(("RATING", str(reported["rating_raw"])))
    else:
        for name in ("TAGS", "TAG", "KEYWORDS", "PODCASTKEYWORDS",
                     *(ITUNES.upper() + n for n in ("TAGS", "TAG", "KEYWORDS"))):
            fields = removal_pass(fields, lambda f, name=name: f[0].upper() == name)
        if "tags" in reported:
            fields.append(("TAGS", reported["tags"]))
    return fields


def generic_road_fields(fields, command, reported):
    """Every command through the generic tag: field names match in any letter
    case, named keys and free-text keys alike, as `get` reads them; an edited
    tag names its named fields in upper case, an untouched one is written back
    as read."""
    def named(name):
        return lambda f: f[0].upper() == name

    def exact(*names):
        return lambda f: f[0].upper() in [n.upper() for n in names]

    remove, add = [], []
    if command == "set-bpm":
        remove = [named("BPM"), exact(ITUNES + "BPM")]
        add = [("BPM", str(reported["bpm"]))] if "bpm" in reported else []
    elif command == "set-genre":
        remove = [named("GENRE")]
        add = [("GENRE", reported["genre"])] if "genre" in reported else []
    elif command == "set-rating":
        remove = [named("RATING"), exact(ITUNES + "RATING")]
        raw = reported.get("rating_raw")
        add = [("RATING", str(raw)), (ITUNES + "RATING", str(raw))] if raw else []
    elif command == "set-tags":
        remove = [exact("TAGS", "TAG", "KEYWORDS", ITUNES + "TAGS", ITUNES + "TAG", ITUNES + "KEYWORDS")]
        add = [(ITUNES + "TAGS", reported["tags"])] if "tags" in reported else []
    kept = [f for f in fields if not any(m(f) for m in remove)]
    if kept == fields and not add:
        return fields
    return [(k.upper() if k.upper() in NAMED_FIELDS else k, v) for k, v in kept] + add


def takes_comment_road(name, command):
    return command in ("set-rating", "set-tags") and os.path.splitext(name)[1] in (".flac", ".ogg", ".opus")


def header_packet_count(path):
    return 3 if path.endswith(".ogg") else 2


def audio_pages(path):
    """The pages after those carrying the header packets."""
    pages = fo.ogg_pages(path)
    wanted, done = header_packet_count(path), 0
    for i, page in enumerate(pages):
        done += sum(1 for v in page["lacing"] if v < 255)
        if done >= wanted:
            return pages[i + 1:]
    return []


def coverart_picture(fields):
    """What an old COVERART field becomes: a front cover picture."""
    import base64
    data = dict(fields).get("COVERART")
    if data is None:
        return []
    mime = dict(fields).get("COVERARTMIME", "")
    return [(3, mime, "", hashlib.md5(base64.b64decode(data)).hexdigest())]


class CommandsOnEveryFixture(WriterTestCase):
    def run_case(self, name, command, value, reported):
        path = self.copy(fixture_of(name))
        before = independent.read_fields(path)
        args = [command, path] + ([value] if value is not None else [])
        self.assert_success(run_writer(*args), path, **reported)
        independent.assert_clean_edit(self, fixture_of(name), path)
        after = independent.read_fields(path)
        self.check_ffprobe_sees(path, command, reported)
        return path, before, after

    def check_ffprobe_sees(self, path, command, reported):
        tags = {k.upper(): v for k, v in fo.ffprobe_tags(path).items()}
        field = {"set-rating": "RATING", "set-tags": "TAGS", "set-bpm": "BPM", "set-genre": "GENRE"}[command]
        value = {"set-rating": reported.get("rating_raw"), "set-tags": reported.get("tags"),
                 "set-bpm": reported.get("bpm"), "set-genre": reported.get("genre")}[command]
        if command == "set-tags" and path.endswith(".spx"):
            field = ITUNES.upper() + "TAGS"
        self.assertEqual(tags.get(field), None if value is None else str(value), field)

    def test_flac(self):
        for name in FLAC_FIXTURES:
            for command, value, reported in CASES:
                with self.subTest(fixture=name, command=command, value=value):
                    path, before, after = self.run_case(name, command, value, reported)
                    ok, why = fo.flac_tools_accept(path)
                    self.assertTrue(ok, why)
                    fields = before["fields"] or []
                    expect = (comment_road_fields if takes_comment_road(name, command) else generic_road_fields)(
                        fields, command, reported)
                    self.assertEqual(after["fields"], expect)
                    self.assertEqual(after["vendor"], before["vendor"] or "")
                    self.assertEqual(after["pictures"], before["pictures"])
                    # Blocks: the comment block right after STREAMINFO and SEEKTABLE,
                    # the pictures after it, a PADDING block last. A last PADDING
                    # block takes up the change (every edit here fits it), so the
                    # audio keeps its bytes and its offset; a stream without one
                    # gets 1024 bytes.
                    old, new = before["blocks"], after["blocks"]
                    kept = [b[0] for b in old if b[0] in (0, 3)]
                    self.assertEqual([b[0] for b in new], kept + [4] + [6] * len(before["pictures"]) + [1])
                    self.assertEqual([b[2] for b in new], [False] * (len(new) - 1) + [True])
                    if old[-1][0] == 1:
                        start = fo.flac_audio_offset(fixture_of(name))
                        self.assertEqual(fo.flac_audio_offset(path), start)
                        self.assertEqual(read_bytes(path)[start:], read_bytes(fixture_of(name))[start:])
                    else:
                        self.assertEqual(new[-1][1], 1024)

    def test_ogg(self):
        for name in OGG_FIXTURES:
            for command, value, reported in CASES:
                with self.subTest(fixture=name, command=command, value=value):
                    path, before, after = self.run_case(name, command, value, reported)
                    ok, why = fo.ogg_tools_accept(path)
                    self.assertTrue(ok, why)
                    # COVERART is read as a picture and written back as METADATA_BLOCK_PICTURE.
                    fields = [f for f in before["fields"] if f[0].upper() not in ("COVERART", "COVERARTMIME")]
                    expect = (comment_road_fields if takes_comment_road(name, command) else generic_road_fields)(
                        fields, command, reported)
                    self.assertEqual(after["fields"], expect)
                    self.assertEqual(after["vendor"], before["vendor"])
                    self.assertEqual(after["pictures"], before["pictures"] + coverart_picture(before["fields"]))
                    self.check_pages(fixture_of(name), path)

    def check_pages(self, before_path, after_path):
        pages = fo.ogg_pages(after_path)
        self.assertTrue(all(p["checksum_ok"] for p in pages))
        self.assertEqual([p["sequence"] for p in pages], list(range(len(pages))))
        self.assertEqual(pages[0]["type"], 2)
        view = lambda p: (p["type"], p["granule"], p["content"])  # noqa: E731
        self.assertEqual([view(p) for p in audio_pages(after_path)], [view(p) for p in audio_pages(before_path)])


class CommentRoadDetails(WriterTestCase):
    def test_saving_the_same_fields_again_gives_the_same_bytes(self):
        # (The removal pass of set-rating and set-tags reorders the fields on
        # every run; the generic road keeps their order.)
        for name in FLAC_FIXTURES + OGG_FIXTURES:
            with self.subTest(fixture=name):
                path = self.copy(fixture_of(name))
                self.assert_success(run_writer("set-bpm", path, "77"), path, bpm=77)
                first = read_bytes(path)
                self.assert_success(run_writer("set-bpm", path, "77"), path, bpm=77)
                self.assertEqual(read_bytes(path), first)

    def test_a_comment_header_larger_than_a_page(self):
        text = "x" * 10000
        for name in ("vorbis.ogg", "opus.opus"):
            with self.subTest(fixture=name):
                path = self.copy(fixture_of(name))
                self.assert_success(run_writer("set-tags", path, text), path, tags=text)
                independent.assert_clean_edit(self, fixture_of(name), path)
                ok, why = fo.ogg_tools_accept(path)
                self.assertTrue(ok, why)
                self.assertEqual(independent.read_fields(path)["fields"][-1], ("TAGS", text))
                pages = fo.ogg_pages(path)
                # The comment packet fills a page (32 lacing values of 255) and ends on the next.
                self.assertEqual(pages[1]["lacing"], [255] * 32)
                self.assertEqual((pages[1]["granule"], pages[2]["type"]), (-1, 1))

    def test_a_flac_file_without_comment_block_gets_one_with_an_empty_vendor(self):
        path = self.copy(fixture_of("bare.flac"))
        self.assert_success(run_writer("set-tags", path, "a/b"), path, tags="a; b")
        after = independent.read_fields(path)
        self.assertEqual((after["vendor"], after["fields"]), ("", [("TAGS", "a; b")]))
        self.assertEqual(after["blocks"], [(0, 34, False), (4, 21, False), (1, 1024, True)])

    def test_an_empty_id3v2_tag_in_front_goes_on_the_generic_road_only(self):
        path = self.copy(fixture_of("empty_id3v2_front.flac"))
        before = read_bytes(path)
        self.assert_failure(run_writer("set-rating", path, "1"), 'Flac: File missing "fLaC" stream marker', path, before)
        self.assert_success(run_writer("set-genre", path, "Rock"), path, genre="Rock")
        self.assertTrue(read_bytes(path).startswith(b"fLaC"))
        independent.assert_clean_edit(self, fixture_of("empty_id3v2_front.flac"), path)
        self.assertIn(("GENRE", "Rock"), independent.read_fields(path)["fields"])


def audio_start(path):
    """Where the audio starts: after the FLAC metadata blocks, or after the
    page on which the last Ogg header packet ends."""
    if path.endswith(".flac"):
        return fo.flac_audio_offset(path)
    return fo.ogg_header_end(path, header_packet_count(path))[0]


class RoomForLaterEdits(WriterTestCase):
    """An edit that fits the room the file has (its last PADDING block, the
    zero bytes after an Ogg comment packet) rewrites the metadata in place:
    the audio keeps its bytes and its offset, the file its inode. One that
    does not fit moves the audio through a new file and leaves room for the
    next: 1024 bytes of padding, or of zero bytes after the comment packet."""

    def assert_sound(self, source, path):
        independent.assert_clean_edit(self, source, path)
        ok, why = (fo.flac_tools_accept if path.endswith(".flac") else fo.ogg_tools_accept)(path)
        self.assertTrue(ok, why)

    def assert_fitting_edit(self, source, path, command, value, **reported):
        before, start, ino = read_bytes(path), audio_start(path), os.stat(path).st_ino
        self.assert_success(run_writer(command, path, value), path, **reported)
        after = read_bytes(path)
        self.assertEqual((len(after), audio_start(path), os.stat(path).st_ino), (len(before), start, ino))
        self.assertEqual(after[start:], before[start:])
        self.assertNotEqual(after[:start], before[:start])
        self.assert_sound(source, path)

    def test_an_edit_that_fits_keeps_the_audio_where_it_is(self):
        for name in FLAC_FIXTURES + OGG_FIXTURES:
            with self.subTest(fixture=name):
                source = fixture_of(name)
                path = self.copy(source)
                # The first edit moves the audio of bare.flac (no padding) and of
                # vorbis.ogg (comment and setup share a page); the others fit.
                self.assert_success(run_writer("set-genre", path, "Rock"), path, genre="Rock")
                self.assertEqual(audio_start(path) == audio_start(source),
                                 name not in ("bare.flac", "vorbis.ogg"))
                self.assert_fitting_edit(source, path, "set-genre", "Rock and Roll", genre="Rock and Roll")
                self.assertIn(("GENRE", "Rock and Roll"), independent.read_fields(path)["fields"])
                self.assert_fitting_edit(source, path, "set-genre", "Pop", genre="Pop")
                self.assertIn(("GENRE", "Pop"), independent.read_fields(path)["fields"])

    def test_headers_another_tagger_paged_keep_their_pages(self):
        # mutagen pages the headers its own way (the comment packet, with its
        # padding, on pages of its own): an edit that fits its packet keeps
        # those pages as they are, only their bytes and checksums change.
        import mutagen.oggvorbis
        source = fixture_of("vorbis.ogg")
        path = self.copy(source)
        tagged = mutagen.oggvorbis.OggVorbis(path)
        for key in ("COVERART", "COVERARTMIME"):
            tagged.pop(key, None)
        tagged["GENRE"] = ["Jazz"]
        tagged.save()
        self.assert_fitting_edit(source, path, "set-genre", "Jazz Funk", genre="Jazz Funk")
        self.assertIn(("GENRE", "Jazz Funk"), independent.read_fields(path)["fields"])

    def test_an_edit_past_the_room_moves_the_audio_once_and_leaves_room(self):
        # tagged.flac has 256 bytes of padding, opus.opus 512 zero bytes after its fields.
        for name in ("tagged.flac", "opus.opus", "vorbis.ogg"):
            with self.subTest(fixture=name):
                source = fixture_of(name)
                path = self.copy(source)
                ino = os.stat(path).st_ino
                tags = "x" * 2000
                self.assert_success(run_writer("set-tags", path, tags), path, tags=tags)
                self.assertNotEqual(os.stat(path).st_ino, ino)
                self.assertNotEqual(audio_start(path), audio_start(source))
                self.assert_sound(source, path)
                if name.endswith(".flac"):
                    self.assertEqual(fo.flac_blocks(path)[-1], (1, 1024, True))
                else:
                    comment = fo.ogg_header_end(path, header_packet_count(path))[1][1]
                    # After the last field (Vorbis: and the framing bit), 1024 zero bytes.
                    self.assertTrue(comment.endswith(b"\0" * 1024) and not comment.endswith(b"\0" * 1025))
                    self.assertEqual(comment.endswith(b"\x01" + b"\0" * 1024), name.endswith(".ogg"))
                more = tags + "y" * 1000  # 1000 of the 1024 bytes left
                self.assert_fitting_edit(source, path, "set-tags", more, tags=more)
                self.assertEqual(independent.read_fields(path)["fields"][-1], ("TAGS", more))


class ShortCommentBlock(WriterTestCase):
    """short_comment.flac: the comment block's length field ends before the
    fourth of its six fields. mutagen follows the fields' own lengths and
    reads all six; metaflac, ffprobe, exiftool and kid3-cli stop at the
    length field and see three, and flac -t fails on the block that the
    fourth field's length looks like. last_short_comment.flac: the same
    block flagged last, the audio frames right after its fields; flac -t
    loses the frames' sync there."""

    def values_seen(self, path):
        """Every tag value that ffprobe, exiftool and kid3-cli read, by reader."""
        return {
            "ffprobe": set(fo.ffprobe_tags(path).values()),
            "exiftool": {v.strip('"') for _, v in independent_taggers.exiftool_tags(path)},
            "kid3": {v for _, _, v in independent_taggers.kid3_frames(path)},
        }

    def test_every_command_keeps_the_fields_past_the_length_field(self):
        audio = independent.audio_md5(fixture_of("tagged.flac"))  # the same sine, encoded the same way
        for name, command, value, reported in [(name, *case) for name in ("short_comment.flac", "last_short_comment.flac")
                                               for case in CASES]:
            source = fixture_of(name)
            before = independent.read_fields(source)
            self.assertEqual([k for k, _ in before["fields"]], ["TITLE", "ARTIST", "RATING", "DESCRIPTION", "GENRE", "BPM"])
            self.assertNotIn("Jazz", {v for _, _, v in independent_taggers.kid3_frames(source)})
            with self.subTest(fixture=name, command=command, value=value):
                path = self.copy(source)
                self.assert_success(run_writer(command, path, *([value] if value is not None else [])), path,
                                    **reported)
                after = independent.read_fields(path)
                expect = (comment_road_fields if takes_comment_road(path, command) else generic_road_fields)(
                    before["fields"], command, reported)
                self.assertEqual(after["fields"], expect)
                self.assertEqual(after["vendor"], before["vendor"])
                # The block now states its real length: the stream is sound
                # again and every reader sees what mutagen sees.
                self.assertEqual([b[0] for b in after["blocks"]], [0, 3, 4, 1])
                ok, why = fo.flac_tools_accept(path)
                self.assertTrue(ok, why)
                self.assertEqual(independent.audio_md5(path), audio)
                for reader, seen in self.values_seen(path).items():
                    for _, v in expect:
                        self.assertIn(v, seen, reader)

    def test_a_block_whose_fields_cannot_be_recovered_is_refused(self):
        # The field count claims more fields than the file holds.
        data = bytearray(read_bytes(fixture_of("short_comment.flac")))
        at = data.index(b"reference libFLAC")
        count_at = at + int.from_bytes(data[at - 4:at], "little")
        data[count_at:count_at + 4] = (40).to_bytes(4, "little")
        path = os.path.join(self.tmp, "unrecoverable.flac")
        with open(path, "wb") as f:
            f.write(bytes(data))
        for command, value in [("set-genre", "Rock"), ("set-rating", "2"), ("set-tags", "a"), ("set-bpm", None)]:
            with self.subTest(command=command):
                self.assert_failure(run_writer(command, path, *([value] if value else [])),
                                    "Flac: Vorbis comment block is shorter than its fields, and the blocks after it "
                                    "do not show without doubt where they end", path, bytes(data))


def flac_block_bytes(path, kind):
    """The stored bytes (header and content) of every metadata block of type `kind`."""
    data, at, found = read_bytes(path), 4, []
    for block_kind, length, _ in fo.flac_blocks(path):
        if block_kind == kind:
            found.append(data[at:at + 4 + length])
        at += 4 + length
    return found


def values_of(pairs, key):
    return [v for k, v in pairs if k == key]


def edit_sound_flac(test, path, reference, before, command, value, reported):
    """Runs a command on the FLAC copy at `path` and checks that it succeeded, that the file is sound
    (mutagen, ffprobe, the audio of `reference`, flac -t and metaflac) and that its comment fields are
    what the command's road leaves of `before`'s. Returns mutagen's view of the file and those fields."""
    test.assert_success(run_writer(command, path, *([value] if value is not None else [])), path, **reported)
    independent.assert_clean_edit(test, reference, path)
    ok, why = fo.flac_tools_accept(path)
    test.assertTrue(ok, why)
    after = independent.read_fields(path)
    expect = (comment_road_fields if takes_comment_road(path, command) else generic_road_fields)(
        before["fields"], command, reported)
    test.assertEqual(after["fields"], expect)
    return after, expect


class TwoCommentBlocks(WriterTestCase):
    """two_comments.flac: after the encoder's comment block, a second one with
    its own ARTIST, GENRE, RATING, TAGS and BPM. Every command edits the first
    block as it edits a file with one, and keeps the second byte for byte in
    its place. mutagen and metaflac take the first block for the file's tags;
    ffprobe, exiftool and kid3-cli show both blocks' values, the first's
    before the second's."""

    SECOND = {"artist": ["Second Artist"], "genre": ["Rock"], "rating": ["5"], "tags": ["second block"], "bpm": ["90"]}
    FIELD = {"set-rating": "rating", "set-tags": "tags", "set-bpm": "bpm", "set-genre": "genre"}

    def test_every_command_edits_the_first_block_and_keeps_the_second(self):
        source = fixture_of("two_comments.flac")
        before = independent.read_fields(source)
        self.assertEqual(dict(before["fields"])["ARTIST"], "Fixture Artist")
        second = flac_block_bytes(source, 4)[1]
        start = fo.flac_audio_offset(source)
        runs = []
        for command, value, reported in CASES:
            with self.subTest(command=command, value=value):
                path = self.copy(source, "%d.flac" % len(runs))
                after, expect = edit_sound_flac(self, path, source, before, command, value, reported)
                self.assertEqual(after["vendor"], before["vendor"])
                self.assertEqual([b[0] for b in after["blocks"]], [0, 3, 4, 4, 1])
                self.assertEqual(flac_block_bytes(path, 4)[1], second)
                # Every edit here fits the padding: the audio stays where it is.
                self.assertEqual(fo.flac_audio_offset(path), start)
                self.assertEqual(read_bytes(path)[start:], read_bytes(source)[start:])
                runs.append((path, command, expect))
        many = {name: read(list(dict.fromkeys(p for p, _, _ in runs))) for name, read in reader_views.READ_MANY.items()}
        for path, command, expect in runs:
            key = self.FIELD[command]
            shown = [v for k, v in expect if k.lower() == key] + self.SECOND[key]
            with self.subTest(command=command, path=path):
                self.assertEqual(dict(reader_views.ffprobe_pairs(path)).get(key), ";".join(shown))
                for name, seen in many.items():
                    self.assertEqual(values_of(seen[path], key), shown, name)


class ShortPictureBlock(WriterTestCase):
    """short_picture.flac: picture.flac whose PICTURE block states the image
    data's length alone. mutagen, metaflac, exiftool and kid3-cli read the
    picture by its own fields (exiftool with a format warning); ffprobe finds
    the block too short, ffmpeg decodes no audio and flac -t fails. Every
    command writes the picture back whole with its real length, so the stream
    is sound again; the audio stays where it is."""

    def test_every_command_writes_the_picture_back_with_its_real_length(self):
        source = fixture_of("short_picture.flac")
        reference = fixture_of("picture.flac")  # the same bytes but for the length field
        before = independent.read_fields(source)
        self.assertEqual(len(before["pictures"]), 1)
        self.assertEqual(before["pictures"], independent.read_fields(reference)["pictures"])
        self.assertFalse(fo.flac_tools_accept(source)[0])
        start = fo.flac_audio_offset(reference)
        for command, value, reported in CASES:
            with self.subTest(command=command, value=value):
                path = self.copy(source)
                after, _ = edit_sound_flac(self, path, reference, before, command, value, reported)
                self.assertEqual(after["pictures"], before["pictures"])
                self.assertEqual(flac_block_bytes(path, 6), flac_block_bytes(reference, 6))
                self.assertEqual([b[0] for b in after["blocks"]], [0, 3, 4, 6, 1])
                self.assertEqual(read_bytes(path)[start:], read_bytes(source)[start:])
                self.assertNotIn("ExifTool:Warning", dict(independent_taggers.exiftool_tags(path)))
                self.assertIn(("picturedescription", "cover"), reader_views.exiftool_pairs(path))
                self.assertIn(("2", "Picture: Cover (front)", "cover"), independent_taggers.kid3_frames(path))

    def test_a_picture_that_runs_past_the_file_is_refused(self):
        # The image data's own length claims 64 KiB more than the file holds:
        # no reading of the blocks after the picture can be trusted.
        data = bytearray(read_bytes(fixture_of("short_picture.flac")))
        at = data.index(b"image/png") + len(b"image/png")
        at += 4 + int.from_bytes(data[at:at + 4], "big") + 16  # the description, then four numbers
        data[at + 1] += 1
        path = os.path.join(self.tmp, "past_the_file.flac")
        with open(path, "wb") as f:
            f.write(bytes(data))
        for command, value in [("set-genre", "Rock"), ("set-rating", "2"), ("set-tags", "a"), ("set-bpm", None)]:
            with self.subTest(command=command):
                self.assert_failure(run_writer(command, path, *([value] if value else [])),
                                    "Flac: PICTURE block is shorter than its picture, and the blocks after it do not "
                                    "show without doubt where it ends", path, bytes(data))


class Failures(WriterTestCase):
    def test_content_that_does_not_match_the_extension(self):
        cases = [
            ("opus.opus", "opus.ogg", "set-rating", "1", "Vorbis: File missing magic signature"),
            ("opus.opus", "opus.ogg", "set-bpm", "90", "Vorbis: File missing magic signature"),
            ("speex.spx", "speex.ogg", "set-tags", "a", "Vorbis: File missing magic signature"),
            ("vorbis.ogg", "vorbis.opus", "set-rating", "1", "Opus: File missing magic signature"),
            ("vorbis.ogg", "vorbis.spx", "set-genre", "x", "Speex: File missing magic signature"),
            ("vorbis.ogg", "vorbis.flac", "set-tags", "a", 'Flac: File missing "fLaC" stream marker'),
            ("tagged.flac", "flac.ogg", "set-rating", "1", "Page is missing a magic signature"),
        ]
        for source, name, command, value, line in cases:
            with self.subTest(name=name, command=command):
                path = self.copy(fixture_of(source), name)
                self.assert_failure(run_writer(command, path, value), line, path, read_bytes(path))

    def test_an_id3v2_tag_with_frames_in_front_of_flac_cannot_be_saved(self):
        path = self.copy(fixture_of("id3v2_front.flac"))
        before = read_bytes(path)
        for command, value, line in [
            ("set-rating", "2", 'Flac: File missing "fLaC" stream marker'),
            ("set-tags", "a", 'Flac: File missing "fLaC" stream marker'),
            ("set-genre", "Rock", "Attempted to write a tag to a format that does not support it"),
        ]:
            with self.subTest(command=command):
                self.assert_failure(run_writer(command, path, value), line, path, before)


def ffmpeg_decode(path):
    """(MD5 of the decoded audio, ffmpeg's messages without their "[ogg @ 0x...]"
    heads): a file with a damaged page decodes, with a message for each page
    that fails its checksum (the demuxer drops those)."""
    proc = tool_runs.run([independent.FFMPEG, "-nostdin", "-v", "error", "-i", path, "-map", "0:a", "-f", "md5", "-"],
                         path, text=True)
    if proc.returncode != 0 or not proc.stdout.startswith("MD5="):
        raise AssertionError("ffmpeg could not decode %s: %s" % (path, proc.stderr.strip()))
    return proc.stdout.strip()[4:], [re.sub(r"^\[\w+ @ 0x[0-9a-f]+\] ", "", line) for line in proc.stderr.splitlines()]


def ogginfo_warnings(path):
    """ogginfo's warnings, without the file offsets it gives (a save that adds
    header bytes moves them)."""
    proc = subprocess.run(["ogginfo", path], capture_output=True, text=True, errors="replace")
    return [re.sub(r" found at approximate offset \d+ bytes", "", line)
            for line in (proc.stdout + proc.stderr).splitlines() if line.startswith("WARNING")]


class DamagedAudioPages(WriterTestCase):
    """damaged_audio.ogg and damaged_audio.opus: one audio page's bytes no
    longer match its stored checksum (a bad download). Every command edits the
    file; the damaged page is carried as damaged as it was (renumbered where the
    header pages change in number, its checksum exactly as wrong), every other
    page is sound, and readers see the new value and the same audio."""

    # (command, value, what is reported, the field and its value, header pages added: .ogg, .opus).
    # The short values fit the old comment packet: only the header pages change.
    CASES = [
        ("set-bpm", "120", {"bpm": 120}, ("bpm", "120"), (0, 0)),
        ("set-rating", "3", {"rating": 3, "rating_raw": 153}, ("rating", "153"), (0, 0)),
        ("set-genre", "Rock", {"genre": "Rock"}, ("genre", "Rock"), (0, 0)),
        ("set-tags", "Vinyl, Jazz", {"tags": "Vinyl; Jazz", "is_vinyl_rip": True}, ("tags", "Vinyl; Jazz"), (0, 0)),
        # Past the room: the headers are paged anew, the Vorbis setup header
        # on a page of its own; the audio moves.
        ("set-tags", "y" * 2000, {"tags": "y" * 2000}, ("tags", "y" * 2000), (1, 0)),
        # A comment packet over 8160 bytes takes one page more.
        ("set-tags", "x" * 9000, {"tags": "x" * 9000}, ("tags", "x" * 9000), (2, 1)),
    ]

    def damaged_page(self, path):
        bad = [p for p in fo.ogg_pages(path) if not p["checksum_ok"]]
        self.assertEqual(len(bad), 1, path)
        return bad[0]

    def test_every_command_keeps_the_damaged_page_as_it_was(self):
        for name in ("damaged_audio.ogg", "damaged_audio.opus"):
            source = fixture_of(name)
            was = self.damaged_page(source)
            decoded = ffmpeg_decode(source)
            self.assertIn("CRC mismatch!", decoded[1])
            holes = [w for w in ogginfo_warnings(source) if "Hole in data" in w]
            for command, value, reported, (field, shown), added in self.CASES:
                with self.subTest(fixture=name, command=command, value=value[:20]):
                    path = self.copy(source)
                    before = independent.read_fields(path)
                    self.assert_success(run_writer(command, path, value), path, **reported)
                    expect = (comment_road_fields if takes_comment_road(name, command) else generic_road_fields)(
                        before["fields"], command, reported)
                    self.assertEqual(independent.read_fields(path)["fields"], expect)
                    for reader, pairs in reader_views.READERS.items():
                        self.assertEqual([v for k, v in pairs(path) if k == field], [shown], reader)

                    # Pages: numbered on without a gap; the damaged one, moved by
                    # the header pages added, wrong by the same bits; the audio
                    # pages' content, granule positions and flags as they were.
                    shift = added[name.endswith(".opus")]
                    pages = fo.ogg_pages(path)
                    self.assertEqual([p["sequence"] for p in pages], list(range(len(pages))))
                    now = self.damaged_page(path)
                    self.assertEqual(now["sequence"], was["sequence"] + shift)
                    self.assertEqual((now["checksum_error"], now["content"], now["granule"]),
                                     (was["checksum_error"], was["content"], was["granule"]))
                    view = lambda p: (p["type"], p["granule"], p["content"])  # noqa: E731
                    self.assertEqual([view(p) for p in audio_pages(path)], [view(p) for p in audio_pages(source)])
                    if len(value) < 100:  # the audio stays where it was
                        start = audio_start(source)
                        self.assertEqual((audio_start(path), read_bytes(path)[start:]), (start, read_bytes(source)[start:]))

                    # The same audio decoded, the same page dropped, and ogginfo
                    # finds the same gap, one page later per header page added.
                    self.assertEqual(ffmpeg_decode(path), decoded)
                    warnings = ogginfo_warnings(path)
                    self.assertEqual([w for w in warnings if "Hole in data" in w], holes)
                    self.assertIn("WARNING: sequence number gap in stream 1. Got page %d when expecting page %d. "
                                  "Indicates missing data." % (now["sequence"] + 1, now["sequence"]), warnings)

    def test_a_damaged_header_page_is_refused(self):
        # The header packets are read and written again by every edit: with
        # their page's checksum wrong they may be damaged, and a save would
        # pass them off as sound. Page 0 holds the identification header,
        # page 1 the comment (and for oggenc the setup header too).
        line = ("Header page checksum does not match its content: the stream's headers may be damaged, "
                "and writing them again would hide it")
        for name, page in (("damaged_audio.ogg", 1), ("damaged_audio.opus", 0), ("speex.spx", 1)):
            path = self.copy(fixture_of(name))
            data = bytearray(read_bytes(path))
            start = sum(27 + len(p["lacing"]) + len(p["content"]) for p in fo.ogg_pages(path)[:page + 1]) - 1
            data[start] ^= 0x5A  # the page's last byte
            with open(path, "wb") as f:
                f.write(bytes(data))
            for command, value in (("set-bpm", "1"), ("set-rating", "1"), ("set-genre", "Rock"), ("set-tags", "a")):
                with self.subTest(fixture=name, command=command):
                    self.assert_failure(run_writer(command, path, value), line, path, bytes(data))


if __name__ == "__main__":
    unittest.main()
