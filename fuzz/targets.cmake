# Every fuzz target and the layer library it links (the one its subject is
# in): fuzz/CMakeLists.txt builds them with libFuzzer, tests/fuzz_replay/ with
# the plain driver.
set(CORVID_FUZZ_TARGETS
    fuzz_chunks:containers
    fuzz_content_check:containers
    fuzz_end_tags:containers
    fuzz_generic_save:commands
    fuzz_id3v2:tags
    fuzz_journal:disk
    fuzz_mp4:containers
    fuzz_ogg:containers
    fuzz_vorbis_flac:containers
)
