"""The tables the end-to-end suites share: each command with a value to store
and a value that clears, and one tagged track of each container."""

# (command, value, what the result line reports besides the path). Each value is
# one the writer must tidy (a leading zero, white space, separators); a value
# of None runs the command without one, which clears the field.
EDIT_CASES = [
    ("set-bpm", "0128", {"bpm": 128}),
    ("set-bpm", None, {}),
    ("set-rating", "3", {"rating": 3, "rating_raw": 153}),
    ("set-rating", "0", {}),
    ("set-genre", "\t Deep House\u00a0", {"genre": "Deep House"}),
    ("set-genre", "   ", {}),
    ("set-tags", " Vinyl ,  Jazz", {"tags": "Vinyl; Jazz", "is_vinyl_rip": True}),
    ("set-tags", ",;/|", {}),
]

# One tagged track of each container, and of each extension of the MP4 road, as
# (fixture folder, file name): the suites that run every command on every
# container start from these.
TAGGED_TRACKS = [
    ("mpeg", "id3v24.mp3"),
    ("mp4", "tagged_faststart.m4a"),
    ("mp4", "book.m4b"),
    ("mp4", "adts.aac"),
    ("flac_ogg", "tagged.flac"),
    ("flac_ogg", "vorbis.ogg"),
    ("flac_ogg", "opus.opus"),
    ("flac_ogg", "speex.spx"),
    ("chunks", "id3.wav"),
    ("chunks", "id3.aiff"),
    ("chunks", "tagged.ape"),
    ("chunks", "tagged.mpc"),
    ("chunks", "tagged.wv"),
]
