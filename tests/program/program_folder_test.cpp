// Which program folders are system folders: where an installed program lives
// and the window program resolves names in the folder it was started from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/files/handle_os.h"
#include "runtime/program/startup.h"
#include "temp_folder.h"

namespace {

// The folders the OS stand-in lets this user write to.
std::vector<std::string> writable_folders;

handle_status stand_in_directory_writable(const char* directory) {
    for (const std::string& folder : writable_folders)
        if (folder == directory) return handle_ok;
    return handle_access_refused;
}

class program_folder_test : public ::testing::Test {
protected:
    void SetUp() override { handle_os.directory_writable = stand_in_directory_writable; }
    void TearDown() override {
        handle_os = handle_os_default();
        writable_folders.clear();
    }
};

TEST_F(program_folder_test, UnderUsrOrNotWritableIsASystemFolder) {
    struct folder_case {
        const char* folder;
        bool writable;
        bool system;
    };
    const folder_case cases[] = {
        {"/usr", true, true},                 // root can write there: still where packages go
        {"/usr/bin", true, true},
        {"/usr/local/bin", true, true},
        {"/usr/lib/plyconv", false, true},
        {"/usrlocal/bin", true, false},       // only /usr itself and what lies under it
        {"/opt/plyconv/bin", false, true},    // installed elsewhere, not writable
        {"/opt/plyconv/bin", true, false},
        {"/home/me/plyconv/build/app", true, false},
        {"/home/me/plyconv/build/app", false, true},
        {"/", false, true},
    };
    for (const folder_case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + (c.writable ? " writable" : " not writable"));
        writable_folders.clear();
        if (c.writable) writable_folders.push_back(c.folder);
        EXPECT_EQ(program_folder_is_system(c.folder), c.system);
    }
}

TEST(ProgramFolderPosixTest, AWritableScratchFolderIsNotASystemFolder) {
    const temp_folder scratch;
    const char* folder = scratch.path().c_str();
    EXPECT_FALSE(program_folder_is_system(folder));
    EXPECT_EQ(handle_os.directory_writable(folder), handle_ok);
    rmdir(folder);
    // Gone: nobody can write there.
    EXPECT_EQ(handle_os.directory_writable(folder), handle_no_such_file);
    EXPECT_TRUE(program_folder_is_system(folder));
}

} // namespace
