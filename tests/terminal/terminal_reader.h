// A small reader of what the terminal front end writes: it plays the
// escape sequences the front end uses (cursor position, colours, clear,
// cursor shown or hidden) and UTF-8 text onto an 80x25 grid, as a terminal
// would, and counts the cells written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct reader_cell {
    char32_t glyph = U' ';
    int foreground = 39; // SGR code: 30-37, 90-97, or 39 (default)
    int background = 49; // SGR code: 40-47, or 49 (default)
};

struct terminal_reader {
    static constexpr int columns = 80, rows = 25;
    reader_cell cells[rows][columns];
    int column = 1, row = 1; // 1-based
    bool cursor_visible = true;
    int foreground = 39, background = 49;
    int cells_written = 0;
    int clears = 0;

    void feed(const std::string& bytes) {
        size_t i = 0;
        while (i < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                i = control(bytes, i + 2);
                continue;
            }
            // UTF-8: the lead byte tells the length.
            char32_t glyph = b;
            int more = 0;
            if (b >= 0xF0) {
                glyph = b & 0x07;
                more = 3;
            } else if (b >= 0xE0) {
                glyph = b & 0x0F;
                more = 2;
            } else if (b >= 0xC0) {
                glyph = b & 0x1F;
                more = 1;
            }
            for (int k = 1; k <= more && i + k < bytes.size(); ++k)
                glyph = glyph << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
            i += 1 + more;
            put(glyph);
        }
    }

    // The glyphs of a row, trailing spaces kept.
    std::u32string row_glyphs(int r) const {
        std::u32string text;
        for (int c = 0; c < columns; ++c) text.push_back(cells[r - 1][c].glyph);
        return text;
    }

private:
    void put(char32_t glyph) {
        if (row >= 1 && row <= rows && column >= 1 && column <= columns) {
            cells[row - 1][column - 1] = {glyph, foreground, background};
            ++cells_written;
        }
        // Automatic wrap is off: at the last column the cursor stays.
        if (column < columns) ++column;
    }

    size_t control(const std::string& bytes, size_t i) {
        bool private_marker = false;
        if (i < bytes.size() && bytes[i] == '?') {
            private_marker = true;
            ++i;
        }
        std::vector<int> parameters;
        int value = 0;
        bool any = false;
        while (i < bytes.size()) {
            const char c = bytes[i++];
            if (c >= '0' && c <= '9') {
                value = value * 10 + (c - '0');
                any = true;
            } else if (c == ';') {
                parameters.push_back(value);
                value = 0;
                any = false;
            } else {
                if (any || !parameters.empty()) parameters.push_back(value);
                act(c, private_marker, parameters);
                break;
            }
        }
        return i;
    }

    void act(char final, bool private_marker, const std::vector<int>& p) {
        if (private_marker) {
            if (!p.empty() && p[0] == 25) cursor_visible = final == 'h';
            return;
        }
        switch (final) {
        case 'H':
            row = p.size() >= 1 && p[0] > 0 ? p[0] : 1;
            column = p.size() >= 2 && p[1] > 0 ? p[1] : 1;
            break;
        case 'J':
            if (!p.empty() && p[0] == 2) {
                for (auto& r : cells)
                    for (auto& c : r) c = {U' ', foreground, background};
                ++clears;
            }
            break;
        case 'm':
            if (p.empty()) foreground = 39, background = 49;
            for (int code : p) {
                if (code == 0) foreground = 39, background = 49;
                else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) foreground = code;
                else if (code >= 40 && code <= 47) background = code;
            }
            break;
        default:
            break;
        }
    }
};
