// The declared layout: header lines into elements and properties, the
// fields the converter reads found by name, and values decoded from their
// little-endian bytes whatever the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ply/ply_layout.h"

namespace {

// Runs the start, take-line and finish calls in order, numbering the header lines from 3 upward.
// The finish step is what fills in the classic layout for elements declared without properties.
ply_layout layout_of(const std::vector<std::string>& lines) {
    ply_layout layout;
    ply_layout_start(&layout);
    int64_t number = 3;
    for (const std::string& line : lines) ply_layout_take_line(&layout, line, number++);
    ply_layout_finish(&layout);
    return layout;
}

TEST(PlyLayout, VertexFieldsAreFoundByNameWithTheirOffsetsAndTypes) {
    // The vertex element holds a list property; the fault text says this makes vertex records of
    // different sizes.
    const ply_layout layout = layout_of({"comment from a scanner", "element vertex 8", "property double z",
                                         "property uchar red", "property float32 x", "property list uchar int ignored_in_faces",
                                         "element face 2", "property list uint8 uint32 vertex_index"});
    // A list in the vertex element makes records of different sizes.
    EXPECT_EQ(layout.fault, "Vertex element has list property ignored_in_faces: vertices must have one size");

    // Offsets add up in declaration order: z double at 0 (8 bytes), red uchar at 8, x float32 at
    // 9, y int16 at 13, so the stride is 15. Slots 0, 1 and 2 hold x, y and z whatever order they
    // were declared in. obj_info is passed over, and the face list sits at property index 1, after
    // flags.
    const ply_layout good = layout_of({"element vertex 8", "property double z", "property uchar red", "property float32 x",
                                       "property int16 y", "obj_info anything", "element face 2",
                                       "property uchar flags", "property list uint8 uint32 vertex_index",
                                       "property list uchar float texcoord"});
    ASSERT_EQ(good.fault, "");
    EXPECT_EQ(good.vertex.offset[0], 9);
    EXPECT_EQ(good.vertex.offset[1], 13);
    EXPECT_EQ(good.vertex.offset[2], 0);
    EXPECT_EQ(good.vertex.type[0], ply_float32);
    EXPECT_EQ(good.vertex.type[1], ply_int16);
    EXPECT_EQ(good.vertex.type[2], ply_float64);
    EXPECT_EQ(good.vertex.stride, 15);
    EXPECT_EQ(good.index_list, 1);
    EXPECT_EQ(ply_face(good).count, 2u);
}

TEST(PlyLayout, ElementsWithoutPropertiesAreReadInTheClassicLayout) {
    // With no properties declared, the vertex is x, y, z as float32 at 0, 4 and 8. The face is a
    // list with a uint8 count and int32 values.
    const ply_layout layout = layout_of({"element vertex 3", "element face 1"});
    ASSERT_EQ(layout.fault, "");
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(layout.vertex.type[k], ply_float32) << k;
        EXPECT_EQ(layout.vertex.offset[k], 4 * k) << k;
    }
    EXPECT_EQ(layout.vertex.stride, 12);
    const ply_element& faces = ply_face(layout);
    ASSERT_EQ(faces.properties.size(), 1u);
    EXPECT_EQ(faces.properties[0].count_type, ply_uint8);
    EXPECT_EQ(faces.properties[0].type, ply_int32);
}

// Only take_line is called here, without finish: the count and the fault are both set while the
// element line is read.
TEST(PlyLayout, CountsAreExactWholeNumbers) {
    const struct {
        const char* line;
        uint64_t count;
        const char* fault;
    } cases[] = {
        {"element vertex 16777217", 16777217, ""},
        {"element vertex 9007199254740993", 9007199254740993u, ""},
        {"element vertex 1e3", 1000, ""},
        {"element vertex", 0, ""},
        {"element vertex 2.5", 0, "Element vertex count is not a whole number: 2.5"},
        {"element vertex -1", 0, "Element vertex count is negative: -1"},
        {"element vertex 0x10", 0, "Element vertex count is not a number: 0x10"},
        {"element vertex nan", 0, "Element vertex count is not a number: nan"},
        {"element vertex 1e19", 0, "Element vertex count is too large for the file: 1e19"},
        // A count is one word: a second one is no part of a number.
        {"element vertex 1 0", 0, "Element vertex count is not a number: 1 0"},
        {"element vertex 1\t0", 0, "Element vertex count is not a number: 1\t0"},
        {"element vertex 10 vertices", 0, "Element vertex count is not a number: 10 vertices"},
        {"element vertex 1  000", 0, "Element vertex count is not a number: 1  000"},
        {"element vertex +1 0", 0, "Element vertex count is not a number: +1 0"},
        {"element vertex 1e 3", 0, "Element vertex count is not a number: 1e 3"},
        {"element vertex &H3", 0, "Element vertex count is not a number: &H3"},
        {"element vertex 3\t", 3, ""},
    };
    for (const auto& c : cases) {
        ply_layout layout;
        ply_layout_start(&layout);
        ply_layout_take_line(&layout, c.line, 3);
        // Every line, faulty or not, still adds its element.
        ASSERT_EQ(layout.elements.size(), 1u) << c.line;
        EXPECT_EQ(layout.elements[0].count, c.count) << c.line;
        EXPECT_EQ(layout.fault, c.fault) << c.line;
    }
}

TEST(PlyLayout, BothSpellingsOfEveryTypeAndTheirSizes) {
    const struct {
        const char* names[2];
        ply_type type;
        int32_t size;
    } cases[] = {{{"char", "int8"}, ply_int8, 1},       {{"uchar", "uint8"}, ply_uint8, 1},
                 {{"short", "int16"}, ply_int16, 2},    {{"ushort", "uint16"}, ply_uint16, 2},
                 {{"int", "int32"}, ply_int32, 4},      {{"uint", "uint32"}, ply_uint32, 4},
                 {{"float", "float32"}, ply_float32, 4}, {{"double", "float64"}, ply_float64, 8}};
    for (const auto& c : cases) {
        for (const char* name : c.names) EXPECT_EQ(ply_type_named(name), c.type) << name;
        EXPECT_EQ(ply_type_size(c.type), c.size);
    }
    // A name outside both spellings maps to ply_type_none.
    EXPECT_EQ(ply_type_named("real"), ply_type_none);
}

TEST(PlyLayout, ValuesAreDecodedLittleEndian) {
    // The least significant byte comes first. int16 reads fe ff as 0xfffe, which is -2 or 65534.
    // uint32 reads fe ff ff ff as 4294967294.
    const uint8_t bytes[8] = {0xfe, 0xff, 0xff, 0xff, 0x00, 0x00, 0xf0, 0x3f};
    EXPECT_EQ(ply_decode_integer(ply_int8, bytes), -2);
    EXPECT_EQ(ply_decode_integer(ply_uint8, bytes), 254);
    EXPECT_EQ(ply_decode_integer(ply_int16, bytes), -2);
    EXPECT_EQ(ply_decode_integer(ply_uint16, bytes), 65534);
    EXPECT_EQ(ply_decode_integer(ply_int32, bytes), -2);
    EXPECT_EQ(ply_decode_integer(ply_uint32, bytes), 4294967294);
    const uint8_t one[8] = {0, 0, 0, 0, 0, 0, 0xf0, 0x3f};
    // The bytes read as 0x3ff0000000000000, the IEEE double 1.0. The four bytes of half read as
    // 0x3f000000, the float 0.5.
    EXPECT_EQ(ply_decode_double(ply_float64, one), 1.0);
    const uint8_t half[4] = {0, 0, 0, 0x3f};
    EXPECT_EQ(ply_decode_double(ply_float32, half), 0.5);
    // An integer type passed to ply_decode_double gives its integer value as a double.
    EXPECT_EQ(ply_decode_double(ply_int16, bytes), -2.0);
}

} // namespace
