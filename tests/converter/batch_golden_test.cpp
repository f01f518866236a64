// The worked examples, converted from a shell and compared byte for byte.
#include <gtest/gtest.h>

#include "batch_runner.h"
#include "expected_output.h"
#include "ply_fixture.h"

namespace {

// Bytes written as hexadecimal pairs; spaces are ignored.
std::string hex_bytes(const std::string& hex) {
    // Digits are gathered two at a time and each pair is read in base 16 as one byte, so "0100 00"
    // gives the bytes 01, 00, 00; a last odd digit is dropped.
    std::string bytes;
    std::string pair;
    for (char c : hex) {
        if (c == ' ') continue;
        pair += c;
        if (pair.size() == 2) {
            bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
            pair.clear();
        }
    }
    return bytes;
}

const std::vector<vertex3> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

TEST(BatchGolden, TenLineHeaderEndsAtByte191) {
    // 180 text bytes and 10 line feeds: the vertex records start at byte 191.
    EXPECT_EQ(ply_header("3", "1").size(), 190u);
}

TEST(BatchGolden, TriangleGivesTheWorkedVrmlInventorAndStlFiles) {
    temp_folder folder;
    folder.write("tri.ply", ply_file(triangle, {{0, 1, 2}}));

    const batch_result run = run_batch(folder, "tri.ply", "out");

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, rows_text(dialogue_rows("tri.ply", "out"), {}));

    const std::vector<std::string> points = {"0.0000 0.0000 0.0000,", "1.0000 0.0000 0.0000,", "0.0000 1.0000 0.0000,"};
    const std::vector<std::string> faces = {"0, 1, 2, -1,"};
    EXPECT_EQ(folder.read("out.wrl"), expected_wrl(points, faces));
    EXPECT_EQ(folder.read("out.iv"), expected_iv(points, faces));

    // A 4-byte count, twelve 4-byte floats and a 2-byte attribute make 54 bytes; after the 80-byte
    // banner that is the 134 checked below.
    const std::string facet = hex_bytes("01000000"                            // one facet
                                        "00000000 00000000 0000803F"          // normal (0, 0, 1)
                                        "00000000 00000000 00000000"          // corner 1
                                        "0000803F 00000000 00000000"          // corner 2
                                        "00000000 0000803F 00000000"          // corner 3
                                        "0000");                              // attribute
    const std::string stl = folder.read("out.stl");
    EXPECT_EQ(stl.size(), 134u);
    // The whole file is the banner followed by exactly these bytes.
    EXPECT_EQ(stl, stl_banner() + facet);

    // No temporary file is left behind.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"out.iv", "out.stl", "out.wrl", "tri.ply"}));
}

TEST(BatchGolden, BannersHoldTheContactAddressAndFillEightyBytes) {
    const std::string banner = stl_banner();
    // The banner fills exactly 80 bytes, the fixed size of a binary STL header.
    ASSERT_EQ(banner.size(), 80u);
    EXPECT_EQ(banner.rfind("Convert .ply > .stl (Stereolithography) by Halvor Penka ", 0), 0u);
    temp_folder folder;
    folder.write("tri.ply", ply_file(triangle, {{0, 1, 2}}));
    ASSERT_EQ(run_batch(folder, "tri.ply", "out").status, 0);
    // The written STL starts with the same 80 bytes.
    EXPECT_EQ(folder.read("out.stl").substr(0, 80), banner);
}

} // namespace
