// The converter's record: the shared block as a chained start restores it.
#include <gtest/gtest.h>

#include "converter/converter_state.h"

namespace {

// Checks the block converter_shared_block fills: every entry carries the byte size of its field,
// listed in order and numbered from one, as the trailing comments number them.
TEST(ConverterState, SharedBlockHasFortyThreeEntriesOfTheirExactSizes) {
    const int32_t sizes[converter_shared_block_count] = {
        2,                                                  // 1
        8, 8, 8, 8, 8, 8,                                   // 2-7
        4, 4,                                               // 8-9
        2,                                                  // 10
        4,                                                  // 11
        8, 8, 8, 8, 8, 8, 8,                                // 12-18
        4,                                                  // 19
        1,                                                  // 20
        80, 80, 80, 80, 80,                                 // 21-25
        4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,     // 26-41
        2,                                                  // 42
        80,                                                 // 43
    };
    // The array is sized by converter_shared_block_count, so the fill must write exactly that many
    // entries.
    chained_start_entry entries[converter_shared_block_count];
    converter_shared_block(entries);
    // Adding one to i turns the zero-based index into the entry number that the size list uses.
    for (int32_t i = 0; i < converter_shared_block_count; ++i) EXPECT_EQ(entries[i].size, sizes[i]) << "entry " << i + 1;
}

TEST(ConverterState, SharedBlockEntriesAreTheNamedFields) {
    chained_start_entry entries[converter_shared_block_count];
    converter_shared_block(entries);
    // A reference to the global converter, so the compared addresses are those of the very object
    // the block points into.
    converter_state& s = converter;
    const struct {
        int32_t entry;
        const void* field;
    } named[] = {
        {2, &s.scan_index},          {3, &s.header_line_number},     {5, &s.corner_vertex_1},
        {7, &s.corner_vertex_3},     {12, &s.lookup_position},       {13, &s.read_position},
        {15, &s.first_vertex_position}, {16, &s.stl_position},       {19, &s.face_count},
        {20, s.byte_buffer.storage}, {21, s.copy_line.storage},      {23, s.vrml_banner.storage},
        {24, s.inventor_banner.storage}, {25, s.stl_banner.storage}, {26, &s.vertex_x},
        {28, &s.vertex_z},           {35, &s.transfer_value},        {37, &s.corner_index},
        {39, &s.normal_x},           {41, &s.normal_z},
    };
    // Entry numbers are one-based, hence n.entry - 1; text fields are matched by their storage
    // pointer, the others by the field's own address.
    for (const auto& n : named) EXPECT_EQ(entries[n.entry - 1].address, n.field) << "entry " << n.entry;
    // Every entry has its own bytes.
    for (int32_t i = 0; i < converter_shared_block_count; ++i)
        for (int32_t j = i + 1; j < converter_shared_block_count; ++j) {
            const auto* a = static_cast<const uint8_t*>(entries[i].address);
            const auto* b = static_cast<const uint8_t*>(entries[j].address);
            // Two byte ranges are apart when one ends at or before the other starts: a 4-byte
            // entry at 100 and one at 104 pass, one at 102 fails.
            EXPECT_TRUE(a + entries[i].size <= b || b + entries[j].size <= a) << i + 1 << " and " << j + 1;
        }
}

} // namespace
