// Temporary files of the program's own: new names made by exclusive
// creation, never a file that exists; the list of them, their removal one
// by one and all at once.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "channel_fixture.h"
#include "runtime/files/temporary_files.h"

namespace {

using TemporaryFiles = ChannelTest;

// Lists the plain names in a folder, sorted, so that two listings compare equal whatever order the
// directory gives them in.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The names a pattern may give: its text with six characters of [A-Za-z0-9]
// in place of the X's.
bool made_from(const std::string& name, const std::string& pattern) {
    // A name matches when it is as long as the pattern, keeps the text on both sides of the last
    // XXXXXX, and has letters or digits in their place. For example, with the pattern
    // "out/plyconv-XXXXXX-1.tmp", marks is 12. So "out/plyconv-aB3xY9-1.tmp" must match the first
    // 12 characters and the "-1.tmp" from 18 on.
    const size_t marks = pattern.rfind("XXXXXX");
    if (name.size() != pattern.size() || name.compare(0, marks, pattern, 0, marks) != 0 ||
        name.compare(marks + 6, std::string::npos, pattern, marks + 6, std::string::npos) != 0)
        return false;
    return std::all_of(name.begin() + marks, name.begin() + marks + 6, [](char c) { return std::isalnum(c) != 0; });
}

TEST_F(TemporaryFiles, NewNamesBesideFilesThatAreNeverTouched) {
    std::filesystem::create_directory("out");
    // Files of the user's that look like what a pattern could give.
    const std::vector<std::string> theirs = {"out/plyconv-XXXXXX-1.tmp", "out/TEMP1.TMP", "out/plyconv-AAAAAA-1.tmp"};
    for (const std::string& name : theirs) write_file(name, "the user's " + name);

    std::set<std::string> made;
    // Makes as many temporaries as temporary_most, alternating output and binary mode, all from
    // one pattern.
    for (int i = 0; i < temporary_most; ++i) {
        std::string name;
        const bool output = i % 2 == 0;
        // The pattern is given with a backslash, but made_from checks it with a slash, so the name
        // handed back uses "/" as its separator.
        channel_open_temporary("out\\plyconv-XXXXXX-1.tmp", output ? mode_output : mode_binary, 13, &name);
        ASSERT_EQ(take_error(), 0);
        EXPECT_TRUE(made_from(name, "out/plyconv-XXXXXX-1.tmp")) << name;
        EXPECT_TRUE(temporary_listed(name)) << name;
        if (output) channel_print(13, str("text"), false, false, false);
        channel_close(13);
        EXPECT_EQ(take_error(), 0);
        // A binary temporary closed without writing is expected to exist and be empty.
        EXPECT_EQ(read_file(name), output ? "text" : "") << name;
        // Each name has to be new; insert reports false on a repeat.
        EXPECT_TRUE(made.insert(name).second) << name << " made twice";
    }
    for (const std::string& name : theirs) EXPECT_EQ(read_file(name), "the user's " + name);
    // The folder holds the user's files plus the ones made, and nothing else.
    EXPECT_EQ(names_in("out").size(), theirs.size() + made.size());

    // Deletes every listed temporary and clears the list. Only the user's three files may stay.
    temporary_remove_all();
    for (const std::string& name : made) EXPECT_FALSE(temporary_listed(name)) << name;
    std::vector<std::string> left;
    for (const std::string& name : theirs) left.push_back(std::filesystem::path(name).filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(names_in("out"), left);
    // Called again with an empty list, it changes nothing.
    temporary_remove_all(); // nothing more to do, and no harm done
    EXPECT_EQ(names_in("out"), left);
}

// Stands in for handle_os.open and refuses every open, so the file is created but cannot be
// opened.
handle_status refused_open(const char*, bool, bool, bool, bool, int64_t*) { return handle_access_refused; }

TEST_F(TemporaryFiles, FailedMakeOrOpenLeavesNothing) {
    const struct {
        const char* what;
        const char* pattern;
        bool open_refused;
        int32_t error;
    } cases[] = {
        {"a folder that does not exist", "nowhere/plyconv-XXXXXX-1.tmp", false, 76},
        {"made, then the open refused", "plyconv-XXXXXX-1.tmp", true, 70},
        {"a pattern without its six X's", "plyconv-XXXXX-1.tmp", false, 5},
    };
    // Each case expects its own error code. Whether or not a file was made, the folder has to end
    // up empty and the name untouched.
    for (const auto& c : cases) {
        // The real open comes back just after the call, before any expectation, so a failing case
        // cannot carry the refusing open into later cases or tests.
        if (c.open_refused) handle_os.open = refused_open;
        std::string name = "unchanged";
        channel_open_temporary(c.pattern, mode_output, 13, &name);
        handle_os = handle_os_default();
        EXPECT_EQ(take_error(), c.error) << c.what;
        EXPECT_TRUE(names_in(".").empty()) << c.what;
        // The lowest free channel is expected to stay 1, which the message reads as channel 13 not
        // bound.
        EXPECT_EQ(channel_next_free(), 1) << c.what << ": nothing bound";
        EXPECT_EQ(name, "unchanged") << c.what << ": no name given for a file that is not there";
    }
}

TEST_F(TemporaryFiles, FolderThatTakesNoFileIsRefused) {
    std::string why_not;
    // read_only_folder returns an empty path, with its reason in why_not, when it cannot make such
    // a folder; the test is then skipped.
    const std::string folder = read_only_folder("x", &why_not);
    if (folder.empty()) GTEST_SKIP() << why_not;
    std::string name;
    channel_open_temporary(folder + "/plyconv-XXXXXX-1.tmp", mode_output, 13, &name);
    EXPECT_EQ(take_error(), 70);
    // The folder's one file is the one read_only_folder puts there, so no temporary is left
    // behind.
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"locked.bin"});
}

TEST_F(TemporaryFiles, RemovedByExactNameAndTakenOffTheList) {
    std::string name;
    channel_open_temporary("plyconv-XXXXXX-2.tmp", mode_output, 14, &name);
    ASSERT_EQ(take_error(), 0);
    // This file's name differs from the temporary's only in its random part. Removal has to go by
    // the exact name.
    write_file("plyconv-other-2.tmp", "someone else's");

    // Open on a channel: refused, and still on the list.
    temporary_remove(name);
    // Removal is refused with 55 while channel 14 holds the file, and the file stays on the list.
    EXPECT_EQ(take_error(), 55);
    EXPECT_TRUE(temporary_listed(name));
    EXPECT_TRUE(exists(name));

    channel_close(14);
    temporary_remove(name);
    EXPECT_EQ(take_error(), 0);
    EXPECT_FALSE(exists(name));
    EXPECT_FALSE(temporary_listed(name));
    EXPECT_EQ(read_file("plyconv-other-2.tmp"), "someone else's");

    // Gone already.
    temporary_remove(name);
    // The name is no longer listed and the file is gone, so a second removal reports 53.
    EXPECT_EQ(take_error(), 53);
}

} // namespace
