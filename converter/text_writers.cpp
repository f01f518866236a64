// The VRML 2.0 and Inventor 2.0 texts: the fixed lines around the points
// and faces the records print. They are printed with indentation on
// channels 13 and 14, whose line filter (copy_clean_text) puts each line in
// its file cleaned: spaces at both ends removed, every run of spaces made
// one, a space before a comma removed.
#include "converter/converter_state.h"
#include "converter/phases.h"
#include "runtime/files/channels.h"
#include "runtime/program/statement.h"

namespace {

// A fixed line of text on a channel, ended.
void print_line(int32_t channel, const char* line) {
    // Ends the line; on channels 13 and 14 the line filter then trims it, so the indentation and
    // trailing spaces of the literals below do not reach the files.
    channel_print(channel, string_from_text(line), false, false, true);
}

} // namespace

// Prints the VRML head on channel 13 and then the Inventor head on channel 14. Each line runs as
// its own numbered statement through statement_runner, and the records' point lines follow the
// last line of each.
void text_write_heads() {
    converter_state& s = converter;
    const statement_runner run;
    run(162, [] { print_line(13, "#VRML V2.0 utf8 "); });
    // Two prints make one line: "# " is left unended, and the banner then ends it. s is captured
    // by reference, so the banner is read when the statement runs.
    run(163, [&] {
        channel_print(13, string_from_text("# "), false, false, false);
        channel_print(13, s.vrml_banner.str(), false, false, true);
    });
    // A lone space, which the filter's trimming leaves as an empty line.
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

    // The Inventor head keeps the same order of header, banner and blank line, then opens the
    // Separator and its Coordinate3 point list.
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
    // The records' vertex lines each end with a comma; this point follows them as the list's last
    // entry. The same holds on channel 14.
    run(210, [] { print_line(13, "0 0 0"); });
    run(211, [] { print_line(13, "]"); });
    run(212, [] { print_line(13, "}"); });
    // These are the face set's own fields, written after its coord node closes and before the
    // corner indices.
    run(214, [] { print_line(13, "solid FALSE"); });
    run(215, [] { print_line(13, "creaseAngle 0.5"); });
    run(216, [] { print_line(13, "coordIndex ["); });

    run(218, [] { print_line(14, "0 0 0"); });
    run(219, [] { print_line(14, "]"); });
    run(220, [] { print_line(14, "}"); });
    // Coordinate3 is closed just above, so the face set stands beside it inside the Separator
    // rather than within it.
    run(222, [] { print_line(14, "  IndexedFaceSet {"); });
    run(223, [] { print_line(14, "  coordIndex ["); });
}

// On channel 13 this closes the coordIndex list, the face set, the shape, the children list and
// the group. On channel 14 it closes the coordIndex list, the face set and the Separator.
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
