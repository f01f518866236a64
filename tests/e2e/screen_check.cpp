// Picture checks for the script tests: compares a window dump (xwd) with
// what the console or a message box must show, rendered here from the rows
// of text through the console's 8x16 glyphs and its 16 colours.
//
//   e2e_screen_check console FILE [--row N=TEXT]... [--cursor COL,ROW]
//                    [--cursor-state on|off|any]
//       The dump's top-left 640x400 pixels must be exactly the 80x25
//       console: the given rows (1-25) at column 1, every other cell blank,
//       all in colour 7 on 0. With --cursor, pixel row 14 of that cell may
//       (any, the default) or must (on) show the cursor line in colour 7, or
//       must not (off).
//   e2e_screen_check text FILE X Y RRGGBB RRGGBB TEXT
//       The glyphs of TEXT must be at pixel X,Y in the first (foreground)
//       and second (background) colour.
//   e2e_screen_check size FILE
//       Prints the dump's WIDTHxHEIGHT.
//   e2e_screen_check read FILE
//       Prints the text the dump's top-left 80x25 cells show (cells that
//       match no glyph in colour 7 on 0 read as '?').
//
// Exit code 0 when the picture matches, 1 when it does not (with the first
// differences and the text read from the picture on standard error), 2 on
// bad input.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/console/palette.h"
#include "runtime/console/vga_font.h"
#include "xwd_image.h"

namespace {

constexpr int columns = 80, rows = 25, cell_width = 8, cell_height = 16;
constexpr int cursor_pixel_row = 14;

uint32_t rgb_of_palette(int colour) { return palette_cga16[colour] & 0xFFFFFFu; }

struct console_expectation {
    std::string text[rows];         // row contents, from column 1
    int cursor_column = 0, cursor_row = 0; // 1-based; 0 for none
    std::string cursor_state = "any";
};

uint8_t cell_char(const console_expectation& e, int c, int r) {
    return c < static_cast<int>(e.text[r].size()) ? static_cast<uint8_t>(e.text[r][c]) : ' ';
}

// What the console reads as in the picture, row by row, trailing blanks cut.
std::string read_console(const xwd_image& image) {
    const uint32_t background = rgb_of_palette(0);
    std::string out;
    for (int r = 0; r < rows; ++r) {
        std::string line;
        for (int c = 0; c < columns; ++c) {
            char found = '?';
            for (int g = 0; g < vga_font_glyph_count && found == '?'; ++g) {
                bool same = true;
                for (int y = 0; y < cell_height && same; ++y) {
                    for (int x = 0; x < cell_width && same; ++x) {
                        const bool lit = image.at(c * cell_width + x, r * cell_height + y) != background;
                        same = lit == vga_font_pixel(static_cast<uint8_t>(g), y, x);
                    }
                }
                if (same) found = g == 0 ? ' ' : static_cast<char>(g);
            }
            line += found;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    return out;
}

int check_console(const xwd_image& image, const console_expectation& e) {
    if (image.width < columns * cell_width || image.height < rows * cell_height) {
        std::fprintf(stderr, "picture is %dx%d, smaller than the console\n", image.width, image.height);
        return 1;
    }
    const uint32_t fg = rgb_of_palette(7), bg = rgb_of_palette(0);
    long mismatches = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const uint8_t ch = cell_char(e, c, r);
            for (int y = 0; y < cell_height; ++y) {
                const bool cursor_line = c + 1 == e.cursor_column && r + 1 == e.cursor_row && y == cursor_pixel_row;
                // On the cursor line all 8 pixels show one state, so a row
                // that mixes the two is wrong even under "any".
                bool matches_glyph = true, matches_cursor = true;
                for (int x = 0; x < cell_width; ++x) {
                    const uint32_t got = image.at(c * cell_width + x, r * cell_height + y);
                    const uint32_t want = vga_font_pixel(ch, y, x) ? fg : bg;
                    if (got != want) matches_glyph = false;
                    if (got != fg) matches_cursor = false;
                }
                bool ok = matches_glyph;
                if (cursor_line) {
                    if (e.cursor_state == "on") ok = matches_cursor;
                    if (e.cursor_state == "any") ok = matches_glyph || matches_cursor;
                }
                if (ok) continue;
                if (mismatches < 5) {
                    std::fprintf(stderr, "cell %d,%d (char %d) pixel row %d differs%s\n", c + 1, r + 1, ch, y,
                                 cursor_line ? " (cursor line)" : "");
                }
                ++mismatches;
            }
        }
    }
    if (mismatches == 0) return 0;
    std::fprintf(stderr, "%ld pixel rows differ; the picture reads:\n%s", mismatches, read_console(image).c_str());
    return 1;
}

int check_text(const xwd_image& image, int left, int top, uint32_t fg, uint32_t bg, const std::string& text) {
    long mismatches = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        for (int y = 0; y < cell_height; ++y) {
            for (int x = 0; x < cell_width; ++x) {
                const int px = left + static_cast<int>(i) * cell_width + x, py = top + y;
                const uint32_t want = vga_font_pixel(static_cast<uint8_t>(text[i]), y, x) ? fg : bg;
                const bool inside = px >= 0 && py >= 0 && px < image.width && py < image.height;
                if (inside && image.at(px, py) == want) continue;
                if (mismatches < 5)
                    std::fprintf(stderr, "pixel %d,%d: got %06x, want %06x\n", px, py, inside ? image.at(px, py) : 0,
                                 want);
                ++mismatches;
            }
        }
    }
    if (mismatches == 0) return 0;
    std::fprintf(stderr, "%ld pixels differ\n", mismatches);
    return 1;
}

[[noreturn]] void usage() {
    std::fputs("usage: e2e_screen_check console FILE [--row N=TEXT]... [--cursor COL,ROW] [--cursor-state on|off|any]\n"
               "       e2e_screen_check text FILE X Y RRGGBB RRGGBB TEXT\n"
               "       e2e_screen_check size FILE | read FILE\n",
               stderr);
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) usage();
    const std::string command = argv[1];
    xwd_image image;
    std::string error;
    if (!xwd_read(argv[2], image, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
        return 2;
    }
    if (command == "size" && argc == 3) {
        std::printf("%dx%d\n", image.width, image.height);
        return 0;
    }
    if (command == "read" && argc == 3) {
        std::fputs(read_console(image).c_str(), stdout);
        return 0;
    }
    if (command == "text" && argc == 8) {
        return check_text(image, std::atoi(argv[3]), std::atoi(argv[4]),
                          static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 16)),
                          static_cast<uint32_t>(std::strtoul(argv[6], nullptr, 16)), argv[7]);
    }
    if (command != "console") usage();
    console_expectation e;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--row" && i + 1 < argc) {
            const std::string row_text = argv[++i];
            const size_t eq = row_text.find('=');
            const int row = eq == std::string::npos ? 0 : std::atoi(row_text.substr(0, eq).c_str());
            if (row < 1 || row > rows) usage();
            e.text[row - 1] = row_text.substr(eq + 1);
        } else if (arg == "--cursor" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%d,%d", &e.cursor_column, &e.cursor_row) != 2) usage();
        } else if (arg == "--cursor-state" && i + 1 < argc) {
            e.cursor_state = argv[++i];
            if (e.cursor_state != "on" && e.cursor_state != "off" && e.cursor_state != "any") usage();
        } else {
            usage();
        }
    }
    return check_console(image, e);
}
