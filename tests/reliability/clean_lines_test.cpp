// The writers that print their lines clean (lines_clean: OBJ and X3D) have
// no line filter on their channels, so their files must already be what the
// filter would make of them: over the real fixtures and random meshes with
// colours of vertices or faces, normals, polygons of 0 to 9 corners, odd
// float values and point clouds, copy_clean_text leaves every byte of the
// .obj and .x3d files as it is, and the VRML text (still filtered) is the
// same with the clean writers chosen or not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "batch_runner.h"
#include "converter/copy_cleaning.h"
#include "temp_folder.h"

namespace {

template <class T>
void append(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// What the text filter makes of a whole file.
std::string cleaned(const std::string& text) {
    std::string out(2 * text.size() + 64, '\0');
    int32_t taken = 0;
    const int32_t length = copy_clean_text(reinterpret_cast<const uint8_t*>(text.data()),
                                           static_cast<int32_t>(text.size()), true,
                                           reinterpret_cast<uint8_t*>(out.data()), &taken);
    out.resize(static_cast<size_t>(length));
    return out;
}

// The first byte where two texts part, or -1.
long parting(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(n);
}

enum mesh_lists { lists_none, lists_vertex_colours, lists_float_colours, lists_face_colours };

// A random mesh: float coordinates drawn among ordinary, tiny, whole and
// negative zero values, normals and float colours among tiny, huge,
// infinite and NaN ones too; the chosen colours; faces of 0 to 9 corners
// (none: a point cloud).
std::string random_mesh(std::mt19937& random, mesh_lists lists, bool normals, int faces) {
    const int vertices = 1 + static_cast<int>(random() % 60);
    std::string ply = "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(vertices) +
                      "\nproperty float x\nproperty float y\nproperty float z\n";
    if (normals) ply += "property float nx\nproperty float ny\nproperty float nz\n";
    if (lists == lists_vertex_colours) ply += "property uchar red\nproperty uchar green\nproperty uchar blue\n";
    if (lists == lists_float_colours) ply += "property float red\nproperty float green\nproperty float blue\n";
    if (faces > 0) {
        ply += "element face " + std::to_string(faces) + "\nproperty list uchar int vertex_indices\n";
        if (lists == lists_face_colours) ply += "property uchar red\nproperty uchar green\nproperty uchar blue\n";
    }
    ply += "end_header\n";
    std::uniform_real_distribution<float> plain(-1000.0f, 1000.0f);
    const auto value = [&]() -> float {
        switch (random() % 12) {
        case 0: return 0.0f;
        case 1: return -0.0f;
        case 2: return std::numeric_limits<float>::denorm_min() * static_cast<float>(random() % 100);
        case 3: return 3.0e38f * (random() % 2 ? 1.0f : -1.0f);
        case 4: return random() % 2 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        case 5: return std::numeric_limits<float>::quiet_NaN();
        case 6: return static_cast<float>(static_cast<int>(random() % 2001) - 1000);
        default: return plain(random);
        }
    };
    // Coordinates the VRML text can print (it refuses the others).
    const auto coordinate = [&]() -> float {
        switch (random() % 6) {
        case 0: return random() % 2 ? 0.0f : -0.0f;
        case 1: return std::numeric_limits<float>::denorm_min() * static_cast<float>(random() % 100);
        case 2: return static_cast<float>(static_cast<int>(random() % 2001) - 1000);
        default: return plain(random);
        }
    };
    for (int v = 0; v < vertices; ++v) {
        for (int k = 0; k < 3; ++k) append(ply, coordinate());
        if (normals)
            for (int k = 0; k < 3; ++k) append(ply, value());
        if (lists == lists_vertex_colours)
            for (int k = 0; k < 3; ++k) append(ply, static_cast<uint8_t>(random()));
        if (lists == lists_float_colours)
            for (int k = 0; k < 3; ++k) append(ply, value());
    }
    for (int f = 0; f < faces; ++f) {
        const int corners = static_cast<int>(random() % 10);
        append(ply, static_cast<uint8_t>(corners));
        for (int k = 0; k < corners; ++k) append(ply, static_cast<int32_t>(random() % vertices));
        if (lists == lists_face_colours)
            for (int k = 0; k < 3; ++k) append(ply, static_cast<uint8_t>(random()));
    }
    return ply;
}

// Converts input in folder to obj, x3d and wrl, and checks that the
// filter would change no byte of the .obj and .x3d files; and that the
// .wrl is the one written with the default formats.
void expect_clean_outputs(const temp_folder& folder, const std::string& input, const std::string& what) {
    const batch_result run =
        run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", "--formats", "wrl,obj,x3d", input, "out"});
    ASSERT_EQ(run.status, 0) << what << ": " << run.err;
    for (const char* name : {"out.obj", "out.x3d"}) {
        const std::string text = folder.read(name);
        ASSERT_FALSE(text.empty()) << what << ", " << name;
        const std::string clean = cleaned(text);
        EXPECT_EQ(parting(text, clean), -1) << what << ", " << name << " parts from its cleaning at byte "
                                            << parting(text, clean);
    }
    const std::string wrl = folder.read("out.wrl");
    const batch_result alone = run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", input, "alone"});
    ASSERT_EQ(alone.status, 0) << what << ": " << alone.err;
    EXPECT_EQ(folder.read("alone.wrl"), wrl) << what;
}

TEST(CleanLines, RealFilesConvertToTextsTheFilterLeavesAlone) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PLYCONV_REAL_FILES)) {
        if (entry.path().extension() != ".ply") continue;
        const temp_folder folder;
        expect_clean_outputs(folder, entry.path().string(), entry.path().filename().string());
        ++files;
    }
    EXPECT_GE(files, 5);
}

TEST(CleanLines, RandomMeshesConvertToTextsTheFilterLeavesAlone) {
    std::mt19937 random(20261218);
    const struct {
        mesh_lists lists;
        bool normals;
        int faces;
    } cases[] = {{lists_none, false, 40},          {lists_vertex_colours, true, 40}, {lists_float_colours, false, 25},
                 {lists_face_colours, true, 40},   {lists_none, true, 0},            {lists_vertex_colours, false, 0},
                 {lists_float_colours, true, 0}};
    for (const auto& c : cases)
        for (int i = 0; i < 6; ++i) {
            const temp_folder folder;
            folder.write("in.ply", random_mesh(random, c.lists, c.normals, c.faces));
            expect_clean_outputs(folder, "in.ply",
                                 "lists " + std::to_string(c.lists) + (c.normals ? ", normals" : "") + ", faces " +
                                     std::to_string(c.faces) + ", mesh " + std::to_string(i));
        }
}

} // namespace
