// The choice of output formats by name (--formats): which writers a list
// picks, in the table's order whatever the list's, and the lists refused.
#include <gtest/gtest.h>

#include <string>

#include "converter/output_writer.h"

namespace {

// Joins the names of the chosen writers with commas, in the order output_chosen holds them, e.g.
// "wrl,stl"; gives "" when chosen_count is 0.
std::string chosen_names() {
    std::string names;
    for (int32_t i = 0; i < output_chosen.chosen_count; ++i) names += std::string(i ? "," : "") + output_chosen.chosen[i]->name;
    return names;
}

// Puts the default choice back when it goes out of scope, so a test that changes output_chosen
// leaves the default for the tests after it; the complaint is not looked at.
struct choose_all_again {
    ~choose_all_again() {
        std::string complaint;
        output_writers_choose(output_writers_default_names(), &complaint);
    }
};

TEST(OutputWriters, ListsPickTheirWritersInTheTablesOrder) {
    const choose_all_again restore;
    const struct {
        const char* list;
        const char* chosen;
        // How many chosen writers take text lines: in these cases wrl and iv count, stl and stla
        // do not.
        int32_t texts;
        // Whether output_chosen.facets is set: in these cases it is whenever stl or stla is in the
        // list.
        bool facets;
    } cases[] = {
        {"wrl,iv,stl", "wrl,iv,stl", 2, true},
        {"stl,iv,wrl", "wrl,iv,stl", 2, true},
        {"stl", "stl", 0, true},
        {"iv", "iv", 1, false},
        {"iv,wrl", "wrl,iv", 2, false},
        {"stl,wrl", "wrl,stl", 1, true},
        {"stla,wrl", "wrl,stla", 1, true},
        {"stla", "stla", 0, true},
    };
    // Each list must be accepted and yield the table's order whatever the list's order, e.g.
    // "stl,iv,wrl" gives "wrl,iv,stl" with two text writers.
    for (const auto& c : cases) {
        std::string complaint;
        ASSERT_TRUE(output_writers_choose(c.list, &complaint)) << c.list << ": " << complaint;
        EXPECT_EQ(chosen_names(), c.chosen) << c.list;
        EXPECT_EQ(output_chosen.text_count, c.texts) << c.list;
        EXPECT_EQ(output_chosen.facets != nullptr, c.facets) << c.list;
        for (int32_t k = 0; k < output_chosen.text_count; ++k)
            EXPECT_EQ(output_chosen.text[k]->takes, output_takes_text_lines) << c.list;
    }
}

TEST(OutputWriters, ListsNamingAnythingElseAreRefusedAndChangeNothing) {
    const choose_all_again restore;
    std::string complaint;
    // A known choice other than the default, so that each refused list below can be seen to leave
    // it as it was.
    ASSERT_TRUE(output_writers_choose("wrl,stl", &complaint));
    const struct {
        const char* list;
        const char* complaint;
    } cases[] = {
        {"dxf", "unknown format 'dxf'; the formats are wrl,iv,stl,stla,obj,x3d,ply"},
        {"WRL", "unknown format 'WRL'; the formats are wrl,iv,stl,stla,obj,x3d,ply"},
        {"wrl,wrl", "format 'wrl' is named twice"},
        {"", "the list of formats has an empty name; the formats are wrl,iv,stl,stla,obj,x3d,ply"},
        {"wrl,", "the list of formats has an empty name; the formats are wrl,iv,stl,stla,obj,x3d,ply"},
        {"wrl iv", "unknown format 'wrl iv'; the formats are wrl,iv,stl,stla,obj,x3d,ply"},
        {"stl,wrl,stla", "formats 'stl' and 'stla' both write the .stl file; choose one"},
    };
    // A refused list returns false, sets the exact complaint, and leaves the earlier choice
    // "wrl,stl" untouched.
    for (const auto& c : cases) {
        EXPECT_FALSE(output_writers_choose(c.list, &complaint)) << c.list;
        EXPECT_EQ(complaint, c.complaint) << c.list;
        EXPECT_EQ(chosen_names(), "wrl,stl") << c.list;
    }
}

} // namespace
