// Records and lines taken at once leave exactly what the statements leave
// one by one: every file, the screen, the variables and the error reports,
// over random meshes of every kind the soak draws and over meshes large
// enough to cross the file layer's blocks and buffers many times, with and
// without lists of colours and normals.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "converter/converter.h"
#include "converter/converter_state.h"
#include "converter/output_writer.h"
#include "fuzz_session.h"
#include "soak_mesh.h"

namespace {

std::string compare(const std::string& bytes) {
    return fuzz_session_compare_at_once(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

template <class T>
void append(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A wavy grid of (side + 1)^2 vertices and 2 side^2 faces; every face_every-th
// face gets a corner count other than 3 (0 to 6 corners), with indices beyond
// the vertices and negative ones among them when bad_indices (the first of
// which ends the conversion). With lists, every vertex has float normals
// after its coordinates, and uchar colours (grid_vertex_colours) or every
// face float colours after its indices (grid_face_colours).
enum grid_lists { grid_no_lists, grid_vertex_colours, grid_face_colours };
std::string grid_mesh(int side, int face_every, uint32_t seed, bool bad_indices = false,
                      grid_lists lists = grid_no_lists) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> jitter(-0.5f, 0.5f);
    const int row = side + 1;
    const int vertices = row * row;
    const int faces = 2 * side * side;
    std::string ply = "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(vertices) +
                      "\nproperty float x\nproperty float y\nproperty float z\n" +
                      (lists != grid_no_lists ? "property float nx\nproperty float ny\nproperty float nz\n" : "") +
                      (lists == grid_vertex_colours
                           ? "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n"
                           : "") +
                      "element face " + std::to_string(faces) + "\nproperty list uchar int vertex_indices\n" +
                      (lists == grid_face_colours ? "property float red\nproperty float green\nproperty float blue\n"
                                                  : "") +
                      "end_header\n";
    for (int v = 0; v < vertices; ++v) {
        append(ply, static_cast<float>(v % row) * 10.0f + jitter(random));
        append(ply, static_cast<float>(v / row) * -7.5f + jitter(random));
        append(ply, jitter(random) * 1000.0f);
        if (lists != grid_no_lists)
            for (int k = 0; k < 3; ++k) append(ply, jitter(random) * 2.0f);
        if (lists == grid_vertex_colours)
            for (int k = 0; k < 4; ++k) append(ply, static_cast<uint8_t>(random()));
    }
    // The faces' colours follow each face's indices.
    const auto face_colour = [&] {
        if (lists == grid_face_colours)
            for (int k = 0; k < 3; ++k) append(ply, jitter(random) * 3.0f);
    };
    for (int f = 0; f < faces; ++f) {
        const int cell = f / 2, x = cell % side, y = cell / side;
        const int32_t a = y * row + x, b = a + 1, c = a + row, d = c + 1;
        if (face_every > 0 && f % face_every == 0) {
            const int corners = static_cast<int>(random() % 7);
            append(ply, static_cast<uint8_t>(corners));
            for (int k = 0; k < corners; ++k)
                append(ply, static_cast<int32_t>(!bad_indices ? static_cast<int32_t>(random() % vertices)
                                                 : random() % 3 == 0 ? -static_cast<int32_t>(random() % 5)
                                                                     : static_cast<int32_t>(random() % (vertices + 9))));
            face_colour();
            continue;
        }
        append(ply, static_cast<uint8_t>(3));
        if (f % 2 == 0) {
            append(ply, a), append(ply, b), append(ply, d);
        } else {
            append(ply, a), append(ply, d), append(ply, c);
        }
        face_colour();
    }
    return ply;
}

TEST(AtOnce, RandomMeshesConvertAlike) {
    std::mt19937 random(20261216);
    for (int i = 0; i < 300; ++i) {
        const soak_mesh mesh = soak_random_mesh(random);
        ASSERT_EQ(compare(mesh.bytes), "") << "mesh " << i;
    }
}

TEST(AtOnce, LargeMeshesConvertAlike) {
    const struct {
        int side, face_every;
        bool bad_indices;
    } cases[] = {{120, 0, false}, {90, 37, false}, {60, 5, false}, {60, 300, true}};
    for (const auto& c : cases) {
        const std::string ply = grid_mesh(c.side, c.face_every, static_cast<uint32_t>(c.side), c.bad_indices);
        EXPECT_EQ(compare(ply), "") << "side " << c.side << " every " << c.face_every;
        // Cut inside the faces: the rest reads as zeros.
        EXPECT_EQ(compare(ply.substr(0, ply.size() - ply.size() / 7)), "") << "cut, side " << c.side;
    }
}

TEST(AtOnce, LargeMeshesWithColoursAndNormalsConvertAlike) {
    // The colours of the vertices or of the faces, and the normals, each a
    // pass over records that cross the blocks of the file and the texts'
    // buffers many times.
    const struct {
        int side, face_every;
        grid_lists lists;
    } cases[] = {{120, 0, grid_vertex_colours}, {60, 5, grid_face_colours}};
    for (const auto& c : cases) {
        const std::string ply = grid_mesh(c.side, c.face_every, static_cast<uint32_t>(c.side) + 1, false, c.lists);
        EXPECT_EQ(compare(ply), "") << "side " << c.side << " every " << c.face_every;
        EXPECT_EQ(compare(ply.substr(0, ply.size() - ply.size() / 7)), "") << "cut, side " << c.side;
    }
}

// Fewer writers take the same records: with any choice of formats, records
// in memory leave what the statements leave, and the session's checks (the
// chosen files and no other, the STL's length and count) hold.
TEST(AtOnce, EveryChoiceOfFormatsConvertsAlike) {
    std::string complaint;
    for (const char* formats : {"wrl", "iv", "stl", "wrl,iv", "wrl,stl", "iv,stl", "stla", "wrl,iv,stla", "obj", "wrl,iv,stl,obj", "x3d,iv", "ply", "wrl,iv,stl,ply", "obj,ply"}) {
        ASSERT_TRUE(output_writers_choose(formats, &complaint)) << complaint;
        std::mt19937 random(99);
        for (int i = 0; i < 40; ++i) {
            const soak_mesh mesh = soak_random_mesh(random);
            EXPECT_EQ(compare(mesh.bytes), "") << formats << ", mesh " << i;
        }
        EXPECT_EQ(compare(grid_mesh(90, 37, 5)), "") << formats;
        EXPECT_EQ(compare(grid_mesh(60, 300, 6, true)), "") << formats;
        // The lists go to the text writers chosen, and none without one.
        EXPECT_EQ(compare(grid_mesh(40, 7, 7, false, grid_vertex_colours)), "") << formats;
        EXPECT_EQ(compare(grid_mesh(40, 7, 8, false, grid_face_colours)), "") << formats;
    }
    ASSERT_TRUE(output_writers_choose(output_writers_default_names(), &complaint)) << complaint;
}

// Every format at once: the lines the OBJ and X3D writers make of their own
// go with the VRML and Inventor lines into the rooms held, in the same runs
// (the corners of a face, each writer's own line made once), and the PLY
// writer's records beside them; the files are those the statements write
// one by one, over meshes that cross the blocks and buffers many times,
// with polygons, bad indices, lists of colours and normals, and cut.
TEST(AtOnce, AllFormatsTogetherConvertAlike) {
    std::string complaint;
    const struct {
        int side, face_every;
        bool bad_indices;
        grid_lists lists;
    } cases[] = {{120, 0, false, grid_no_lists},
                 {90, 5, false, grid_no_lists},
                 {60, 300, true, grid_no_lists},
                 {80, 7, false, grid_vertex_colours},
                 {60, 5, false, grid_face_colours}};
    for (const char* formats : {"wrl,iv,stl,obj,x3d,ply", "wrl,iv,stla,obj,x3d", "obj,x3d", "iv,x3d,ply"}) {
        ASSERT_TRUE(output_writers_choose(formats, &complaint)) << complaint;
        for (const auto& c : cases) {
            const std::string ply =
                grid_mesh(c.side, c.face_every, static_cast<uint32_t>(c.side) + 2, c.bad_indices, c.lists);
            EXPECT_EQ(compare(ply), "") << formats << ", side " << c.side << " every " << c.face_every;
            EXPECT_EQ(compare(ply.substr(0, ply.size() - ply.size() / 7)), "") << formats << ", cut, side " << c.side;
        }
    }
    ASSERT_TRUE(output_writers_choose(output_writers_default_names(), &complaint)) << complaint;
}

// A point cloud of (side + 1)^2 wavy points with uchar colours, with a face
// element of no records or without one.
std::string point_cloud(int side, bool face_element, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> jitter(-0.5f, 0.5f);
    const int points = (side + 1) * (side + 1);
    std::string ply = "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(points) +
                      "\nproperty float x\nproperty float y\nproperty float z\n"
                      "property uchar red\nproperty uchar green\nproperty uchar blue\n" +
                      (face_element ? "element face 0\nproperty list uchar int vertex_indices\n" : "") +
                      "end_header\n";
    for (int v = 0; v < points; ++v) {
        append(ply, static_cast<float>(v % (side + 1)) * 3.0f + jitter(random));
        append(ply, static_cast<float>(v / (side + 1)) * -2.5f + jitter(random));
        append(ply, jitter(random) * 100.0f);
        for (int k = 0; k < 3; ++k) append(ply, static_cast<uint8_t>(random()));
    }
    return ply;
}

// Point clouds, taken as batch mode takes them: their points and colours in
// memory leave what the statements leave, with the STL file left out (the
// session checks that no STL file is made of one); with the STL format alone
// the file is refused alike.
TEST(AtOnce, PointCloudsConvertAlike) {
    converter_take_point_clouds(true);
    std::string complaint;
    for (const char* formats : {"wrl,iv,stl", "wrl", "iv,stl", "stl", "wrl,stla", "iv,obj", "x3d", "ply", "wrl,ply"}) {
        ASSERT_TRUE(output_writers_choose(formats, &complaint)) << complaint;
        for (const bool face_element : {false, true}) {
            EXPECT_EQ(compare(point_cloud(120, face_element, 3)), "") << formats << " " << face_element;
            EXPECT_EQ(converter.outcome, std::string(formats) == "stl" ? converter_cannot_process : converter_converted)
                << formats;
            EXPECT_TRUE(converter.point_cloud) << formats;
            const std::string ply = point_cloud(40, face_element, 4);
            EXPECT_EQ(compare(ply.substr(0, ply.size() - ply.size() / 5)), "") << "cut, " << formats;
        }
    }
    ASSERT_TRUE(output_writers_choose(output_writers_default_names(), &complaint)) << complaint;
    converter_take_point_clouds(false);
}

// Where point clouds are not taken (the window and the terminal), a file
// without faces cannot be processed, as ever, and nothing is written.
TEST(AtOnce, PointCloudsAreRefusedWhereNotTaken) {
    converter_take_point_clouds(false);
    const std::string ply = point_cloud(3, true, 5);
    EXPECT_EQ(fuzz_session_convert(reinterpret_cast<const uint8_t*>(ply.data()), ply.size()), "");
    EXPECT_EQ(converter.outcome, converter_cannot_process);
    EXPECT_FALSE(converter.point_cloud);
}

// The record phases alone, compared after each phase: what the phases after
// them do cannot hide a difference in what they leave.
std::string compare_records(const std::string& body, int64_t vertex_count, int64_t face_count) {
    return fuzz_session_compare_records(reinterpret_cast<const uint8_t*>(body.data()), body.size(), vertex_count,
                                        face_count);
}

TEST(AtOnce, RecordPhasesLeaveTheSameVariables) {
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        const soak_mesh mesh = soak_random_mesh(random);
        const std::string body = mesh.bytes.substr(static_cast<size_t>(mesh.header_bytes));
        ASSERT_EQ(compare_records(body, mesh.vertex_count, mesh.face_count), "") << "mesh " << i;
    }
    const struct {
        int side, face_every;
    } cases[] = {{100, 0}, {70, 3}};
    for (const auto& c : cases) {
        const std::string ply = grid_mesh(c.side, c.face_every, 3);
        const std::string body = ply.substr(ply.find("end_header\n") + 11);
        const int row = c.side + 1;
        EXPECT_EQ(compare_records(body, static_cast<int64_t>(row * row), 2 * c.side * c.side), "") << c.side;
    }
}

} // namespace
