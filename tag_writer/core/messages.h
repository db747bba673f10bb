#pragma once

// Every text a caller of corvid-tag-writer can see in an error line, in one
// place. The manual page quotes several of them (tests/package/man_pages_test.py
// holds the two together); a text changed here changes what scripts that read
// the error line match, so change one only on purpose.
//
// Texts of a container's reader or writer are written without the container's
// name: container_error() puts "<Name>: " in front.

#include <string>
#include <string_view>

namespace tw {

// --- The command line: the words and values a caller gives -----------------
inline constexpr const char* kCommandRequired = "A command is required";
inline constexpr const char* kTrackPathRequired = "A track path is required";
inline std::string unsupported_command(std::string_view word) { return "Unsupported command: " + std::string(word); }
// `what` is "The command", "The track path" or "The value".
inline std::string not_valid_utf8(std::string_view what) { return std::string(what) + " is not valid UTF-8"; }
inline constexpr const char* kBpmNotANumber = "BPM must be a number";
inline constexpr const char* kBpmIsZero = "BPM must be greater than 0";
inline constexpr const char* kRatingRequired = "A rating between 0 and 5 is required";
inline constexpr const char* kRatingNotANumber = "Rating must be a number";
inline constexpr const char* kRatingOutOfRange = "Rating must be between 0 and 5";

// --- Why a number did not parse: the cause under "... must be a number" ------
inline constexpr const char* kNumberEmpty = "cannot parse integer from empty string";
inline constexpr const char* kNumberInvalidDigit = "invalid digit found in string";
inline constexpr const char* kNumberTooLarge = "number too large to fit in target type";

// --- Opening, locking and reading the track ----------------------------------
inline constexpr const char* kNotRegularFile = "Not a regular file";
inline std::string planted_link_text(std::string_view link) {
    return "Not following a symbolic link that another user could have put there: " + std::string(link);
}
inline constexpr const char* kTrackChangedWhileRead = "The track changed while it was read";
inline std::string lock_timed_out_text(std::string_view path) {
    return "Timed out waiting for another edit of " + std::string(path) + " to finish";
}
// The context above the system's error when a track cannot be opened to edit.
inline std::string unable_to_open_text(std::string_view path) {
    return "Unable to open " + std::string(path) + " for writing";
}

// --- The result line ------------------------------------------------------------
// Nothing was saved: `get`, --help and --version, or standard output closed
// from the start (no edit is made then).
inline constexpr const char* kResultNotWritten = "Unable to write the result line to standard output";
// The track holds the edit; only its line is missing.
inline constexpr const char* kEditSavedResultNotWritten =
    "The edit was saved, but its result line could not be written to standard output";
// A batch stops at the first line it cannot write; the edits under way, and
// the one whose line failed, were saved all the same.
inline constexpr const char* kBatchLineNotWritten =
    "Unable to write a line to standard output; the batch was stopped, and edits whose lines are missing may have "
    "been saved";

// --- Saving: the disk engine -------------------------------------------------
inline constexpr const char* kTrackChanged = "The track changed while it was saved";
inline constexpr const char* kTrackBeingWritten = "Another program is writing the track; nothing was saved";
inline constexpr const char* kRestoreFailed = "The track could not be restored after a failed save";
// The journal of an in-place save (disk/journal.h).
inline std::string journal_unwritable_text(std::string_view path) {
    return "Unable to write a journal to save " + std::string(path) + " safely";
}
inline constexpr const char* kSaveLeftToFinish = "The save stopped half-way; the next edit of this track finishes it";
inline constexpr const char* kNoSafeSave =
    "The track cannot be saved safely: its file system keeps no extended attributes to mark a save in place, "
    "and it cannot be replaced by a new file";
inline constexpr const char* kJournalTooLarge = "The change does not fit in a journal";
inline std::string unfinished_save_text(std::string_view path) {
    return "Unable to finish an interrupted save of " + std::string(path);
}
// Why the journal that the mark on a track names cannot be carried out (disk/journal.h).
inline constexpr const char* kSaveMarkDamaged =
    "The mark that an interrupted save left on the track cannot be read (its extended attribute is damaged)";
inline std::string journal_misnamed_text(std::string_view journal) {
    return "The mark on the track names a file that is not one of its journals: " + std::string(journal);
}
inline std::string journal_unreadable_text(std::string_view journal) {
    return "Unable to read the journal " + std::string(journal);
}
inline std::string journal_mismatch_text(std::string_view journal) {
    return "The journal " + std::string(journal) + " is not the one that the mark on the track names";
}
inline std::string journal_damaged_text(std::string_view journal) {
    return "The journal " + std::string(journal) + " is damaged";
}
inline std::string journal_other_file_text(std::string_view journal) {
    return "The journal " + std::string(journal) + " was made for another file";
}
inline std::string earlier_journal_text(std::string_view journal) {
    return "An earlier version of this program left a journal that cannot be checked: " + std::string(journal);
}
inline constexpr const char* kTrackChangedSinceInterrupted = "The track changed after its save was interrupted";
inline std::string state_folder_not_own_text(std::string_view folder) {
    return "The state folder " + std::string(folder) + " is not this user's own";
}
// `get` of a track with a save half-done, by a user who may not write it.
inline std::string unfinished_save_not_read_text(std::string_view path, std::string_view journal) {
    return "An interrupted save of " + std::string(path) +
           " is not finished; a run of a user who may write the track finishes it (journal: " + std::string(journal) +
           ")";
}

// --- Choosing the container and the tag to write -----------------------------
inline constexpr const char* kNoFormat = "No format could be determined from the provided file";
inline constexpr const char* kFormatNotSupported = "Attempted to write a tag to a format that does not support it";

// --- Bytes: sizes and amounts, in any container or tag -----------------------
// A size field points past the data that holds it.
inline constexpr const char* kInvalidSize = "Encountered an invalid item size, either too big or too small to be valid";
inline constexpr const char* kTooMuchData = "Attempted to read/write an abnormally large amount of data";

// --- Containers (container_error() adds the name) -----------------------------
inline constexpr const char* kMpegNoFrames = "File contains no frames";
inline constexpr const char* kAacNoFrames = "File contains no ADTS frames";
inline std::string chunk_past_end(std::string_view id) {
    return "The chunk \"" + std::string(id) + "\" runs past the end of the file";
}
inline constexpr const char* kWavNotRiffWave = "File is not a RIFF WAVE file";
inline constexpr const char* kWavNoFmt = "File has no \"fmt \" chunk";
inline constexpr const char* kWavShortFmt = "The \"fmt \" chunk is too short";
inline constexpr const char* kWavFmtNoAudio = "The \"fmt \" chunk describes no audio";
inline constexpr const char* kWavNoData = "File has no \"data\" chunk";
inline constexpr const char* kWavDataNoLength = "The \"data\" chunk has no length";
inline constexpr const char* kAiffNotAiff = "File is not an AIFF or AIFF-C file";
inline constexpr const char* kAiffNoComm = "File has no \"COMM\" chunk";
inline constexpr const char* kAiffShortComm = "The \"COMM\" chunk is too short";
inline constexpr const char* kAiffCommNoAudio = "The \"COMM\" chunk describes no audio";
inline constexpr const char* kAiffNoSsnd = "File has no \"SSND\" chunk";
inline constexpr const char* kMp4NoFtyp = "File does not begin with an \"ftyp\" atom";
inline constexpr const char* kMp4NoMoov = "File has no \"moov\" atom";
inline constexpr const char* kFlacMissingMarker = "File missing \"fLaC\" stream marker";
inline constexpr const char* kFlacMissingStreamInfo = "File missing mandatory STREAMINFO block";
// A block shorter than its own fields is read whole only when the blocks after
// it show without doubt where it ends; a rewrite could lose fields otherwise.
inline constexpr const char* kFlacShortCommentBlock =
    "Vorbis comment block is shorter than its fields, and the blocks after it do not show without doubt where "
    "they end";
inline constexpr const char* kFlacShortPictureBlock =
    "PICTURE block is shorter than its picture, and the blocks after it do not show without doubt where it ends";
// Ogg streams (Vorbis, Opus, Speex).
inline constexpr const char* kOggMissingSignature = "File missing magic signature";
inline constexpr const char* kOggTruncatedHeader = "File has a truncated header packet";
inline constexpr const char* kOggMissingSetupHeader = "File missing setup header";
// These two keep the names they have always been printed with, whatever the codec.
inline constexpr const char* kExpectedMetadataPacket = "OGG: Expected metadata packet";
inline constexpr const char* kCommentSignatureMissing = "Vorbis: File missing magic signature";
// Ogg pages.
inline constexpr const char* kMissingPageMagic = "Page is missing a magic signature";
inline constexpr const char* kBadPageVersion = "Page has an unsupported stream structure version";
inline constexpr const char* kTruncatedPage = "Page is cut short by the end of the file";
// A page of the edited stream's header packets whose checksum fails. Every
// edit reads those packets and writes them again, so damaged bytes would go
// on under a checksum that passes them off as sound. (Other pages with a bad
// checksum are kept as damaged as they were.)
inline constexpr const char* kDamagedHeaderPage =
    "Header page checksum does not match its content: the stream's headers may be damaged, and writing them again "
    "would hide it";
// The same page met by `get`, which writes nothing.
inline constexpr const char* kDamagedHeaderPageRead =
    "Header page checksum does not match its content: the stream's headers may be damaged";
// APE-family streams (Monkey's Audio, Musepack, WavPack).
inline constexpr const char* kApeNotMonkeys = "File is not a Monkey's Audio stream";
inline constexpr const char* kStreamHeaderShort = "The stream header is cut short";
inline constexpr const char* kStreamDescriptorInvalid = "The stream descriptor is invalid";
inline constexpr const char* kStreamUnknownSampleSize = "The stream header names an unknown sample size";
inline constexpr const char* kStreamNoAudio = "The stream header describes no audio";
inline constexpr const char* kStreamHeaderInvalid = "The stream header is invalid";
inline constexpr const char* kStreamNoHeader = "File has no stream header";
inline constexpr const char* kStreamVersionUnsupported = "The stream version is not supported";
inline constexpr const char* kStreamNoFrames = "The stream header counts no frames";
inline constexpr const char* kStreamFrameInvalid = "A frame of the stream is too short to be one";
// The tag is written after the stream, so the stream must end before the tags.
inline constexpr const char* kStreamRunsPastEnd = "The stream runs past the end of the file or into its tags";
// A header filled in only when an encoding finishes: the data after it may be
// audio that a tag written behind it would join.
inline constexpr const char* kStreamNoFramesButData =
    "The stream header counts no frames, but data that may be unfinished audio follows it";
inline constexpr const char* kMpcNotMusepack = "File is not a Musepack stream";
inline constexpr const char* kWvNotWavPack = "File is not a WavPack stream";
inline constexpr const char* kWvFirstBlockShort = "The first block is cut short";
inline constexpr const char* kWvFirstBlockInvalid = "The first block is invalid";

// --- Tags ---------------------------------------------------------------------
// Any tag reader that finds no tag where one should start.
inline constexpr const char* kNotATag = "Reading: Expected a tag, found invalid data";
inline std::string id3v2_unsupported_version(int major) {
    return "ID3v2: Found an unsupported version (v2." + std::to_string(major) + ")";
}
inline constexpr const char* kId3v2SizeNotSynchsafe = "ID3v2: The tag size is not a synchsafe integer";
// The frame's id and the kind of its content, each in double quotes.
inline std::string id3v2_invalid_frame(std::string_view id, std::string_view content_kind) {
    return "ID3v2: Attempted to write an invalid frame. ID: \"" + std::string(id) + "\", Value: \"" +
           std::string(content_kind) + "\"";
}
inline std::string id3v2_invalid_encryption_method(unsigned symbol) {
    return "ID3v2: Attempted to write an encrypted frame with an invalid method symbol (" + std::to_string(symbol) +
           ")";
}
inline constexpr const char* kInvalidPicture = "Picture: Encountered invalid data";
inline std::string invalid_info_field_id(std::string_view id) {
    return "Invalid RIFF INFO field identifier \"" + std::string(id) + "\"";
}
inline std::string invalid_aiff_chunk_id(std::string_view id) {
    return "Invalid AIFF chunk identifier \"" + std::string(id) + "\"";
}
inline std::string invalid_ape_key(std::string_view key) { return "Invalid APE item key \"" + std::string(key) + "\""; }
// MP4 item-list writing: printed quoted after the container's name.
inline constexpr const char* kMp4NoMoovToWrite = "Could not find \"moov\" atom in target file";
inline constexpr const char* kMp4IntegerTooWide = "Attempted to write an integer that does not fit its width";
inline constexpr const char* kMp4UnsupportedPicture = "Attempted to write an unsupported picture format";
inline constexpr const char* kMp4CodeTooWide = "Attempted to write a code that cannot fit in 24 bits";

// --- batch: options, and request lines read from standard input -------------
inline constexpr const char* kJobsNotANumber = "The number of jobs must be a number";
inline constexpr const char* kJobsOutOfRange = "The number of jobs must be between 1 and 1024";
inline std::string unsupported_batch_argument(std::string_view word) {
    return "Unsupported batch argument: " + std::string(word);
}
inline std::string request_too_long(std::size_t limit) {
    return "The request is longer than " + std::to_string(limit) + " bytes";
}
inline constexpr const char* kRequestNotJson = "The request is not valid JSON";
inline constexpr const char* kRequestNotObject = "The request is not a JSON object";
inline constexpr const char* kRequestTooDeep = "The request nests values deeper than a request has them";
inline std::string request_key_repeated(std::string_view key) {
    return "The request holds the key \"" + std::string(key) + "\" more than once";
}
inline std::string unknown_request_key(std::string_view key) {
    return "Unknown key in the request: " + std::string(key);
}
// `what` is "The command", "The track path" or "The value".
inline std::string must_be_text(std::string_view what) { return std::string(what) + " must be a string"; }
inline constexpr const char* kValueNotTextOrNull = "The value must be a string or null";
inline std::string holds_nul(std::string_view what) { return std::string(what) + " holds a NUL character"; }
inline constexpr const char* kCommandOrEdits = "A request holds either a command or a list of edits, not both";
inline constexpr const char* kEditsNotAList = "The edits must be a non-empty list of objects";
inline std::string unsupported_edit(std::string_view word) { return "Unsupported edit: " + std::string(word); }
inline constexpr const char* kGetTakesNoValue = "The command get takes no value";
inline constexpr const char* kRequestsNotRead = "Unable to read the requests from standard input";
inline constexpr const char* kBatchStopped = "The batch was stopped before this request was carried out";

}  // namespace tw
