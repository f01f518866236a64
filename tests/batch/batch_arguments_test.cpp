// The words of a batch command taken apart: options anywhere among the
// names, "--" ending them, values joined or following, short options
// bundled, help and version where they stand, and the usage errors each
// named by what is wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/batch/batch_arguments.h"

namespace {

// One parsing case; its name becomes the test's name through the lambda below, so each must be a
// distinct identifier of letters and digits.
struct arguments_case {
    const char* name;
    std::vector<std::string> arguments;
    // Compared with request.pairs flattened in order, each pair giving its input and then its
    // output base, so "InputAlone" expects the base made by dropping ".PLY" from the input.
    std::vector<std::string> pairs; // INPUT, OUTBASE, INPUT, OUTBASE ... (OUTBASE "" with -o)
    // jobs, quiet and output_dir are only checked when the read succeeds; refused cases keep the
    // defaults 1, false and "" only to fill the row.
    int jobs;
    bool quiet;
    std::string output_dir;
    std::string complaint; // a usage error, else ""
};

// Cases with a complaint list no pairs, since nothing after the refusal is compared.
const arguments_case arguments_cases[] = {
    {"OnePair", {"a.ply", "a"}, {"a.ply", "a"}, 1, false, "", ""},
    {"OptionsBefore", {"-q", "-j", "2", "a.ply", "a"}, {"a.ply", "a"}, 2, true, "", ""},
    {"OptionsAfter", {"a.ply", "a", "-q", "-j3"}, {"a.ply", "a"}, 3, true, "", ""},
    {"OptionsBetweenPairs", {"a.ply", "a", "--jobs=4", "b.ply", "b", "--quiet"}, {"a.ply", "a", "b.ply", "b"}, 4,
     true, "", ""},
    {"JobsLongWithItsValueAfter", {"--jobs", "5", "a.ply", "a"}, {"a.ply", "a"}, 5, false, "", ""},
    {"BundledShortOptions", {"-qj2", "a.ply", "a"}, {"a.ply", "a"}, 2, true, "", ""},
    {"OutputDirectory", {"-o", "out", "a.ply", "b.ply"}, {"a.ply", "", "b.ply", ""}, 1, false, "out", ""},
    {"OutputDirectoryJoined", {"a.ply", "-oout/", "b.ply"}, {"a.ply", "", "b.ply", ""}, 1, false, "out/", ""},
    {"OutputDirectoryLong", {"--output-dir=out", "-q", "a.ply"}, {"a.ply", ""}, 1, true, "out", ""},
    {"OutputDirectoryLongWithItsValueAfter", {"a.ply", "--output-dir", "out"}, {"a.ply", ""}, 1, false, "out", ""},
    {"OutputDirectoryInABundle", {"-qo", "out", "a.ply"}, {"a.ply", ""}, 1, true, "out", ""},
    {"DashIsAName", {"-", "a"}, {"-", "a"}, 1, false, "", ""},
    {"DashedNamesAfterTheEndOfOptions", {"-q", "--", "-q", "-j"}, {"-q", "-j"}, 1, true, "", ""},
    {"UnknownShort", {"-n", "a.ply", "a"}, {}, 1, false, "", "unknown option '-n'"},
    {"UnknownInABundle", {"-qn", "a.ply", "a"}, {}, 1, false, "", "unknown option '-n' in '-qn'"},
    {"UnknownLong", {"a.ply", "a", "--fast"}, {}, 1, false, "", "unknown option '--fast'"},
    {"DashedNameWithoutTheEndOfOptions", {"-x.ply", "x"}, {}, 1, false, "", "unknown option '-x' in '-x.ply'"},
    {"QuietWithAValue", {"--quiet=yes", "a.ply", "a"}, {}, 1, false, "", "option '--quiet' takes no value"},
    {"JobsWithoutNumber", {"a.ply", "a", "-j"}, {}, 1, false, "", "-j wants a number of processes"},
    {"JobsZero", {"-j", "0", "a.ply", "a"}, {}, 1, false, "", "-j 0: the number of processes must be 1 to 1024"},
    {"JobsTooMany", {"-j100000", "a.ply", "a"}, {}, 1, false, "", "-j 100000: the number of processes must be 1 to 1024"},
    {"JobsLongNotANumber", {"--jobs=two", "a.ply", "a"}, {}, 1, false, "", "--jobs two: the number of processes must be 1 to 1024"},
    {"OutputDirectoryWithoutFolder", {"a.ply", "-o"}, {}, 1, false, "", "-o wants a folder"},
    {"OutputDirectoryEmpty", {"--output-dir=", "a.ply"}, {}, 1, false, "", "--output-dir wants a folder"},
    {"OutputDirectoryWithoutInput", {"-o", "out"}, {}, 1, false, "", "-o out wants at least one INPUT to convert into it"},
    {"Nothing", {}, {}, 1, false, "", "--batch wants INPUT and OUTBASE (or -o DIR and INPUT)"},
    {"OptionsAlone", {"-q"}, {}, 1, false, "", "--batch wants INPUT and OUTBASE (or -o DIR and INPUT)"},
    {"InputAlone", {"scans/a.PLY"}, {"scans/a.PLY", "scans/a"}, 1, false, "", ""},
    {"InputAloneWithoutPly", {"a"}, {}, 1, false, "", "INPUT a has no OUTBASE (alone, an INPUT must end in .ply)"},
    {"VerboseAndQuietLastWins", {"-v", "a.ply", "a", "-q"}, {"a.ply", "a"}, 1, true, "", ""},
    {"LastPairWithoutBase", {"a.ply", "a", "b.ply"}, {}, 1, false, "",
     "--batch wants pairs of INPUT and OUTBASE; the last INPUT, b.ply, has no OUTBASE"},
    {"ErrorBeforeHelpIsReported", {"-n", "--help"}, {}, 1, false, "", "unknown option '-n'"},
};

// The pointers come from each string's data(), so words must outlive the returned vector and must
// not be resized or reassigned while it is used.
std::vector<char*> argv_of(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    // The closing nullptr matches the argv[argc] convention, but argc passed below is
    // words.size(), so the first word is argv[0] with no program name before it.
    argv.push_back(nullptr);
    return argv;
}

class BatchArguments : public testing::TestWithParam<arguments_case> {};

TEST_P(BatchArguments, AreReadIntoARequestOrRefused) {
    const arguments_case& c = GetParam();
    // A copy, because argv_of needs non-const strings to get writable char pointers and the
    // parameter is const.
    std::vector<std::string> words = c.arguments;
    std::vector<char*> argv = argv_of(words);
    batch_request request;
    std::string complaint;

    const bool read = batch_arguments_read(static_cast<int>(words.size()), argv.data(), &request, &complaint);

    // The read must succeed exactly when no complaint is expected, and the complaint text must
    // match byte for byte, being empty on success.
    EXPECT_EQ(read, c.complaint.empty());
    EXPECT_EQ(complaint, c.complaint);
    // After a refusal the request's contents are not checked.
    if (!read) return;
    std::vector<std::string> pairs;
    for (const batch_pair& pair : request.pairs) {
        pairs.push_back(pair.input);
        pairs.push_back(pair.output_base);
    }
    EXPECT_EQ(pairs, c.pairs);
    EXPECT_EQ(request.jobs, c.jobs);
    EXPECT_EQ(request.quiet, c.quiet);
    EXPECT_EQ(request.output_dir, c.output_dir);
    // No table case asks for help or version, so every successful read here must leave both flags
    // false.
    EXPECT_FALSE(request.help);
    EXPECT_FALSE(request.version);
}

// The third argument names each instantiated test after its case instead of its index.
INSTANTIATE_TEST_SUITE_P(Cases, BatchArguments, testing::ValuesIn(arguments_cases),
                         [](const testing::TestParamInfo<arguments_case>& info) { return std::string(info.param.name); });

// Help and version are accepted wherever they stand, even with an unknown option after them ("-V",
// "-n"); the table's "ErrorBeforeHelpIsReported" shows an unknown option before them still
// refuses.
TEST(BatchArgumentsHelp, HelpAndVersionWhereverTheyStandAndWhateverFollows) {
    const struct {
        std::vector<std::string> arguments;
        bool help, version;
    } cases[] = {
        {{"-h"}, true, false},
        {{"a.ply", "a", "--help"}, true, false},
        {{"-qh"}, true, false},
        {{"-V", "-n"}, false, true},
        {{"a.ply", "--version", "b.ply"}, false, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words = c.arguments;
        std::vector<char*> argv = argv_of(words);
        batch_request request;
        std::string complaint;
        // On a refusal the complaint is streamed into the failure message, since this loop
        // compares no complaint text.
        EXPECT_TRUE(batch_arguments_read(static_cast<int>(words.size()), argv.data(), &request, &complaint))
            << complaint;
        // words[0] labels which case failed; every case here has at least one word, so the index
        // is in range.
        EXPECT_EQ(request.help, c.help) << words[0];
        EXPECT_EQ(request.version, c.version) << words[0];
    }
}

} // namespace
