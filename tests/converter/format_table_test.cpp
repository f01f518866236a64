// The table of formats is the one place that names them: a format defined
// in a test file alone (extra_writer/points_writer.cpp, built into a plyconv
// of its own) is chosen through --formats, shown by --help and in the
// complaint about an unknown name, and its extension is dropped from an
// OUTBASE, with no other file changed; the man page and the completion,
// written by hand, name the formats of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "batch_runner.h"
#include "converter/output_writer.h"
#include "ply_fixture.h"
#include "temp_folder.h"

namespace {

std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A square and a triangle over five vertices.
std::string square_and_triangle() {
    return ply_file({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {3, 0, 1}}, {{0, 1, 2, 3}, {1, 4, 2}});
}

const std::string points_text = crlf({"POINTS", "0.0000 0.0000 0.0000,", "2.0000 0.0000 0.0000,",
                                      "2.0000 2.0000 0.0000,", "0.0000 2.0000 0.0000,", "3.0000 0.0000 1.0000,",
                                      "END POINTS", "FACES", "0, 1, 2, 3, -1,", "1, 4, 2, -1,", "END FACES"});

TEST(FormatTable, AFormatOfOneFileAndOneRowIsChosenThroughFormats) {
    const temp_folder folder;
    folder.write("m.ply", square_and_triangle());
    const batch_result plain = run_command(folder, {PLYCONV_PROGRAM, "--batch", "-v", "m.ply", "plain"});
    ASSERT_EQ(plain.status, 0) << plain.err;

    // Alone: its file and no other.
    const batch_result alone =
        run_command(folder, {PLYCONV_WITH_POINTS, "--batch", "--formats", "pts", "m.ply", "alone"});
    EXPECT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(alone.err, "");
    EXPECT_EQ(folder.read("alone.pts"), points_text);
    EXPECT_FALSE(folder.exists("alone.wrl") || folder.exists("alone.iv") || folder.exists("alone.stl"));

    // With the others: theirs byte for byte as plyconv writes them, the
    // rows the same (the echo names the formats written by default).
    const batch_result all = run_command(
        folder, {PLYCONV_WITH_POINTS, "--batch", "-v", "--formats", "stl,pts,iv,wrl", "m.ply", "all.pts"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(folder.read("all.pts"), points_text);
    for (const char* extension : {".wrl", ".iv", ".stl"})
        EXPECT_EQ(folder.read(std::string("all") + extension), folder.read(std::string("plain") + extension))
            << extension;
    std::string rows = plain.out;
    rows.replace(rows.find("? plain"), 7, "? all"); // the OUTBASE without its .pts
    rows.replace(rows.find("plain.wrl"), 5, "all");
    rows.replace(rows.find("plain.iv"), 5, "all");
    rows.replace(rows.find("plain.stl"), 5, "all");
    EXPECT_EQ(all.out, rows);

    // Not chosen, it is not written: the default stays the three formats.
    const batch_result usual = run_command(folder, {PLYCONV_WITH_POINTS, "--batch", "m.ply", "usual"});
    EXPECT_EQ(usual.status, 0) << usual.err;
    EXPECT_FALSE(folder.exists("usual.pts"));
    EXPECT_EQ(folder.read("usual.stl"), folder.read("plain.stl"));
}

TEST(FormatTable, HelpAndComplaintsNameEveryFormatOfTheTable) {
    const temp_folder folder;
    const batch_result help = run_command(folder, {PLYCONV_WITH_POINTS, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("any of\n                        wrl,iv,stl,stla,obj,x3d,ply,pts (default wrl,iv,stl);\n"),
              std::string::npos)
        << help.out;
    const batch_result unknown =
        run_command(folder, {PLYCONV_WITH_POINTS, "--batch", "--formats", "dxf", "m.ply", "out"});
    EXPECT_EQ(unknown.status, 64);
    EXPECT_EQ(unknown.err, "plyconv: --formats dxf: unknown format 'dxf'; the formats are wrl,iv,stl,stla,obj,x3d,ply,pts\n"
                           "Try 'plyconv --help'.\n");
}

// The words of the man page's paragraph on --formats set in bold (.B and
// .BR lines; not the example and the file names), and the words the
// completion offers after --formats.
std::set<std::string> man_page_format_words() {
    std::istringstream page(read_file(PLYCONV_SOURCE_DIR "/doc/plyconv.1"));
    std::set<std::string> words;
    bool inside = false;
    for (std::string line; std::getline(page, line);) {
        if (line.rfind(".BI \\-\\-formats", 0) == 0) {
            inside = true;
            continue;
        }
        if (!inside) continue;
        if (line == ".TP" || line == ".PP") break;
        if (line.rfind(".BR ", 0) == 0 || line.rfind(".B ", 0) == 0) {
            std::istringstream items(line.substr(line.find(' ') + 1));
            std::string word;
            items >> word;
            if (word.find('"') == std::string::npos && word.find('.') == std::string::npos) words.insert(word);
        }
    }
    return words;
}

std::set<std::string> completion_format_words() {
    const std::string script = read_file(PLYCONV_SOURCE_DIR "/doc/plyconv.bash-completion");
    const size_t at = script.find("formats) COMPREPLY=($(compgen -W '");
    if (at == std::string::npos) return {};
    const size_t start = script.find('\'', at) + 1;
    std::istringstream list(script.substr(start, script.find('\'', start) - start));
    std::set<std::string> words;
    for (std::string word; list >> word;) words.insert(word);
    return words;
}

TEST(FormatTable, ManPageAndCompletionNameTheFormatsOfTheTable) {
    std::set<std::string> names;
    for (const output_writer* writer : output_writers()) names.insert(writer->name);
    // Each format, and the default list as one word.
    std::set<std::string> expected = names;
    expected.insert(output_writers_default_names());
    EXPECT_EQ(man_page_format_words(), expected);
    EXPECT_EQ(completion_format_words(), expected);
}

} // namespace
