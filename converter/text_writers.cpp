// The VRML 2.0 and Inventor 2.0 texts. While the body is read they are
// written with indentation into the two temporary files (channels 13 and
// 14); afterwards each temporary file is copied line by line into its final
// file and cleaned on the way: spaces at both ends removed, every run of
// spaces made one, a space before a comma removed.
//
// The copy reads each line whole, however long. A line of up to 80
// characters copies exactly as through an 80-character buffer (the buffer's
// padding is trimmed again), and a longer line keeps the end that such a
// buffer would cut off: the end of a long face or point line.
#include "converter/converter_state.h"
#include "converter/copy_at_once.h"
#include "converter/copy_scans.h"
#include "converter/output_files.h"
#include "converter/phases.h"
#include "runtime/errors/errors.h"
#include "runtime/files/channels.h"
#include "runtime/program/statement.h"

namespace {

// A fixed line of text on a channel, ended.
void print_line(int32_t channel, const char* line) {
    channel_print(channel, string_from_text(line), false, false, true);
}

// The statement lines of one copy: the VRML copy and the Inventor copy run
// the same statements under their own numbers.
struct copy_lines {
    int32_t open_source, open_target;
    int32_t loop_head, read, take, trim, measure;
    copy_scan_lines space_scan;
    int32_t retrim, remeasure;
    copy_scan_lines comma_scan;
    int32_t write, end_test;
    int32_t close_source, close_target;
};

constexpr copy_lines vrml_copy = {308, 309, 311, 312, 313, 314, 315, {316, 317, 318, 319},
                                  323, 324, {325, 326, 327, 328}, 332, 333, 334, 335};
constexpr copy_lines inventor_copy = {337, 338, 340, 341, 342, 343, 344, {345, 346, 347, 348},
                                      352, 353, {354, 355, 356, 357}, 361, 362, 363, 364};

byte_string* name_text(const std::string& name) {
    return string_from_bytes(name.data(), static_cast<int32_t>(name.size()));
}

// Copies one temporary file (channel 13) into its final file (channel 12).
void copy_cleaned(const copy_lines& n, const std::string& source, output_kind target) {
    converter_state& s = converter;
    const statement_runner run;
    run(n.open_source, [&] { channel_open(name_text(source), mode_input, 2, 0, 13, 0, false); });
    // Under a temporary name, put in place once the conversion is complete.
    run(n.open_target, [&] { output_open(target, 12); });
    for (;;) {
        // Lines that need no statement of their own go at once.
        copy_lines_at_once();
        run(n.loop_head, [] {});
        run(n.read, [&] { channel_read_line(13, &s.copy_text); });
        run(n.take, [&] { string_assign(&s.current_text, &s.copy_text); });
        run(n.trim, [&] { string_assign(&s.current_text, string_trim_left(string_trim_right(&s.current_text))); });
        run(n.measure, [&] { s.line_length = static_cast<float>(s.current_text.length); });

        // Every run of spaces ends as one.
        copy_scan(run, n.space_scan, copy_scan_spaces);
        run(n.retrim, [&] { string_assign(&s.current_text, string_trim_left(string_trim_right(&s.current_text))); });
        run(n.remeasure, [&] { s.line_length = static_cast<float>(s.current_text.length); });

        // The space in front of a comma goes.
        copy_scan(run, n.comma_scan, copy_scan_commas);

        run(n.write, [&] { channel_print(12, &s.current_text, false, false, true); });
        // An error of the end test itself (channel 13 not open) ends the
        // loop too: it is reported at this statement's end.
        if (!run(n.end_test, [] { return channel_at_end(13) == 0 && !error_is_pending(); })) break;
    }
    run(n.close_source, [] { channel_close(13); });
    run(n.close_target, [] { channel_close(12); });
}

} // namespace

void text_write_heads() {
    converter_state& s = converter;
    const statement_runner run;
    run(162, [] { print_line(13, "#VRML V2.0 utf8 "); });
    run(163, [&] {
        channel_print(13, string_from_text("# "), false, false, false);
        channel_print(13, s.vrml_banner.str(), false, false, true);
    });
    run(164, [] { print_line(13, " "); });
    run(165, [] { print_line(13, "Group {"); });
    run(166, [] { print_line(13, "   children ["); });
    run(167, [] { print_line(13, "      Shape {"); });
    run(168, [] { print_line(13, "       appearance"); });
    run(169, [] { print_line(13, "       Appearance {"); });
    run(170, [] { print_line(13, "          material"); });
    run(171, [] { print_line(13, "          Material {"); });
    run(172, [] { print_line(13, "            diffuseColor 0.6 0.6 0.5"); });
    run(173, [] { print_line(13, "            specularColor 0.8 0.8 0.9"); });
    run(174, [] { print_line(13, "          }"); });
    run(175, [] { print_line(13, "       }"); });
    run(176, [] { print_line(13, "       geometry"); });
    run(177, [] { print_line(13, "       IndexedFaceSet {"); });
    run(178, [] { print_line(13, "          coord"); });
    run(179, [] { print_line(13, "          Coordinate {"); });
    run(180, [] { print_line(13, "             point    ["); });

    run(184, [] { print_line(14, "#Inventor V2.0 ascii "); });
    run(185, [&] {
        channel_print(14, string_from_text("# "), false, false, false);
        channel_print(14, s.inventor_banner.str(), false, false, true);
    });
    run(186, [] { print_line(14, " "); });
    run(187, [] { print_line(14, "Separator {"); });
    run(189, [] { print_line(14, "   LightModel { model PHONG }"); });
    run(190, [] { print_line(14, "   ShapeHints { creaseAngle 0.5 }"); });
    run(191, [] { print_line(14, "   Coordinate3 {"); });
    run(192, [] { print_line(14, "     point    ["); });
}

void text_write_list_ends() {
    const statement_runner run;
    run(210, [] { print_line(13, "0 0 0"); });
    run(211, [] { print_line(13, "]"); });
    run(212, [] { print_line(13, "}"); });
    run(214, [] { print_line(13, "solid FALSE"); });
    run(215, [] { print_line(13, "creaseAngle 0.5"); });
    run(216, [] { print_line(13, "coordIndex ["); });

    run(218, [] { print_line(14, "0 0 0"); });
    run(219, [] { print_line(14, "]"); });
    run(220, [] { print_line(14, "}"); });
    run(222, [] { print_line(14, "  IndexedFaceSet {"); });
    run(223, [] { print_line(14, "  coordIndex ["); });
}

void text_write_body_ends() {
    const statement_runner run;
    run(294, [] { print_line(13, "]"); });
    run(295, [] { print_line(13, "  }"); });
    run(296, [] { print_line(13, " }"); });
    run(297, [] { print_line(13, "]"); });
    run(298, [] { print_line(13, "  }"); });

    run(300, [] { print_line(14, "]"); });
    run(301, [] { print_line(14, "}"); });
    run(302, [] { print_line(14, "  }"); });
}

void text_copy_vrml() { copy_cleaned(vrml_copy, converter.temp_vrml_name, output_vrml); }

void text_copy_inventor() { copy_cleaned(inventor_copy, converter.temp_inventor_name, output_inventor); }
