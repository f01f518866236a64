// The causes that name the path a failure concerns: the first folder of a
// path that is missing or is no folder, a folder that takes no new file, a
// folder given as a file, and the kinds of a failed transfer; and the same
// causes carried by the runtime errors of real opens and writes.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "channel_fixture.h"
#include "runtime/files/channel_internal.h"
#include "runtime/files/path_causes.h"
#include "runtime/files/temporary_files.h"

namespace {

using PathCauses = ChannelTest;

TEST_F(PathCauses, NameThePathAndWhatIsWrongWithIt) {
    std::filesystem::create_directories("out/deep");
    write_file("file.txt", "x");
    const struct {
        handle_status status;
        std::string name;
        path_use use;
        std::string cause;
    } cases[] = {
        {handle_no_such_file, "missing.ply", path_reading, "no file missing.ply"},
        {handle_no_such_directory, "nodir/knot.wrl", path_writing, "no folder nodir for nodir/knot.wrl"},
        {handle_no_such_directory, "out/nodir/more/knot.wrl", path_writing,
         "no folder out/nodir for out/nodir/more/knot.wrl"},
        {handle_no_such_directory, "file.txt/knot.wrl", path_writing, "no folder file.txt for file.txt/knot.wrl: it is a file"},
        {handle_no_such_directory, dir_ + "/gone/x.stl", path_writing,
         "no folder " + dir_ + "/gone for " + dir_ + "/gone/x.stl"},
        {handle_is_directory, "out", path_reading, "folder out is not a file"},
        {handle_access_refused, "file.txt", path_reading, "no permission to read file.txt"},
        {handle_access_refused, "file.txt", path_writing, "no permission to write file.txt"},
        {handle_access_refused, "out/deep/new.wrl", path_writing, "no new file may be made in folder out/deep for out/deep/new.wrl"},
        {handle_access_refused, "new.wrl", path_writing, "no new file may be made in the current folder for new.wrl"},
        {handle_no_space, "out.stl", path_writing, "no space left on the device for out.stl"},
        {handle_too_large, "out.wrl", path_writing, "the file size limit is reached by out.wrl"},
        {handle_name_too_long, "bbb.wrl", path_writing, "the name bbb.wrl is too long for the system"},
        {handle_device_unavailable, "sock", path_reading, "neither a file nor a stream that can be read: sock"},
        {handle_device_unavailable, "/dev/x", path_writing, "device not available: /dev/x"},
        {handle_other_failure, "in.ply", path_reading, "could not read in.ply"},
        {handle_short_write, "out.iv", path_writing, "could not write out.iv"},
        {handle_not_permitted, "in.ply", path_reading, ""},
        {handle_invalid_slot, "in.ply", path_reading, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(path_cause(c.status, c.name, c.use), c.cause) << c.name;
}

// The runtime errors of real failures carry the cause, and it names the
// file as the program was given it.
TEST_F(PathCauses, AreTheCausesOfTheRuntimeErrors) {
    std::filesystem::create_directory("folder.ply");
    open("nodir/out.txt", mode_output, 1);
    EXPECT_EQ(std::string(error_state.error_cause), "no folder nodir for nodir/out.txt");
    EXPECT_EQ(take_error(), 76);
    channel_open_for_reading(str("missing.ply"), 1);
    EXPECT_EQ(std::string(error_state.error_cause), "no file missing.ply");
    EXPECT_EQ(take_error(), 53);
    channel_open_for_reading(str("folder.ply"), 1);
    EXPECT_EQ(std::string(error_state.error_cause), "folder folder.ply is not a file");
    EXPECT_EQ(take_error(), 70);
    // A name with backslashes is named with slashes, as the system sees it.
    open("nodir\\out.txt", mode_output, 1);
    EXPECT_EQ(std::string(error_state.error_cause), "no folder nodir for nodir/out.txt");
    EXPECT_EQ(take_error(), 76);
}

// An open under another name (a temporary file, the copy of a stream) names
// the file it was made for, in its errors and in those of its transfers.
TEST_F(PathCauses, AFileOpenedUnderAnotherNameIsNamedAsShown) {
    channel_show_next_open_as("nodir/knot.wrl");
    std::string made;
    channel_open_temporary("nodir/plyconv-XXXXXX-wrl.tmp", mode_output, 13, &made);
    EXPECT_EQ(std::string(error_state.error_cause), "no folder nodir for nodir/knot.wrl");
    EXPECT_EQ(take_error(), 76);

    channel_show_next_open_as("knot.stl");
    channel_open_temporary("plyconv-XXXXXX-stl.tmp", mode_binary, 15, &made);
    ASSERT_EQ(take_error(), 0);
    handle_os.write_at = [](int64_t, int64_t, const void*, int32_t, int32_t* done) {
        *done = 0;
        return handle_no_space;
    };
    handle_os.room = [](int64_t, int64_t, int64_t* room) {
        *room = 0;
        return handle_ok;
    };
    byte_region region;
    channel_put(15, 1, byte_region_make(const_cast<char*>("abcd"), 4, &region), true);
    EXPECT_EQ(std::string(error_state.error_cause), "no space left on the device for knot.stl");
    EXPECT_EQ(take_error(), 75);
    handle_os = handle_os_default();

    // A shown name is this open's alone: the next open names its own file.
    channel_show_next_open_as("shown.wrl");
    open("x.txt", mode_binary, 0); // refused before it opens anything (52)
    EXPECT_EQ(take_error(), 52);
    open("nodir/y.txt", mode_output, 2);
    EXPECT_EQ(std::string(error_state.error_cause), "no folder nodir for nodir/y.txt");
    EXPECT_EQ(take_error(), 76);
    channel_close_all();
    temporary_remove_all();
}

} // namespace
