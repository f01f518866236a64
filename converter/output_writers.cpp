// The table of output formats and the choice of those a conversion writes.
#include "converter/output_writer.h"

#include <cstring>

namespace {

// The table, its first rows the formats of this folder. Made at its first
// use, so that a row added by a static initializer elsewhere comes after
// them whatever the order of initialization.
output_writer_table& table() {
    // Made once, at the first call of table(): the seven formats of this folder fill rows 0 to 6
    // in this order, so a row added later by output_writers_add lands at row 7 or after.
    static output_writer_table rows = [] {
        output_writer_table made;
        for (const output_writer* writer : {&vrml_writer, &inventor_writer, &stl_writer, &stl_ascii_writer, &obj_writer,
                                            &x3d_writer, &ply_writer})
            made.rows[made.count++] = writer;
        return made;
    }();
    return rows;
}

// Walks the table in its own order, so the choice keeps the table's order whatever order the
// wanted flags were set in. For example, with stl (row 2) and obj (row 4) wanted, chosen is [stl,
// obj], text is [obj], facets is stl, and own_lines is true because obj has a vertex_text.
output_choice choice_of(const bool wanted[output_writers_most]) {
    output_choice choice;
    const output_writer_table& rows = table();
    for (int32_t i = 0; i < rows.count; ++i) {
        if (!wanted[i]) continue;
        const output_writer* writer = rows.rows[i];
        choice.chosen[choice.chosen_count++] = writer;
        if (output_takes_records_in_turn(*writer)) {
            choice.text[choice.text_count++] = writer;
            // One writer that makes its own lines is enough to set own_lines for the whole choice.
            choice.own_lines |= output_makes_own_records(*writer);
        } else if (choice.facets == nullptr) {
            // Only the first writer that does not take records in turn becomes facets; any later
            // one still appears in chosen.
            choice.facets = writer;
        }
    }
    return choice;
}

// The default choice is the rows whose by_default is set.
output_choice default_writers() {
    bool wanted[output_writers_most] = {};
    const output_writer_table& rows = table();
    for (int32_t i = 0; i < rows.count; ++i) wanted[i] = rows.rows[i]->by_default;
    return choice_of(wanted);
}

std::string names_of(bool defaults_only) {
    std::string names;
    for (const output_writer* writer : output_writers()) {
        if (defaults_only && !writer->by_default) continue;
        if (!names.empty()) names += ',';
        names += writer->name;
    }
    return names;
}

} // namespace

// Set during static initialization; table() builds the table on demand, so this does not depend on
// the order of initialization.
output_choice output_chosen = default_writers();

const output_writer_table& output_writers() { return table(); }

bool output_writers_add(const output_writer* writer) {
    output_writer_table& rows = table();
    // A full table, or a name, extension or channel already used by any row, refuses the writer
    // before it is appended.
    if (rows.count == output_writers_most) return false;
    for (const output_writer* row : rows)
        if (std::strcmp(row->name, writer->name) == 0 || std::strcmp(row->extension, writer->extension) == 0 ||
            row->channel == writer->channel)
            return false;
    rows.rows[rows.count++] = writer;
    // A writer written by default joins the default choice.
    if (writer->by_default) output_chosen = default_writers();
    return true;
}

// Compares addresses, so only the table's own writer objects are found; for any other writer the
// result is -1.
int32_t output_writers_place(const output_writer& writer) {
    const output_writer_table& rows = table();
    for (int32_t i = 0; i < rows.count; ++i)
        if (rows.rows[i] == &writer) return i;
    return -1;
}

void output_writers_leave_out_facets() {
    // Starts from an empty choice, so facets stays nullptr and only the writers that take records
    // in turn are copied back, in their order.
    output_choice texts;
    for (int32_t i = 0; i < output_chosen.chosen_count; ++i) {
        const output_writer* writer = output_chosen.chosen[i];
        if (!output_takes_records_in_turn(*writer)) continue;
        texts.chosen[texts.chosen_count++] = writer;
        texts.text[texts.text_count++] = writer;
        texts.own_lines |= output_makes_own_records(*writer);
    }
    output_chosen = texts;
}

std::string output_writers_names() { return names_of(false); }

std::string output_writers_default_names() { return names_of(true); }

bool output_writers_parse(const std::string& list, output_choice* choice, std::string* complaint) {
    bool wanted[output_writers_most] = {};
    const output_writer_table& rows = table();
    size_t start = 0;
    // Each pass takes the text up to the next comma. A leading comma, a trailing comma or two
    // commas in a row ("wrl,,stl") gives an empty name, which matches no row and is refused.
    for (;;) {
        const size_t comma = list.find(',', start);
        const std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int32_t found = -1;
        for (int32_t i = 0; i < rows.count; ++i)
            if (name == rows.rows[i]->name) found = i;
        if (found < 0) {
            *complaint = name.empty() ? "the list of formats has an empty name; the formats are " + output_writers_names()
                                      : "unknown format '" + name + "'; the formats are " + output_writers_names();
            return false;
        }
        // Because a name matches only one row (output_writers_add refuses duplicate names), a
        // repeated name finds a row that is already wanted.
        if (wanted[found]) {
            *complaint = "format '" + name + "' is named twice";
            return false;
        }
        // The new name is checked only against the rows already wanted, so a pair of names sharing
        // an extension is refused when the second of the two is reached, whatever their order in
        // the list.
        for (int32_t i = 0; i < rows.count; ++i) {
            if (!wanted[i] || std::strcmp(rows.rows[i]->extension, rows.rows[found]->extension) != 0) continue;
            *complaint = "formats '" + std::string(rows.rows[i]->name) + "' and '" + name + "' both write the " +
                         rows.rows[found]->extension + " file; choose one";
            return false;
        }
        wanted[found] = true;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    *choice = choice_of(wanted);
    return true;
}

bool output_writers_choose(const std::string& list, std::string* complaint) {
    output_choice choice;
    if (!output_writers_parse(list, &choice, complaint)) return false;
    output_chosen = choice;
    return true;
}

// Runs the chosen writers in table order and skips those whose part is nullptr.
void output_writers_run(void (*output_writer::*part)()) {
    for (int32_t i = 0; i < output_chosen.chosen_count; ++i) {
        const output_writer* writer = output_chosen.chosen[i];
        if (writer->*part != nullptr) (writer->*part)();
    }
}

// Each writer runs both parts before the next writer starts, so every channel gets its two parts
// next to each other.
void output_writers_run_both(void (*output_writer::*first)(), void (*output_writer::*then)()) {
    for (int32_t i = 0; i < output_chosen.chosen_count; ++i) {
        const output_writer* writer = output_chosen.chosen[i];
        if (writer->*first != nullptr) (writer->*first)();
        if (writer->*then != nullptr) (writer->*then)();
    }
}

void output_writers_run_list(void (*output_writer::*part)(output_list), output_list list) {
    for (int32_t i = 0; i < output_chosen.chosen_count; ++i) {
        const output_writer* writer = output_chosen.chosen[i];
        if (writer->*part != nullptr) (writer->*part)(list);
    }
}
