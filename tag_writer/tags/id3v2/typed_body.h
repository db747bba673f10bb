#pragma once

#include <optional>
#include <string_view>

#include "core/bytes.h"
#include "tags/id3v2/frame.h"

namespace tw::id3v2 {

// Reads a raw frame body into the typed content the writer renders: T***
// frames as TextContent, TXXX as UserTextContent, WXXX as UserUrlContent and
// POPM as PopularimeterContent, keeping the body as read so that it is
// written back unchanged. This is the one place these bodies are decoded. A
// frame of another kind, one whose body is not plain (body_is_plain), and
// one whose body does not read as its kind (no valid encoding byte; a POPM
// body without its rating byte) are left raw. Several values come joined by
// zero characters; a closing terminator is not a value.
void read_typed_body(Frame& frame);

// The typed content of plain frame data (what read_typed_body reads) of the
// frame `id`; none where read_typed_body would leave the frame raw.
std::optional<FrameContent> typed_content(std::string_view id, ByteView body);

}  // namespace tw::id3v2
