// Bytes as safe text: causes, names, JSON strings, the kind of a file.
#include "frontends/batch/batch_text.h"

#include <cstdio>
#include <cstring>

namespace {

bool printable(unsigned char byte) { return byte >= 32 && byte < 127; }

std::string hex_escape(const char* prefix, unsigned char byte) {
    char text[12];
    std::snprintf(text, sizeof text, "%s%02x", prefix, byte);
    return text;
}

// The length of the valid UTF-8 sequence at bytes[at], or 0 when the byte
// there starts none (overlong forms, surrogates and code points above
// U+10FFFF are not valid).
size_t utf8_length(const std::string& bytes, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80) return 1;
    size_t length = 0;
    uint32_t code = 0;
    if (first >= 0xc2 && first <= 0xdf) {
        length = 2;
        code = first & 0x1f;
    } else if (first >= 0xe0 && first <= 0xef) {
        length = 3;
        code = first & 0x0f;
    } else if (first >= 0xf0 && first <= 0xf4) {
        length = 4;
        code = first & 0x07;
    } else {
        return 0;
    }
    if (at + length > bytes.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3f);
    }
    if ((length == 3 && (code < 0x800 || (code >= 0xd800 && code <= 0xdfff))) || (length == 4 && code < 0x10000) ||
        code > 0x10ffff)
        return 0;
    return length;
}

} // namespace

std::string batch_text_shown(const std::string& bytes) {
    std::string shown;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        shown += printable(byte) ? std::string(1, c) : hex_escape("\\x", byte);
    }
    return shown;
}

std::string batch_text_cause(const std::string& bytes) {
    std::string shown;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const std::string piece = printable(byte) ? std::string(1, c) : hex_escape("\\x", byte);
        if (shown.size() + piece.size() > batch_text_cause_most) return shown + "...";
        shown += piece;
    }
    return shown;
}

std::string batch_text_json(const std::string& bytes) {
    std::string json = "\"";
    for (size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        const size_t length = utf8_length(bytes, at);
        if (length == 0) {
            json += hex_escape("\\udc", byte);
            ++at;
            continue;
        }
        if (length > 1) {
            json.append(bytes, at, length);
        } else if (byte == '"' || byte == '\\') {
            json += '\\';
            json += static_cast<char>(byte);
        } else if (byte < 32 || byte == 127) {
            json += hex_escape("\\u00", byte);
        } else {
            json += static_cast<char>(byte);
        }
        at += length;
    }
    return json + "\"";
}

std::string batch_text_file_kind(const uint8_t* bytes, size_t count) {
    if (count == 0) return "an empty file";
    if (count >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b) return "gzip data";
    if (count >= 4 && std::memcmp(bytes, "\x7f" "ELF", 4) == 0) return "ELF executable";
    // Text: no NUL, no control byte but tab, line feed, carriage return and
    // form feed, and valid UTF-8 (a sequence cut by the end of the bytes
    // looked at is let pass).
    const std::string text(reinterpret_cast<const char*>(bytes), count);
    for (size_t at = 0; at < count;) {
        const unsigned char byte = bytes[at];
        if (byte < 32 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f') return "binary data";
        if (byte == 127) return "binary data";
        const size_t length = utf8_length(text, at);
        if (length == 0) {
            if (count - at < 4 && byte >= 0xc2) break; // cut by the end
            return "binary data";
        }
        at += length;
    }
    return "text";
}
