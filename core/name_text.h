#ifndef TRELOX_CORE_NAME_TEXT_H
#define TRELOX_CORE_NAME_TEXT_H

// What the text of a name may hold (a station's, a stream's, any free text
// the outputs repeat): text that the text report prints, the CSV files
// write and the pictures draw as it was written, on one line.

#include <cstddef>
#include <string>

// Bytes of the words of a refused name's fault, their terminating zero
// included.
constexpr int NAME_FAULT_BYTES = 96;

// Checks that a name's text can be printed, drawn and written into CSV.
//
// Given:
//   text    the name's bytes (a NUL among them is refused as a control)
//   length  number of bytes
// Returned:
//   fault   when refused: what the text holds and what to do, e.g. "holds
//           U+202E, a bidirectional control; remove it", NUL-terminated;
//           an empty text when the name is safe
//   (function value) true when the name is safe
//
// Method: decodes UTF-8 strictly (RFC 3629: no overlong form, no surrogate
// U+D800-U+DFFF, nothing past U+10FFFF) and refuses the C0 controls, DEL
// and the C1 controls U+0080-U+009F (a tab or line break ends a line of the
// text and a CSV row); the line and paragraph separators U+2028, U+2029
// (line ends to Unicode-aware readers); the bidirectional controls (the
// Bidi_Control property of the Unicode Character Database, PropList.txt:
// U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069), which reverse
// what follows them on the line; and the noncharacters U+FDD0-U+FDEF and
// U+xxFFFE, U+xxFFFF of every plane, which cairo refuses to draw.
[[nodiscard]] bool name_text_is_safe(const char *text, size_t length, char fault[NAME_FAULT_BYTES]);

// A text the program is handed rather than one a user writes as a name
// (a file's name from the command line), made safe to draw and to write
// into JSON.
//
// Given:
//   text  bytes
// Returned (function value):
//   text with each byte that is not UTF-8, and each character a name may
//   not hold (name_text_is_safe), replaced by U+FFFD, the replacement
//   character
std::string text_made_safe(const std::string &text);

// The bytes of a text's longest start that fits a buffer without cutting a
// UTF-8 character in two (a cut one is text that cannot be drawn).
//
// Given:
//   text  NUL-terminated UTF-8
//   size  bytes of the buffer, its terminating NUL included (at least 1)
// Returned (function value):
//   the whole text's length when it fits, else at most size - 1 bytes
//   ending before the lead byte of the character that does not fit whole
size_t utf8_fitting_bytes(const char *text, size_t size);

#endif
