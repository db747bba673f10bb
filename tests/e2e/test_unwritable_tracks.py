"""End to end: a track that is missing or that this user may not write, on
every road. One contract: the roads that open the track for writing before
they read it (mpeg, mp4) fail with "Unable to open <track> for writing: "
before the system's text; the roads that read it first (generic,
vorbis_comments) print the system's text alone. Either way nothing is
created or changed."""
import json
import os
import subprocess
import unittest

from harness import OTHER_USER, WRITER, WriterTestCase, fixture, needs_setpriv, read_bytes, run_writer

# road: (opens the track for writing first, [(fixture, the track's name, command, value)])
UNWRITABLE = {
    "mpeg": (True, [(("mpeg", "id3v24.mp3"), "t.mp3", "set-rating", "2")]),
    "mp4": (True, [(("mp4", "tagged_faststart.m4a"), "t.m4a", "set-rating", "1"),
                   (("mp4", "tagged_faststart.m4a"), "t.m4a", "set-tags", "a"),
                   (("mp4", "tagged_faststart.m4a"), "t.m4a", "set-bpm", "120")]),
    "generic": (False, [(("mpeg", "id3v24.mp3"), "t.mp2", "set-bpm", "120"),
                        (("flac_ogg", "speex.spx"), "t.spx", "set-bpm", "1"),
                        (("flac_ogg", "vorbis.ogg"), "t.ogg", "set-genre", "2")]),
    "vorbis_comments": (False, [(("flac_ogg", "tagged.flac"), "t.flac", "set-rating", "2"),
                                (("flac_ogg", "opus.opus"), "t.opus", "set-tags", "2")]),
}


def roads_by_extension():
    report = json.loads(subprocess.run([WRITER, "--version", "--json"], capture_output=True, check=True).stdout)
    return {row["extension"]: row["roads"] for row in report["extensions"]}


def expected_line(opens_for_writing, path, cause):
    return f"Unable to open {path} for writing: {cause}" if opens_for_writing else cause


class UnwritableTracks(WriterTestCase):
    def cases(self):
        roads = roads_by_extension()
        for road, (opens_for_writing, rows) in UNWRITABLE.items():
            for source, name, command, value in rows:
                # The table is keyed by the road the program reports for the row.
                self.assertEqual(roads[name.rsplit(".", 1)[1]][command], road, (name, command))
                yield road, opens_for_writing, source, name, command, value

    def test_a_missing_track_is_not_created(self):
        for road, opens_for_writing, _, name, command, value in self.cases():
            with self.subTest(road=road, name=name, command=command):
                path = os.path.join(self.tmp, "missing-" + name)
                self.assert_failure(run_writer(command, path, value),
                                    expected_line(opens_for_writing, path, "No such file or directory (os error 2)"))
                self.assertFalse(os.path.exists(path), "a missing track was created")

    @needs_setpriv
    def test_a_read_only_track_is_left_as_it_was(self):
        for road, opens_for_writing, source, name, command, value in self.cases():
            with self.subTest(road=road, name=name, command=command):
                path = self.copy(fixture(*source), "ro-" + command + "-" + name)
                os.chmod(path, 0o444)
                before = read_bytes(path)
                self.assert_failure(run_writer(command, path, value, user=OTHER_USER),
                                    expected_line(opens_for_writing, path, "Permission denied (os error 13)"),
                                    path, before)


if __name__ == "__main__":
    unittest.main()
