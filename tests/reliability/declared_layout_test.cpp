// Bodies laid out as their headers declare: the same mesh written in many
// random layouts (coordinates of every type that holds them, properties
// before and after the ones read, lists of every count and item type, other
// elements before, between and after the vertices and faces, faces before
// vertices) converts to exactly the files of the classic layout, and the
// same whether records are taken in memory or statement by statement, with
// events arriving in the middle of them; so do layouts with colours and
// normals of every type among those properties, whose lists are passes of
// their own over the records.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "batch_runner.h"
#include "fuzz_session.h"
#include "ply_fixture.h"
#include "runtime/errors/run_state.h"

namespace {

struct mesh {
    std::vector<vertex3> vertices;
    std::vector<face_corners> faces;
    bool whole_numbers = false; // every coordinate a whole number from 0 to 100
};

mesh random_mesh(std::mt19937& random) {
    mesh m;
    m.whole_numbers = random() % 2 == 0;
    const int vertices = 3 + static_cast<int>(random() % 98);
    std::uniform_real_distribution<float> any(-5000.0f, 5000.0f);
    for (int v = 0; v < vertices; ++v) {
        vertex3 p;
        for (float& c : p) c = m.whole_numbers ? static_cast<float>(random() % 101) : any(random);
        m.vertices.push_back(p);
    }
    const int faces = 1 + static_cast<int>(random() % 60);
    for (int f = 0; f < faces; ++f) {
        face_corners corners(random() % 4 == 0 ? random() % 8 : 3);
        for (int32_t& k : corners) k = static_cast<int32_t>(random() % vertices);
        m.faces.push_back(corners);
    }
    return m;
}

struct type_info {
    const char* name;
    int size;
    bool whole;
};

const type_info types[] = {{"char", 1, true},   {"uchar", 1, true},  {"short", 2, true},   {"ushort", 2, true},
                           {"int", 4, true},    {"uint", 4, true},   {"float", 4, false},  {"double", 8, false},
                           {"int8", 1, true},   {"uint8", 1, true},  {"int16", 2, true},   {"uint16", 2, true},
                           {"int32", 4, true},  {"uint32", 4, true}, {"float32", 4, false}, {"float64", 8, false}};

// The little-endian bytes of a value in a type (whole-number types take the
// value as it is: the tests only give them values they hold).
std::string encode(const type_info& type, double value) {
    std::string out(static_cast<size_t>(type.size), '\0');
    if (!type.whole && type.size == 4) {
        const float f = static_cast<float>(value);
        std::memcpy(out.data(), &f, 4);
    } else if (!type.whole) {
        std::memcpy(out.data(), &value, 8);
    } else {
        const int64_t whole = static_cast<int64_t>(value);
        for (int i = 0; i < type.size; ++i) out[i] = static_cast<char>((static_cast<uint64_t>(whole) >> (8 * i)) & 0xff);
    }
    return out;
}

const type_info& pick(std::mt19937& random, bool whole_only) {
    for (;;) {
        const type_info& type = types[random() % std::size(types)];
        if (!whole_only || type.whole) return type;
    }
}

// A property the converter does not read: a scalar, or a list of its own.
struct extra {
    std::string line;
    std::string (*bytes)(std::mt19937&, const type_info&, const type_info&);
    const type_info* type;
    const type_info* item;
};

std::string scalar_bytes(std::mt19937& random, const type_info& type, const type_info&) {
    return encode(type, static_cast<double>(random() % 100));
}

std::string list_bytes(std::mt19937& random, const type_info& count, const type_info& item) {
    const int n = static_cast<int>(random() % 5);
    std::string out = encode(count, n);
    for (int i = 0; i < n; ++i) out += encode(item, static_cast<double>(random() % 100));
    return out;
}

std::vector<extra> random_extras(std::mt19937& random, const std::string& prefix, bool lists) {
    std::vector<extra> extras;
    const int n = static_cast<int>(random() % 3);
    for (int i = 0; i < n; ++i) {
        const std::string name = prefix + std::to_string(i);
        if (lists && random() % 2 == 0) {
            const type_info& count = pick(random, true);
            const type_info& item = pick(random, false);
            extras.push_back({"property list " + std::string(count.name) + " " + item.name + " " + name, list_bytes,
                              &count, &item});
        } else {
            const type_info& type = pick(random, false);
            extras.push_back({"property " + std::string(type.name) + " " + name, scalar_bytes, &type, &type});
        }
    }
    return extras;
}

// A colour or normal value of any kind: in range or not, not a number, an
// infinity, too wide for ten places.
std::string list_value_bytes(std::mt19937& random, const type_info& type, const type_info&) {
    if (type.whole) {
        std::string out(static_cast<size_t>(type.size), '\0');
        for (char& c : out) c = static_cast<char>(random() & 0xff);
        return out;
    }
    const double values[] = {-1.0,  0.0,   0.25,     0.5, 1.0,      2.0,      1e12, -3e15,
                             1e300, -5e38, 0.123456, NAN, INFINITY, -INFINITY};
    const double value = random() % 3 == 0 ? values[random() % std::size(values)]
                                           : std::uniform_real_distribution<double>(-1.5, 1.5)(random);
    return encode(type, value);
}

// The three properties of a colour (red, green, blue, and alpha at times)
// or of a normal, each of some type (often all of one), in some order.
std::vector<extra> list_properties(std::mt19937& random, bool colour) {
    static const char* const colours[] = {"red", "green", "blue", "alpha"};
    static const char* const normals[] = {"nx", "ny", "nz"};
    const int count = colour ? (random() % 3 == 0 ? 4 : 3) : 3;
    const type_info* shared = &pick(random, false);
    std::vector<extra> properties;
    for (int k = 0; k < count; ++k) {
        const type_info& type = random() % 4 == 0 ? pick(random, false) : *shared;
        const std::string name = colour ? colours[k] : normals[k];
        properties.push_back({"property " + std::string(type.name) + " " + name, list_value_bytes, &type, &type});
    }
    if (random() % 3 == 0) std::shuffle(properties.begin(), properties.end(), random);
    return properties;
}

// An element of neither kind with a few records, declared and written.
void other_element(std::mt19937& random, const std::string& name, std::vector<std::string>* header, std::string* body) {
    const std::vector<extra> properties = random_extras(random, name + "_p", true);
    const int records = static_cast<int>(random() % 4);
    header->push_back("element " + name + " " + std::to_string(records));
    for (const extra& e : properties) header->push_back(e.line);
    for (int r = 0; r < records; ++r)
        for (const extra& e : properties) *body += e.bytes(random, *e.type, *e.item);
}

std::string declared_file(const mesh& m, std::mt19937& random, bool lists = false) {
    std::vector<std::string> header = {"ply", "format binary_little_endian 1.0"};
    if (random() % 2 == 0) header.push_back("comment written in a random layout");
    std::string body;

    // The vertex element: x, y, z in some order among other properties.
    const type_info* coordinate[3];
    // Whole numbers from 0 to 100 fit every type; others only the floats.
    for (auto& c : coordinate) {
        c = &pick(random, false);
        while (!m.whole_numbers && c->whole) c = &pick(random, false);
    }
    struct slot {
        int coordinate; // 0-2, or -1 for an extra
        extra e;
    };
    std::vector<slot> vertex_slots;
    for (int k = 0; k < 3; ++k) vertex_slots.push_back({k, {}});
    for (const extra& e : random_extras(random, "v", false)) vertex_slots.push_back({-1, e});
    if (lists && random() % 3 != 0)
        for (const extra& e : list_properties(random, true)) vertex_slots.push_back({-1, e});
    if (lists && random() % 2 == 0)
        for (const extra& e : list_properties(random, false)) vertex_slots.push_back({-1, e});
    std::shuffle(vertex_slots.begin(), vertex_slots.end(), random);
    std::vector<std::string> vertex_header = {"element vertex " + std::to_string(m.vertices.size())};
    static const char* const names[3] = {"x", "y", "z"};
    for (const slot& s : vertex_slots)
        vertex_header.push_back(s.coordinate >= 0 ? "property " + std::string(coordinate[s.coordinate]->name) + " " +
                                                        names[s.coordinate]
                                                  : s.e.line);
    std::string vertex_body;
    for (const vertex3& v : m.vertices)
        for (const slot& s : vertex_slots)
            vertex_body += s.coordinate >= 0 ? encode(*coordinate[s.coordinate], v[s.coordinate])
                                             : s.e.bytes(random, *s.e.type, *s.e.item);

    // The face element: the index list among other properties.
    const type_info& count = pick(random, true);
    const type_info& item = pick(random, true);
    std::vector<extra> before = random_extras(random, "fb", true), after = random_extras(random, "fa", true);
    if (lists && random() % 2 == 0)
        for (const extra& e : list_properties(random, true)) (random() % 2 == 0 ? before : after).push_back(e);
    std::vector<std::string> face_header = {"element face " + std::to_string(m.faces.size())};
    for (const extra& e : before) face_header.push_back(e.line);
    face_header.push_back("property list " + std::string(count.name) + " " + item.name + " " +
                          (random() % 2 == 0 ? "vertex_indices" : "vertex_index"));
    for (const extra& e : after) face_header.push_back(e.line);
    std::string face_body;
    for (const face_corners& f : m.faces) {
        for (const extra& e : before) face_body += e.bytes(random, *e.type, *e.item);
        face_body += encode(count, static_cast<double>(f.size()));
        for (int32_t k : f) face_body += encode(item, k);
        for (const extra& e : after) face_body += e.bytes(random, *e.type, *e.item);
    }

    if (random() % 3 == 0) other_element(random, "material", &header, &body);
    const bool faces_first = random() % 5 == 0;
    for (int part = 0; part < 2; ++part) {
        const bool vertices_now = (part == 0) != faces_first;
        for (const std::string& line : vertices_now ? vertex_header : face_header) header.push_back(line);
        body += vertices_now ? vertex_body : face_body;
        if (part == 0 && random() % 3 == 0) other_element(random, "edge", &header, &body);
    }
    if (random() % 3 == 0) other_element(random, "camera", &header, &body);
    header.push_back("end_header");
    return ply_lines(header) + body;
}

TEST(DeclaredLayout, ConvertsToTheFilesOfTheClassicLayout) {
    std::mt19937 random(1216);
    for (int i = 0; i < 40; ++i) {
        const mesh m = random_mesh(random);
        const std::string declared = declared_file(m, random);
        temp_folder folder;
        folder.write("classic.ply", ply_file(m.vertices, m.faces));
        folder.write("declared.ply", declared);
        const batch_result classic = run_batch(folder, "classic.ply", "c");
        const batch_result run = run_batch(folder, "declared.ply", "d");
        ASSERT_EQ(classic.status, 0) << classic.out;
        ASSERT_EQ(run.status, 0) << "mesh " << i << "\n" << run.out << run.err << declared.substr(0, 600);
        for (const char* ext : {".wrl", ".iv", ".stl"})
            ASSERT_EQ(folder.read(std::string("d") + ext), folder.read(std::string("c") + ext)) << "mesh " << i << ext;
    }
}

std::string compare(const std::string& bytes) {
    return fuzz_session_compare_at_once(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(DeclaredLayout, ConvertsAlikeInMemoryAndStatementByStatement) {
    std::mt19937 random(2026);
    for (int i = 0; i < 100; ++i) {
        const mesh m = random_mesh(random);
        ASSERT_EQ(compare(declared_file(m, random)), "") << "mesh " << i;
    }
}

TEST(DeclaredLayout, ListsOfColoursAndNormalsConvertAlikeInMemoryAndStatementByStatement) {
    std::mt19937 random(2025);
    for (int i = 0; i < 100; ++i) {
        const mesh m = random_mesh(random);
        ASSERT_EQ(compare(declared_file(m, random, true)), "") << "mesh " << i;
    }
}

TEST(DeclaredLayout, CoordinatesTooWideForTheirFieldConvertAlike) {
    // Values past ten places print as the plain number; each run must also
    // give back every string it made (the session counts them).
    const double wide[] = {1e12, -3.5e15, 12345678901.25, 5.0, -0.0, 1e-9};
    for (const char* type : {"float", "double"}) {
        const type_info& t = std::string(type) == "float" ? types[6] : types[7];
        std::string body;
        for (int v = 0; v < 6; ++v)
            for (int k = 0; k < 3; ++k) body += encode(t, wide[(v + k) % 6]);
        const face_corners faces[] = {{0, 1, 2}, {3, 4, 5, 0}};
        for (const face_corners& f : faces) {
            body += encode(types[1], static_cast<double>(f.size()));
            for (int32_t k : f) body += encode(types[4], k);
        }
        const std::vector<std::string> header = {"ply", "format binary_little_endian 1.0", "element vertex 6",
                                                 std::string("property ") + type + " x",
                                                 std::string("property ") + type + " y",
                                                 std::string("property ") + type + " z", "element face 2",
                                                 "property list uchar int vertex_indices", "end_header"};
        EXPECT_EQ(compare(ply_lines(header) + body), "") << type;
    }
}

TEST(DeclaredLayout, EventsInTheMiddleOfRecordsInMemoryChangeNothing) {
    // Another thread raises the event flag again and again while records are
    // taken in memory: each statement end that sees it hands the file layer
    // what was done so far, looks at the event and goes on.
    std::mt19937 random(99);
    std::atomic<bool> done{false};
    std::thread events([&] {
        while (!done.load()) {
            run_state.event_pending.store(1, std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    });
    for (int i = 0; i < 50; ++i) {
        mesh m = random_mesh(random);
        // Large enough that events fall inside runs of records.
        for (int copy = 0; copy < 40; ++copy)
            for (size_t f = 0; f < 20; ++f) m.faces.push_back(m.faces[f % m.faces.size()]);
        // The last of them with colours and normals, whose passes events
        // fall in too.
        EXPECT_EQ(compare(declared_file(m, random, i >= 30)), "") << "mesh " << i;
    }
    done = true;
    events.join();
}

} // namespace
