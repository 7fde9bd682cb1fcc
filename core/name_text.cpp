#include "core/name_text.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr long LAST_CODE_POINT = 0x10FFFF;
constexpr long FIRST_SURROGATE = 0xD800;
constexpr long LAST_SURROGATE = 0xDFFF;

// The bidirectional controls: the Bidi_Control property (Unicode PropList.txt).
struct CodeRange {
    long first;
    long last;
};
constexpr CodeRange BIDI_CONTROLS[] = {
    {0x061C, 0x061C}, // ARABIC LETTER MARK
    {0x200E, 0x200F}, // LEFT-TO-RIGHT MARK, RIGHT-TO-LEFT MARK
    {0x202A, 0x202E}, // the embeddings and overrides, and their POP
    {0x2066, 0x2069}, // the isolates, and their POP
};

// Decodes one UTF-8 sequence at text[0..left).
//
// Given:
//   text  bytes, left of them (at least 1)
// Returned:
//   code  the code point
//   (function value) the sequence's bytes, 0 when the bytes there are not
//   UTF-8 (a stray continuation byte, a cut sequence, an overlong form, a
//   surrogate or a value past U+10FFFF)
size_t decode_utf8(const unsigned char *text, size_t left, long *code) {
    const unsigned char lead = text[0];
    size_t bytes = 0;
    long least = 0; // the smallest code point this length may carry
    if (lead < 0x80) {
        *code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        bytes = 2;
        least = 0x80;
        *code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        bytes = 3;
        least = 0x800;
        *code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        bytes = 4;
        least = 0x10000;
        *code = lead & 0x07;
    } else {
        return 0; // a continuation byte, an overlong lead 0xC0/0xC1, or 0xF5-0xFF
    }
    if (left < bytes) {
        return 0;
    }
    for (size_t k = 1; k < bytes; ++k) {
        if ((text[k] & 0xC0) != 0x80) {
            return 0;
        }
        *code = (*code << 6) | (text[k] & 0x3F);
    }
    if (*code < least || *code > LAST_CODE_POINT ||
        (*code >= FIRST_SURROGATE && *code <= LAST_SURROGATE)) {
        return 0;
    }
    return bytes;
}

bool is_bidi_control(long code) {
    for (const CodeRange &r : BIDI_CONTROLS) {
        if (code >= r.first && code <= r.last) {
            return true;
        }
    }
    return false;
}

// What a code point is when a name may not hold it, or nullptr; and what
// to do instead.
const char *forbidden_kind(long code, const char **remedy) {
    *remedy = "remove it";
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
        *remedy = "give one line of plain text";
        return "a control character";
    }
    if (code == 0x2028 || code == 0x2029) {
        *remedy = "give one line of text";
        return code == 0x2028 ? "a line separator" : "a paragraph separator";
    }
    if (is_bidi_control(code)) {
        return "a bidirectional control";
    }
    if ((code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE) {
        return "a noncharacter";
    }
    return nullptr;
}

// The replacement character U+FFFD in UTF-8.
constexpr const char *REPLACEMENT = "\xEF\xBF\xBD";

} // namespace

bool name_text_is_safe(const char *text, size_t length, char fault[NAME_FAULT_BYTES]) {
    fault[0] = '\0';
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text);
    size_t at = 0;
    while (at < length) {
        long code = 0;
        const size_t n = decode_utf8(bytes + at, length - at, &code);
        if (n == 0) {
            std::snprintf(fault, NAME_FAULT_BYTES,
                          "holds the byte 0x%02X, which is not UTF-8; save the file as UTF-8",
                          static_cast<unsigned>(bytes[at]));
            return false;
        }
        const char *remedy = nullptr;
        const char *kind = forbidden_kind(code, &remedy);
        if (kind != nullptr) {
            std::snprintf(fault, NAME_FAULT_BYTES, "holds U+%04lX, %s; %s", code, kind, remedy);
            return false;
        }
        at += n;
    }
    return true;
}

size_t utf8_fitting_bytes(const char *text, size_t size) {
    const size_t length = std::strlen(text);
    if (length < size) {
        return length;
    }
    // text[n] is the first byte left out: a continuation byte there means
    // the cut falls inside a character.
    size_t n = size - 1;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
        --n;
    }
    return n;
}

std::string text_made_safe(const std::string &text) {
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text.data());
    std::string safe;
    size_t at = 0;
    while (at < text.size()) {
        long code = 0;
        const size_t n = decode_utf8(bytes + at, text.size() - at, &code);
        const char *remedy = nullptr;
        if (n == 0 || forbidden_kind(code, &remedy) != nullptr) {
            safe += REPLACEMENT;
            at += n == 0 ? 1 : n;
        } else {
            safe.append(text, at, n);
            at += n;
        }
    }
    return safe;
}
