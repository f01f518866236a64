// Turning a terminal view into escape sequences and text.
#include "frontends/terminal/terminal_draw.h"

#include <cstring>
#include <vector>

#include "runtime/console/cp437_unicode.h"

namespace {

// The terminal's colour index (0 black, 1 red, 2 green, 3 yellow, 4 blue,
// 5 magenta, 6 cyan, 7 white) of each console colour number 0-7.
constexpr int ansi_of_console[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void move_to(std::string& out, int32_t column, int32_t row) {
    out += "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

} // namespace

std::string terminal_colour_parameters(uint8_t attribute) {
    const int foreground = attribute & 15;
    const int background = attribute >> 4 & 7;
    const int foreground_code = (foreground < 8 ? 30 : 90) + ansi_of_console[foreground & 7];
    const int background_code = 40 + ansi_of_console[background];
    // "0" first: no bold, underline or reverse left over from anything
    // else that wrote to the terminal.
    return "0;" + std::to_string(foreground_code) + ";" + std::to_string(background_code);
}

void terminal_draw(terminal_shown& shown, const terminal_view& view, std::string& out) {
    const size_t start = out.size();
    const bool full = !shown.valid;
    if (full) {
        out += "\033[?25l\033[0m\033[H\033[2J";
        shown.colours = -1;
    }
    // Where the terminal's cursor stands after what has been appended;
    // column 0 when unknown (after the last column the terminal keeps it
    // there rather than moving on, so it is not trusted).
    int32_t at_column = 0, at_row = 0;
    bool hid_cursor = full;
    for (int32_t row = 1; row <= terminal_rows; ++row) {
        for (int32_t column = 1; column <= terminal_columns; ++column) {
            const size_t at = 2 * static_cast<size_t>((row - 1) * terminal_columns + (column - 1));
            const uint8_t character = view.cells[at], attribute = view.cells[at + 1];
            if (!full && shown.view.cells[at] == character && shown.view.cells[at + 1] == attribute) continue;
            if (!hid_cursor) {
                // No cursor flickers across the rows being written.
                out += "\033[?25l";
                hid_cursor = true;
            }
            if (at_row != row || at_column != column) move_to(out, column, row);
            if (shown.colours != attribute) {
                out += "\033[" + terminal_colour_parameters(attribute) + "m";
                shown.colours = attribute;
            }
            cp437_append_glyph(out, character);
            at_row = row;
            at_column = column < terminal_columns ? column + 1 : 0;
        }
    }
    const bool cells_written = out.size() != start;
    const bool cursor_changed = !shown.valid || view.cursor_shown != shown.view.cursor_shown ||
                                view.cursor_column != shown.view.cursor_column ||
                                view.cursor_row != shown.view.cursor_row;
    if (cells_written || cursor_changed) {
        if (view.cursor_shown) {
            move_to(out, view.cursor_column, view.cursor_row);
            out += "\033[?25h";
        } else if (!hid_cursor) {
            out += "\033[?25l";
        }
    }
    shown.view = view;
    shown.valid = true;
}

void terminal_draw_too_small(terminal_shown& shown, int32_t width, int32_t height, std::string& out) {
    const std::string text = "plyconv needs a terminal of at least " + std::to_string(terminal_columns) + " columns and " +
                             std::to_string(terminal_rows) + " rows; this one has " + std::to_string(width) +
                             " columns and " + std::to_string(height) + " rows. Please make it larger.";
    // Word-wrapped into the width; a word longer than a row is cut. A side
    // the terminal does not report counts as a full console's.
    const int32_t room_width = width > 0 ? width : terminal_columns;
    const int32_t room_height = height > 0 ? height : terminal_rows;
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(i, end - i);
        i = end + 1;
        while (!word.empty()) {
            const size_t used = line.empty() ? 0 : line.size() + 1;
            const size_t room = static_cast<size_t>(room_width) > used ? static_cast<size_t>(room_width) - used : 0;
            if (word.size() <= room) {
                line += (line.empty() ? "" : " ") + word;
                word.clear();
            } else if (line.empty()) {
                line = word.substr(0, static_cast<size_t>(room_width));
                word.erase(0, static_cast<size_t>(room_width));
                lines.push_back(line);
                line.clear();
            } else {
                lines.push_back(line);
                line.clear();
            }
        }
    }
    if (!line.empty()) lines.push_back(line);

    out += "\033[?25l\033[0m\033[H\033[2J";
    for (int32_t row = 1; row <= room_height && row <= static_cast<int32_t>(lines.size()); ++row) {
        move_to(out, 1, row);
        out += lines[static_cast<size_t>(row - 1)];
    }
    shown.valid = false;
    shown.colours = -1;
}
