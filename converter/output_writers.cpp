// The table of output formats and the choice of those a conversion writes.
#include "converter/output_writer.h"

const output_writer* const output_writers[output_writers_count] = {&vrml_writer, &inventor_writer, &stl_writer};

namespace {

output_choice choice_of(const bool wanted[output_writers_count]) {
    output_choice choice;
    for (int32_t i = 0; i < output_writers_count; ++i) {
        if (!wanted[i]) continue;
        const output_writer* writer = output_writers[i];
        choice.chosen[choice.chosen_count++] = writer;
        if (writer->takes == output_takes_text_lines) {
            choice.text[choice.text_count++] = writer;
        } else {
            choice.facets = writer;
        }
    }
    return choice;
}

output_choice every_writer() {
    const bool all[output_writers_count] = {true, true, true};
    return choice_of(all);
}

} // namespace

output_choice output_chosen = every_writer();

void output_writers_leave_out_facets() {
    output_choice texts;
    for (int32_t i = 0; i < output_chosen.chosen_count; ++i) {
        const output_writer* writer = output_chosen.chosen[i];
        if (writer->takes == output_takes_facets) continue;
        texts.chosen[texts.chosen_count++] = writer;
        texts.text[texts.text_count++] = writer;
    }
    output_chosen = texts;
}

std::string output_writers_names() {
    std::string names;
    for (const output_writer* writer : output_writers) {
        if (!names.empty()) names += ',';
        names += writer->name;
    }
    return names;
}

bool output_writers_parse(const std::string& list, output_choice* choice, std::string* complaint) {
    bool wanted[output_writers_count] = {};
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        const std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int32_t found = -1;
        for (int32_t i = 0; i < output_writers_count; ++i)
            if (name == output_writers[i]->name) found = i;
        if (found < 0) {
            *complaint = name.empty() ? "the list of formats has an empty name; the formats are " + output_writers_names()
                                      : "unknown format '" + name + "'; the formats are " + output_writers_names();
            return false;
        }
        if (wanted[found]) {
            *complaint = "format '" + name + "' is named twice";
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

void output_writers_run(void (*output_writer::*part)()) {
    for (int32_t i = 0; i < output_chosen.chosen_count; ++i) {
        const output_writer* writer = output_chosen.chosen[i];
        if (writer->*part != nullptr) (writer->*part)();
    }
}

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
