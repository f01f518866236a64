// Chained start: a chain file written here, named at the end of the command
// line, restored into the converter's shared block and the text screen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "batch_runner.h"
#include "converter/converter_state.h"
#include "ply_fixture.h"
#include "runtime/console/text_screen.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/run_state.h"
#include "runtime/program/chained_start.h"
#include "runtime/program/startup.h"

namespace {

// The marker that has to stand right before the chain file's name on the command line. A copy cut
// short does not count.
const char tag[] = "(unique-tag:=/@*$+-)";

// Eight bytes: the low 32 bits, then the high 32, each through le_int32.
std::string le_int64(int64_t value) {
    return le_int32(static_cast<int32_t>(value & 0xFFFFFFFF)) + le_int32(static_cast<int32_t>(value >> 32));
}

template <class T>
std::string bytes_of(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// One entry as the file holds it: a flag of 1, then the data length in bits as 64 bits, then the
// data. A 4-byte int gives 1, 32, then its bytes.
std::string entry(const std::string& data) { return le_int32(1) + le_int64(8 * data.size()) + data; }

// Values for some entries of the shared block (1-based entry numbers).
struct saved_values {
    double scan_index = 2.5;          // entry 2
    double read_position = 191;       // entry 13
    int32_t face_count = 7;           // entry 19
    char byte_buffer = 'Z';           // entry 20
    std::string vrml_banner = std::string("restored banner") + std::string(65, '.'); // entry 23
    float vertex_x = 1.25f;           // entry 26
    float normal_z = -3.5f;           // entry 41
    int16_t spare_42 = 42;            // entry 42
};

// The data of all 43 entries: the saved values where given, zeros elsewhere.
std::vector<std::string> entry_data(const saved_values& v) {
    // Byte size of each of the 43 entries. Each saved value has to match its entry's size: entry
    // 23 takes 80 bytes, the 15-character banner plus 65 dots.
    const int32_t sizes[converter_shared_block_count] = {2, 8, 8, 8, 8, 8, 8, 4, 4, 2, 4, 8, 8, 8, 8,
                                                         8, 8, 8, 4, 1, 80, 80, 80, 80, 80, 4, 4, 4, 4, 4,
                                                         4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 80};
    std::vector<std::string> data;
    for (int32_t size : sizes) data.push_back(std::string(static_cast<size_t>(size), '\0'));
    data[1] = bytes_of(v.scan_index);
    data[12] = bytes_of(v.read_position);
    data[18] = le_int32(v.face_count);
    data[19] = std::string(1, v.byte_buffer);
    data[22] = v.vrml_banner;
    data[25] = le_float(v.vertex_x);
    data[40] = le_float(v.normal_z);
    data[41] = bytes_of(v.spare_42);
    return data;
}

// The display records of a text screen: mode 0 at 80x25, page 0 with the
// given first row, pages in use, the palette.
std::string text_display(const std::string& first_row, uint32_t palette_1) {
    std::string cells;
    for (int i = 0; i < 80 * 25; ++i) {
        cells += i < static_cast<int>(first_row.size()) ? first_row[i] : ' ';
        cells += '\x1E';
    }
    std::string palette;
    for (int i = 0; i < 256; ++i) palette += le_int32(static_cast<int32_t>(i == 1 ? palette_1 : 0xFF000000u + i));
    return le_int32(256) + le_int32(0) + le_int32(258) + le_int32(80) + le_int32(25) + le_int32(259) + le_int32(3) +
           le_int32(260) + le_int32(0) + cells + std::string(176, '\0') + le_int32(261) + le_int32(0) + le_int32(0) +
           le_int32(262) + palette + le_int32(511);
}

std::string chain_file(const std::string& path, const std::string& display, const std::vector<std::string>& entries,
                       int32_t path_length = -1) {
    // 512, the path length, the path, the display records, the entries, then a closing flag of 0
    // that ends the entries.
    std::string bytes = le_int32(512) + le_int32(path_length >= 0 ? path_length : static_cast<int32_t>(path.size())) +
                        path + display;
    for (const std::string& data : entries) bytes += entry(data);
    return bytes + le_int32(0);
}

std::string current_directory() {
    char buffer[PATH_MAX];
    // Returns an empty string when getcwd fails.
    return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

// Resolves links, so that the result compares equal with getcwd's answer, which names the folder
// without them.
std::string real(const std::string& path) { return std::filesystem::canonical(path).string(); }

class ChainedStart : public testing::Test {
protected:
    // Starts in here, because the chain file is named without a folder. The checked fields are set
    // to -1 so that expect_entries_untouched can tell whether a restore wrote them.
    void SetUp() override {
        screen_create();
        start_directory = current_directory();
        ASSERT_EQ(::chdir(here.path().c_str()), 0);
        converter_state& s = converter;
        s.scan_index = s.read_position = -1;
        s.face_count = -1;
        std::memset(s.byte_buffer.storage, 0, 1);
        std::memset(s.vrml_banner.storage, 0, 80);
        s.vertex_x = s.normal_z = -1;
        s.spare_42 = -1;
    }
    // Goes back to the start folder, since a restore moves into the path stored in the file. It
    // also clears the pending error, event and command line, which are globals that later tests
    // read.
    void TearDown() override {
        ASSERT_EQ(::chdir(start_directory.c_str()), 0);
        error_state.error_pending = 0;
        run_state.event_pending.store(0);
        command_line_text.clear();
    }
    void restore() {
        // Builds the table of the converter's 43 shared entries and restores into it.
        chained_start_entry entries[converter_shared_block_count];
        converter_shared_block(entries);
        chained_start_restore(entries, converter_shared_block_count);
    }
    std::string screen_row_1() const {
        std::string row;
        // Even bytes of the cells are characters and odd bytes are attributes, as text_display
        // lays them out.
        for (int column = 0; column < 80; ++column) row += static_cast<char>(screen.cells[2 * column]);
        return row;
    }
    void expect_entries_untouched() const {
        EXPECT_EQ(converter.scan_index, -1);
        EXPECT_EQ(converter.face_count, -1);
        EXPECT_EQ(converter.normal_z, -1);
    }

    // here holds the chain files and is where each test starts. there is the path stored in the
    // file, which a restore makes the current folder.
    temp_folder here, there;
    std::string start_directory;
};

TEST_F(ChainedStart, RestoresEntriesDisplayAndDirectoryThenShortensTheCommandLine) {
    const saved_values v;
    here.write("chain001.tmp", chain_file(there.path(), text_display("chained", 0xFF123456u), entry_data(v)));
    command_line_text = std::string("x ") + tag + "chain001.tmp";

    restore();

    EXPECT_EQ(error_state.error_pending, 0);
    const converter_state& s = converter;
    EXPECT_EQ(s.scan_index, v.scan_index);
    EXPECT_EQ(s.read_position, v.read_position);
    EXPECT_EQ(s.face_count, v.face_count);
    EXPECT_EQ(s.byte_buffer.storage[0], 'Z');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.vrml_banner.storage), 80), v.vrml_banner);
    EXPECT_EQ(s.vertex_x, v.vertex_x);
    EXPECT_EQ(s.normal_z, v.normal_z);
    EXPECT_EQ(s.spare_42, v.spare_42);
    EXPECT_EQ(screen_row_1(), "chained" + std::string(73, ' '));
    EXPECT_EQ(screen.cells[1], 0x1E);
    EXPECT_EQ(screen.palette[1], 0xFF123456u);
    EXPECT_FALSE(here.exists("chain001.tmp"));
    EXPECT_EQ(current_directory(), real(there.path()));
    // After a restore, the command line loses the tag, the name and the space before them.
    EXPECT_EQ(command_line_text, "x");
}

TEST_F(ChainedStart, CommandLineOfTagAndNameAloneBecomesEmpty) {
    here.write("chain777.tmp", chain_file(there.path(), text_display("", 0), entry_data(saved_values())));
    command_line_text = std::string(tag) + "chain777.tmp";
    restore();
    EXPECT_EQ(command_line_text, "");
    EXPECT_EQ(converter.face_count, 7);
}

TEST_F(ChainedStart, OtherCommandLinesLeaveEverythingAlone) {
    here.write("chain001.tmp", chain_file(there.path(), text_display("", 0), entry_data(saved_values())));
    // None of these is a tag directly followed by a well-formed name at the end, so nothing is
    // read, moved or deleted.
    for (const std::string& line : {std::string("x chain001.tmp"), std::string("(unique-tag:=/@*$+-)chain001.tmpx"),
                                    std::string("(unique-tag:=/@*$+-)chain001.TMP"), std::string("(unique-tag:=/@*$+-)"),
                                    std::string("")}) {
        command_line_text = line;
        restore();
        EXPECT_EQ(command_line_text, line);
    }
    expect_entries_untouched();
    EXPECT_TRUE(here.exists("chain001.tmp"));
    EXPECT_EQ(current_directory(), real(here.path()));
}

TEST_F(ChainedStart, FirstFlagOtherThanOneRestoresNoEntryButTheRest) {
    // With no entries, the first flag read is the closing 0. The screen and the folder are still
    // restored, and the file is deleted.
    here.write("chain002.tmp", chain_file(there.path(), text_display("screen only", 0xFF00FF00u), {}));
    command_line_text = std::string(tag) + "chain002.tmp";
    restore();
    expect_entries_untouched();
    EXPECT_EQ(screen_row_1().substr(0, 11), "screen only");
    EXPECT_FALSE(here.exists("chain002.tmp"));
    EXPECT_EQ(current_directory(), real(there.path()));
}

TEST_F(ChainedStart, FileEndingEarlyRestoresTheEntriesItHolds) {
    const std::vector<std::string> all = entry_data(saved_values());
    std::string bytes = le_int32(512) + le_int32(static_cast<int32_t>(there.path().size())) + there.path() +
                        text_display("", 0);
    // Only entries 1 to 19 are written, with no closing flag. The ones read are kept.
    for (int i = 0; i < 19; ++i) bytes += entry(all[static_cast<size_t>(i)]);
    here.write("chain003.tmp", bytes); // no flag after entry 19
    command_line_text = std::string(tag) + "chain003.tmp";
    restore();
    EXPECT_EQ(converter.scan_index, 2.5);
    EXPECT_EQ(converter.face_count, 7);
    EXPECT_EQ(converter.normal_z, -1); // entry 41 never came
    EXPECT_FALSE(here.exists("chain003.tmp"));
}

TEST_F(ChainedStart, PathLongerThanItsBufferIsRefused) {
    const std::string long_path(5000, 'p');
    // A 5000-byte path is refused, and nothing after it is applied. The file is still deleted and
    // the command line still shortened.
    here.write("chain004.tmp", chain_file(long_path, text_display("refused", 0), entry_data(saved_values())));
    command_line_text = std::string("a b ") + tag + "chain004.tmp";
    restore();
    expect_entries_untouched();
    EXPECT_EQ(screen_row_1(), std::string(80, ' '));
    EXPECT_EQ(current_directory(), real(here.path()));
    EXPECT_FALSE(here.exists("chain004.tmp"));
    EXPECT_EQ(command_line_text, "a b");
}

TEST_F(ChainedStart, PageOfAnotherModeStopsTheRestore) {
    // Mode 12 is no text page: the size of its content is not known here, so
    // nothing after it can be found.
    const std::string display = le_int32(256) + le_int32(12) + le_int32(260) + le_int32(0) + std::string(4000, 'g') +
                                std::string(176, '\0') + le_int32(511);
    here.write("chain005.tmp", chain_file(there.path(), display, entry_data(saved_values())));
    command_line_text = std::string(tag) + "chain005.tmp";
    restore();
    expect_entries_untouched();
    EXPECT_FALSE(here.exists("chain005.tmp"));
    EXPECT_EQ(current_directory(), real(there.path()));
}

TEST_F(ChainedStart, PagesOfOtherSizesAndNumbersArePassedOver) {
    // A 40x25 text image and page 3 of an 80x25 screen: consumed, not shown.
    const std::string display = le_int32(257) + le_int32(0) + le_int32(40) + le_int32(25) + le_int32(260) +
                                le_int32(0) + std::string(40 * 25 * 2, 'w') + std::string(176, '\0') + le_int32(511);
    here.write("chain006.tmp", chain_file(there.path(), display, entry_data(saved_values())));
    command_line_text = std::string(tag) + "chain006.tmp";
    restore();
    EXPECT_EQ(screen_row_1(), std::string(80, ' '));
    EXPECT_EQ(converter.face_count, 7);
    EXPECT_EQ(converter.normal_z, -3.5f);
}

TEST_F(ChainedStart, FileThatCannotBeOpenedLeavesItsErrorPending) {
    // A folder under the chain file's name makes the open fail with 70. The command line is
    // shortened all the same.
    ASSERT_EQ(::mkdir(here.at("chain008.tmp").c_str(), 0700), 0); // a folder: no file can be opened
    command_line_text = std::string("y ") + tag + "chain008.tmp";
    restore();
    EXPECT_EQ(error_state.error_pending, 70); // Permission denied
    expect_entries_untouched();
    EXPECT_TRUE(here.exists("chain008.tmp"));
    EXPECT_EQ(current_directory(), real(here.path()));
    EXPECT_EQ(command_line_text, "y");
}

// --- crafted command lines ----------------------------------------------------

TEST(ChainedStartCheck, FormsOfTheCommandLine) {
    struct form_case {
        std::string line;
        chained_start_form form;
    };
    const std::string t = tag;
    // The name is "chain", three letters or digits, then ".tmp" in lower case. It comes at the end
    // of the line, either alone or after a space. Anything else after the tag is malformed.
    const form_case cases[] = {
        {"", chained_start_absent},
        {"x chain001.tmp", chained_start_absent},
        {"(unique-tag:=/@*$+", chained_start_absent}, // the tag cut short is no tag
        {t + "chain001.tmp", chained_start_named},
        {"x " + t + "chainAz9.tmp", chained_start_named},
        {"a b " + t + "chainzzz.tmp", chained_start_named},
        {t + "chain***.tmp", chained_start_malformed}, // wildcards
        {t + "chain?0?.tmp", chained_start_malformed},
        {t + "chain/...tmp", chained_start_malformed}, // a separator: a file in another folder
        {t + "chain\\...tmp", chained_start_malformed},
        {t + "chain 01.tmp", chained_start_malformed},
        {t + "chain-01.tmp", chained_start_malformed},
        {t + "chain\x01" "01.tmp", chained_start_malformed},
        {t + "chain\xE9" "01.tmp", chained_start_malformed},
        {t + "chain001.TMP", chained_start_malformed},
        {t + "chain001.tmpx", chained_start_malformed},
        {t + "chain01.tmp", chained_start_malformed},
        {t + "chain0001.tmp", chained_start_malformed},
        {t + "CHAIN001.tmp", chained_start_malformed},
        {t + "../chain1.tmp", chained_start_malformed},
        {t + "chain001.tmp extra", chained_start_malformed}, // not at the end
        {t, chained_start_malformed},
        {"x" + t + "chain001.tmp", chained_start_malformed}, // glued to the argument before it
    };
    for (const form_case& c : cases) {
        std::string why;
        EXPECT_EQ(chained_start_check(c.line, &why), c.form) << c.line;
        // why is filled in only for a malformed form.
        EXPECT_EQ(why.empty(), c.form != chained_start_malformed) << c.line << ": " << why;
    }
}

// A folder of files a crafted argument might reach: chain files of every
// name a pattern of the tag's name would match, one that is a valid chain
// file, a folder, and files elsewhere.
struct decoy_folder {
    // Puts files under names a loose match on the chain pattern could reach, plus the valid
    // chain001.tmp and a subfolder. It takes the snapshot last, so before records everything as
    // made.
    explicit decoy_folder(const temp_folder& here, const std::string& chain_001) : here(here) {
        for (const char* name : {"chain002.tmp", "chainabc.tmp", "chain1.tmp", "chain***.tmp", "chain?0?.tmp",
                                 "chain0001.tmp", "chain001.TMP", "other.tmp", "chain001.tmp.bak"})
            here.write(name, std::string("decoy ") + name);
        here.write("chain001.tmp", chain_001);
        EXPECT_EQ(::mkdir(here.at("chain").c_str(), 0700), 0);
        here.write("chain/...tmp", "decoy in a folder");
        before = snapshot();
    }
    // Every name in the folder and its subfolder with its bytes.
    std::vector<std::pair<std::string, std::string>> snapshot() const {
        std::vector<std::pair<std::string, std::string>> files;
        // The subfolder is recorded as "(folder)" instead of being read. Its files are listed
        // under their "chain/" path.
        for (const std::string& name : here.names())
            files.emplace_back(name, name == "chain" ? std::string("(folder)") : here.read(name));
        for (const auto& entry : std::filesystem::directory_iterator(here.at("chain")))
            files.emplace_back("chain/" + entry.path().filename().string(),
                               here.read("chain/" + entry.path().filename().string()));
        return files;
    }
    // A reference, so a decoy_folder must not outlive the temp_folder it was given.
    const temp_folder& here;
    std::vector<std::pair<std::string, std::string>> before;
};

TEST_F(ChainedStart, MalformedCommandLinesTouchNoFileAndNoFolder) {
    const std::string valid = chain_file(there.path(), text_display("", 0), entry_data(saved_values()));
    const decoy_folder decoys(here, valid);
    const std::string t = tag;
    for (const std::string& line :
         {t + "chain***.tmp", t + "chain?0?.tmp", t + "chain/...tmp", t + "chain\\...tmp", t + "chain001.TMP",
          t + "chain0001.tmp", t + "chain001.tmp extra", "x" + t + "chain001.tmp", t + "chain1.tmp"}) {
        command_line_text = line;
        restore();
        EXPECT_EQ(command_line_text, line);
        EXPECT_EQ(error_state.error_pending, 0) << line;
        EXPECT_EQ(decoys.snapshot(), decoys.before) << line;
        EXPECT_EQ(current_directory(), real(here.path())) << line;
    }
    expect_entries_untouched();

    // The one file the well-formed line names goes; nothing else does.
    command_line_text = t + "chain001.tmp";
    restore();
    EXPECT_EQ(converter.face_count, 7);
    EXPECT_EQ(current_directory(), real(there.path()));
    // The expected listing is before without chain001.tmp.
    std::vector<std::pair<std::string, std::string>> expected = decoys.before;
    std::erase_if(expected, [](const auto& file) { return file.first == "chain001.tmp"; });
    EXPECT_EQ(decoys.snapshot(), expected);
}

TEST_F(ChainedStart, MissingChainFileIsReportedAndNeverMade) {
    const decoy_folder decoys(here, "not read");
    // A well-formed name with no file behind it reports 53. The line is shortened, and no file is
    // created.
    command_line_text = std::string("y ") + tag + "chain999.tmp";
    restore();
    EXPECT_EQ(error_state.error_pending, 53); // File not found
    EXPECT_FALSE(here.exists("chain999.tmp"));
    EXPECT_EQ(decoys.snapshot(), decoys.before);
    EXPECT_EQ(current_directory(), real(here.path()));
    EXPECT_EQ(command_line_text, "y");
    expect_entries_untouched();
}

TEST_F(ChainedStart, ChainFileThatIsAFifoOrASocketIsMalformedAndNeverOpened) {
    // A FIFO's open would wait for a writer for ever: the restore must not
    // get there. Run in a child with an alarm, so that a restore that
    // waits fails the test instead of holding it.
    ASSERT_EQ(::mkfifo(here.at("chain011.tmp").c_str(), 0600), 0);
    // A link to the FIFO, and a link to a device, each under a well-formed name. The check has to
    // look at the file itself, not the link.
    ASSERT_EQ(::symlink("chain011.tmp", here.at("chain012.tmp").c_str()), 0); // a link to it
    ASSERT_EQ(::symlink("/dev/null", here.at("chain013.tmp").c_str()), 0);    // a device
    for (const char* name : {"chain011.tmp", "chain012.tmp", "chain013.tmp"}) {
        const std::string line = std::string("z ") + tag + name;
        std::string why;
        EXPECT_EQ(chained_start_check(line, &why), chained_start_malformed) << name;
        EXPECT_EQ(why, "a chain file must be a regular file, not a FIFO, a socket or a device");
        // The threadsafe style runs the child in a fresh process of the test program. The child
        // exits 0 only if the line is unchanged and no error is pending. If the alarm fires during
        // a blocked open, the child is killed and does not exit with 0.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                ::alarm(5);
                command_line_text = line;
                restore();
                std::_Exit(command_line_text == line && error_state.error_pending == 0 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << name;
    }
    // The FIFO is neither opened nor deleted.
    EXPECT_TRUE(here.exists("chain011.tmp"));
    expect_entries_untouched();
}

TEST_F(ChainedStart, ReadOnlyChainFileIsReadAndDeleted) {
    here.write("chain010.tmp", chain_file(there.path(), text_display("", 0), entry_data(saved_values())));
    // Read-only for its owner. It is still read and then deleted, because deleting a file depends
    // on the folder's permissions, not the file's.
    ASSERT_EQ(::chmod(here.at("chain010.tmp").c_str(), 0400), 0);
    command_line_text = std::string(tag) + "chain010.tmp";
    restore();
    EXPECT_EQ(error_state.error_pending, 0);
    EXPECT_EQ(converter.face_count, 7);
    EXPECT_FALSE(here.exists("chain010.tmp"));
}

// The program refuses a malformed chained start before its console starts,
// in the terminal and in the window mode alike: one line on standard error,
// the usage status, and the folder as it was.
TEST(ChainedStartProgram, MalformedTagIsRefusedBeforeTheConsoleStarts) {
    temp_folder here;
    const decoy_folder decoys(here, "a chain file");
    const std::string t = tag;
    for (const bool terminal : {true, false}) {
        for (const std::string& argument : {t + "chain***.tmp", t + "chain/...tmp", t + "chain001.TMP"}) {
            // Without a display: a start that got past the check would say
            // that it has none, with another status.
            std::vector<std::string> argv{"env", "-u", "DISPLAY", PLYCONV_PROGRAM};
            if (terminal) argv.push_back("--terminal");
            argv.push_back(argument);
            const batch_result r = run_command(here, argv, 20);
            EXPECT_EQ(r.status, 64) << argument << "\n" << r.err;
            EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
            EXPECT_EQ(r.err.rfind("plyconv: chained start refused: ", 0), 0u) << r.err;
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(decoys.snapshot(), decoys.before) << argument;
        }
    }
}

TEST(ChainedStartProgram, ChainFileThatIsAFifoIsRefusedBeforeTheConsoleStarts) {
    temp_folder here;
    ASSERT_EQ(::mkfifo(here.at("chain001.tmp").c_str(), 0600), 0);
    for (const bool terminal : {true, false}) {
        std::vector<std::string> argv{"env", "-u", "DISPLAY", PLYCONV_PROGRAM};
        if (terminal) argv.push_back("--terminal");
        argv.push_back(std::string(tag) + "chain001.tmp");
        const batch_result r = run_command(here, argv, 20);
        EXPECT_EQ(r.status, 64) << r.err;
        // The whole of standard error is the one refusal line, and the FIFO stays the only entry
        // in the folder.
        EXPECT_EQ(r.err, "plyconv: chained start refused: a chain file must be a regular file, not a FIFO, a socket "
                         "or a device\n");
        EXPECT_EQ(here.names(), std::vector<std::string>{"chain001.tmp"});
    }
}

} // namespace
