#pragma once

#include "tags/id3v2/frame.h"

namespace tw::id3v2 {

// Reads a raw frame body into the typed content the writer renders: T***
// frames as TextContent, TXXX as UserTextContent, WXXX as UserUrlContent,
// keeping the body as read so that it is written back unchanged. This is the
// one place a text-bearing body is decoded. A frame of another kind, one
// whose body is not plain (body_is_plain), and one without a valid encoding
// byte are left raw. Several values come joined by zero characters; a
// closing terminator is not a value.
void read_typed_body(Frame& frame);

}  // namespace tw::id3v2
