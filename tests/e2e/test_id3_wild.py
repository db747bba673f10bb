"""End to end on ID3v2 tags as other taggers and players leave them (fixtures in
tests/fixtures/id3_wild): every edit is read back with mutagen, ffprobe,
exiftool and kid3-cli, and the fields the command does not own read the same."""
import struct
import unittest

import mutagen
import mutagen.id3
import mutagen.wave

import independent
import independent_taggers as taggers
from cases import EDIT_CASES
from harness import WriterTestCase, fixture, read_bytes, run_writer, OWNER


def wild(name):
    return fixture("id3_wild", name)


def id3_frames(path):
    return independent.read_fields(path)["id3v2"]["frames"]


def chunks(path):
    """[(identifier, chunk bytes with the pad byte)] of a WAV or AIFF file."""
    data = read_bytes(path)
    order = "<I" if data[:4] == b"RIFF" else ">I"
    pos, found = 12, []
    while pos + 8 <= len(data):
        size = struct.unpack(order, data[pos + 4:pos + 8])[0]
        end = pos + 8 + size + (size & 1)
        found.append((data[pos:pos + 4], data[pos:end]))
        pos = end
    return found


class PlayCounts(WriterTestCase):
    """Another player's POPM frame that counts plays keeps its owner and counter; every rating
    text, whatever its letter case, goes."""

    def test_rating_and_clear(self):
        path = self.copy(wild("play_counts.mp3"))
        for stars, raw in (("4", 204), ("0", 0)):
            with self.subTest(stars=stars):
                reported = {"rating": int(stars), "rating_raw": raw} if raw else {}
                self.assert_success(run_writer("set-rating", path, stars), path, **reported)
                independent.assert_clean_edit(self, wild("play_counts.mp3"), path)
                frames = id3_frames(path)
                ours = [("POPM", OWNER, (raw, 0)), ("TXXX", "RATING", str(raw))] if raw else []
                self.assertEqual([f for f in frames if f[0] in ("POPM", "TXXX")],
                                 [("POPM", "player@example.org", (raw, 7))] + ours)
                self.assertIn(("TIT2", "", "Counted"), frames)

                kid3 = taggers.kid3(path)
                self.assertEqual([f for f in kid3 if f[0].lower() == "rating"],
                                 [("Rating", str(raw))] + ([("Rating", str(raw)), ("RATING", str(raw))] if raw else []))
                exif = taggers.exiftool(path)
                self.assertIn(("Popularimeter", "player@example.org Rating=%d Count=7" % raw), exif)
                self.assertNotIn(("UserDefinedText", "(rating) 3"), exif)
                probe = {k.lower(): v for k, v in taggers.ffprobe_tags(path).items()}
                self.assertEqual(probe.get("rating"), str(raw) if raw else None)
                self.assertEqual(probe["title"], "Counted")

    def test_a_wav_keeps_them_too(self):
        """The generic road (an ID3 chunk in a WAV) keeps another player's count as the MPEG road does."""
        path = self.copy(fixture("chunks", "plain.wav"))
        wave = mutagen.wave.WAVE(path)
        wave.add_tags()
        wave.tags.add(mutagen.id3.POPM(email="player@example.org", rating=196, count=7))
        wave.tags.add(mutagen.id3.POPM(email="other@example.org", rating=64, count=0))
        wave.tags.add(mutagen.id3.TXXX(desc="rating", text=["3"]))
        wave.save()
        for stars, raw in (("4", 204), ("0", 0)):
            with self.subTest(stars=stars):
                reported = {"rating": int(stars), "rating_raw": raw} if raw else {}
                self.assert_success(run_writer("set-rating", path, stars), path, **reported)
                tags = mutagen.wave.WAVE(path).tags
                popm = sorted((f.email, f.rating, getattr(f, "count", 0)) for f in tags.getall("POPM"))
                self.assertEqual(popm, sorted([("player@example.org", raw, 7)] + ([(OWNER, raw, 0)] if raw else [])))
                self.assertEqual([(f.desc, f.text) for f in tags.getall("TXXX")], [("RATING", [str(raw)])] if raw else [])


class OldDates(WriterTestCase):
    """ID3v2.2 and 2.3 dates (year, DDMM, HHMM in three frames) become one ID3v2.4 TDRC on
    both the MPEG road (set-rating) and the generic road (set-bpm)."""

    def test_the_date_survives_the_upgrade(self):
        for name in ("date_v22.mp3", "date_v23.mp3"):
            for args, reported in ((["set-rating", "3"], {"rating": 3, "rating_raw": 153}),
                                   (["set-bpm", "120"], {"bpm": 120})):
                with self.subTest(fixture=name, command=args[0]):
                    path = self.copy(wild(name))
                    probe_before = taggers.ffprobe_tags(path)["date"]
                    self.assert_success(run_writer(args[0], path, args[1]), path, **reported)
                    independent.assert_clean_edit(self, wild(name), path)
                    tag = mutagen.id3.ID3(path)
                    self.assertEqual(tag.version, (2, 4, 0))
                    self.assertEqual([str(t) for t in tag["TDRC"].text], ["2010-04-03 15:45"])
                    self.assertEqual([f[0] for f in id3_frames(path) if f[0] in ("TYER", "TDAT", "TIME")], [])
                    probe_after = taggers.ffprobe_tags(path)["date"]
                    self.assertEqual(probe_after.replace("T", " "), probe_before.replace("T", " "))
                    self.assertIn(("Date", "2010-04-03T15:45"), taggers.kid3(path))
                    self.assertIn(("RecordingTime", "2010:04:03 15:45"), taggers.exiftool(path))


def raw_frames(path, major):
    """[(frame id, body)] of the ID3v2 tag at the start of an MP3, walked by hand: mutagen turns
    the old date frames into TDRC as it reads them."""
    data = read_bytes(path)
    synchsafe = lambda b: sum(x << (7 * (3 - i)) for i, x in enumerate(b))  # noqa: E731
    body, pos, frames = data[10:10 + synchsafe(data[6:10])], 0, []
    while pos + 10 <= len(body) and body[pos] != 0:
        size = synchsafe(body[pos + 4:pos + 8]) if major == 4 else struct.unpack(">I", body[pos + 4:pos + 8])[0]
        frames.append((body[pos:pos + 4].decode(), body[pos + 10:pos + 10 + size]))
        pos += 10 + size
    return frames


class YearWithoutAYear(WriterTestCase):
    """An ID3v2.3 year frame that holds no year (other text, or nothing) is no date: the upgrade
    to ID3v2.4 keeps it as read, under its own name, instead of making an empty or unreadable
    TDRC; the day and month beside it stay too."""

    def test_the_frame_stays_as_read(self):
        for name in ("odd_year_v23.mp3", "empty_year_v23.mp3"):
            before = dict(raw_frames(wild(name), 3))
            for args, reported in ((["set-rating", "3"], {"rating": 3, "rating_raw": 153}),
                                   (["set-genre", "Rock"], {"genre": "Rock"})):
                with self.subTest(fixture=name, command=args[0]):
                    path = self.copy(wild(name))
                    self.assert_success(run_writer(args[0], path, args[1]), path, **reported)
                    independent.assert_clean_edit(self, wild(name), path)
                    self.assertEqual(read_bytes(path)[3], 4)
                    after = dict(raw_frames(path, 4))
                    self.assertNotIn("TDRC", after)
                    self.assertEqual((after["TYER"], after["TDAT"]), (before["TYER"], before["TDAT"]))
                    # No reader finds a date it did not find before, and none an empty one.
                    self.assertNotIn("TDRC", mutagen.id3.ID3(path))
                    self.assertNotIn("Date", dict(taggers.kid3(path)))
                    self.assertNotIn("date", taggers.ffprobe_tags(path))


class CarriedText(WriterTestCase):
    """Text frames, comments, lyrics and user texts that no command owns, in every text encoding:
    in an ID3v2.3 tag with zeros after their terminator, one terminator or none (padded_v23.wav), and
    in an ID3v2.4 tag (encodings_v24.aiff). After any command, set or clear, each reads in mutagen
    and kid3-cli as before; the padding of ID3v2.3 text would read as empty values in ID3v2.4."""

    FIXTURES = (("padded_v23.wav", (2, 3, 0)), ("encodings_v24.aiff", (2, 4, 0)))
    # What a command may add to mutagen's view of the tag.
    OWN = {"TBPM", "TCON", "POPM:" + OWNER, "TXXX:RATING", "TXXX:----:com.apple.iTunes:TAGS"}

    @staticmethod
    def mutagen_view(path):
        return {key: getattr(frame, "text", None) for key, frame in mutagen.File(path).tags.items()}

    def test_every_command_keeps_the_other_values(self):
        for name, version in self.FIXTURES:
            fixture_path = wild(name)
            before, kid3_before = self.mutagen_view(fixture_path), taggers.kid3(fixture_path)
            kid3_names = {field for field, _ in kid3_before}
            self.assertEqual(mutagen.File(fixture_path).tags.version, version)
            for command, value, reported in EDIT_CASES:
                with self.subTest(fixture=name, command=command, value=value):
                    path = self.copy(fixture_path)
                    self.assert_success(run_writer(command, path, *([value] if value is not None else [])), path,
                                        **reported)
                    independent.assert_clean_edit(self, fixture_path, path)
                    self.assertEqual(mutagen.File(path).tags.version, (2, 4, 0))
                    after = self.mutagen_view(path)
                    self.assertEqual({k: v for k, v in after.items() if k not in self.OWN}, before)
                    self.assertEqual([f for f in taggers.kid3(path) if f[0] in kid3_names], kid3_before)


class SeveralId3Chunks(WriterTestCase):
    """A WAV or AIFF file with two ID3 chunks: each save leaves the edited tag as the first ID3
    chunk, so edits add up, and the other chunk follows it unchanged."""

    def test_edits_add_up_and_the_other_chunk_stays(self):
        # The edited tag's chunk is named as every reader reads it: "id3 " in WAV, "ID3 " in AIFF.
        for name, title, tag_id in (("two_id3.wav", "Mutagen Title", b"id3 "),
                                    ("two_id3.aiff", "Ffmpeg Title", b"ID3 ")):
            with self.subTest(fixture=name):
                path = self.copy(wild(name))
                other = [c for i, c in chunks(path) if i.lower() == b"id3 "][1]
                self.assert_success(run_writer("set-genre", path, "Rock"), path, genre="Rock")
                self.assert_success(run_writer("set-bpm", path, "120"), path, bpm=120)
                independent.assert_clean_edit(self, wild(name), path)

                id3_chunks = [(i, c) for i, c in chunks(path) if i.lower() == b"id3 "]
                self.assertEqual([i for i, _ in id3_chunks], [tag_id, other[:4]])
                self.assertEqual(id3_chunks[1][1], other)
                self.assertEqual(chunks(path)[-1][1], other)  # at the very end, behind the edited tag

                tags = mutagen.File(path).tags
                self.assertEqual((str(tags["TIT2"]), str(tags["TCON"]), str(tags["TBPM"])), (title, "Rock", "120"))
                kid3 = dict(taggers.kid3(path))
                self.assertEqual((kid3["Title"], kid3["Genre"], kid3["BPM"]), (title, "Rock", "120"))
                probe = taggers.ffprobe_tags(path)
                self.assertEqual(probe["TBPM"], "120")
                # ffprobe merges every ID3 chunk of a WAV file, the later one winning.
                self.assertEqual(probe["genre"], "Jazz" if name.endswith(".wav") else "Rock")
                exif = taggers.exiftool(path)
                self.assertIn(("Genre", "Rock"), exif)
                self.assertIn(("BeatsPerMinute", "120"), exif)


class JunkBeforeTheFirstFrame(WriterTestCase):
    """An MP3 without a tag whose first frame follows 200 bytes of junk."""

    def test_every_command(self):
        original = read_bytes(wild("junk_front.mp3"))
        for args, reported, field in (
                (["set-rating", "2"], {"rating": 2, "rating_raw": 102}, ("RATING", "102")),
                (["set-bpm", "120"], {"bpm": 120}, ("BPM", "120")),
                (["set-genre", "Rock"], {"genre": "Rock"}, ("Genre", "Rock")),
                (["set-tags", "a, b"], {"tags": "a; b"}, ("TAGS", "a; b"))):
            with self.subTest(command=args[0]):
                path = self.copy(wild("junk_front.mp3"))
                self.assert_success(run_writer(args[0], path, args[1]), path, **reported)
                independent.assert_clean_edit(self, wild("junk_front.mp3"), path)
                size = independent.read_fields(path)["id3v2"]["size"]
                self.assertEqual(read_bytes(path)[size:], original)  # junk and audio as they were
                self.assertIn(field, taggers.kid3(path))
                self.assertTrue(taggers.exiftool(path))
                self.assertTrue(taggers.ffprobe_tags(path))


class ExtendedHeaderFlagWithoutHeader(WriterTestCase):
    """An ID3v2.4 tag whose header says an extended header follows when a frame does."""

    def test_read_and_written_without_the_flag(self):
        for args, reported in ((["set-rating", "1"], {"rating": 1, "rating_raw": 51}), (["set-bpm", "120"], {"bpm": 120})):
            with self.subTest(command=args[0]):
                path = self.copy(wild("ext_flag.mp3"))
                self.assertEqual(read_bytes(path)[5], 0x40)
                self.assertEqual(str(mutagen.id3.ID3(path)["TIT2"]), "Flagged")
                self.assert_success(run_writer(args[0], path, args[1]), path, **reported)
                independent.assert_clean_edit(self, wild("ext_flag.mp3"), path)
                self.assertEqual(read_bytes(path)[5], 0)
                frames = id3_frames(path)
                self.assertIn(("TIT2", "", "Flagged"), frames)
                self.assertIn(("TCON", "", "Rock"), frames)
                kid3 = dict(taggers.kid3(path))
                self.assertEqual((kid3["Title"], kid3["Genre"]), ("Flagged", "Rock"))
                self.assertIn(("Genre", "Rock"), taggers.exiftool(path))
                self.assertEqual(taggers.ffprobe_tags(path)["title"], "Flagged")


if __name__ == "__main__":
    unittest.main()
