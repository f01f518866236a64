// What the names of a batch command mean for the files, before anything is
// converted: OUTBASEs that name folders get the input's name, extensions of
// the outputs are dropped, a second PLY file as OUTBASE, a missing folder,
// standard input twice or into a folder, and two inputs a folder would give
// one name are refused, each naming what is wrong.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <climits>
#include <string>
#include <vector>

#include "frontends/batch/batch_outputs.h"
#include "temp_folder.h"

namespace {

struct outputs_case {
    const char* name;
    std::vector<std::string> pairs; // INPUT, OUTBASE, ...
    std::string output_dir;         // -o
    std::vector<std::string> bases; // the OUTBASEs made
    std::string complaint;          // else
};

const std::string long_name(249, 'n'); // with "x/" and ".ply" a name of 255 bytes

const outputs_case outputs_cases[] = {
    {"PlainBaseAsGiven", {"a.ply", "  base  "}, "", {"  base  "}, ""},
    {"FolderWithASlash", {"scans/a.ply", "out/"}, "", {"out/a"}, ""},
    {"FolderWithABackslash", {"scans\\a.PLY", "out\\"}, "", {"out\\a"}, ""},
    {"ExistingFolderWithoutASlash", {"a.ply", "out"}, "", {"out/a"}, ""},
    {"FolderThroughALink", {"a.ply", "link"}, "", {"link/a"}, ""},
    {"InputWithoutPlyKeepsItsName", {"mesh", "out/"}, "", {"out/mesh"}, ""},
    {"InputThatIsOnlyTheExtension", {".ply", "out/"}, "", {"out/.ply"}, ""},
    {"MissingFolderWithASlash", {"a.ply", "nodir/"}, "", {}, "no folder nodir/ (OUTBASE of a.ply)"},
    {"FileWithASlash", {"a.ply", "a.ply/"}, "", {}, "a.ply/ is not a folder (OUTBASE of a.ply)"},
    {"SecondPlyFile", {"a.ply", "b.ply"}, "", {}, "a.ply b.ply: OUTBASE ends in .ply, but pairs are INPUT OUTBASE (to "
                                                 "convert files into a folder: -o DIR)"},
    {"SecondPlyFileInCapitals", {"a.ply", "B.PLY"}, "", {}, "a.ply B.PLY: OUTBASE ends in .ply, but pairs are INPUT "
                                                           "OUTBASE (to convert files into a folder: -o DIR)"},
    {"StlDropped", {"a.ply", "k.stl"}, "", {"k"}, ""},
    {"WrlInCapitalsDropped", {"a.ply", "sub/k.WRL"}, "", {"sub/k"}, ""},
    {"IvDropped", {"a.ply", " k.iv "}, "", {"k"}, ""},
    {"OnlyOneExtensionDropped", {"a.ply", "k.stl.iv"}, "", {"k.stl"}, ""},
    {"ExtensionAlone", {"a.ply", ".stl"}, "", {}, "OUTBASE .stl of a.ply is an extension alone: give a name"},
    {"EmptyBase", {"a.ply", " "}, "", {}, "OUTBASE for \"a.ply\" is empty: the outputs would be the hidden files .wrl, "
                                           ".iv and .stl"},
    {"OutputDirectory", {"a.ply", "", "scans/b.ply", ""}, "out", {"out/a", "out/b"}, ""},
    {"OutputDirectoryMissing", {"a.ply", ""}, "nodir", {}, "no folder nodir (-o)"},
    {"OutputDirectoryIsAFile", {"a.ply", ""}, "a.ply", {}, "a.ply is not a folder (-o)"},
    {"TwoInputsOneName", {"a.ply", "", "scans/a.PLY", ""}, "out", {}, "a.ply and scans/a.PLY would both be written as out/a.wrl, .iv and .stl"},
    {"StandardInputOnce", {"-", "x", "a.ply", "y"}, "", {"x", "y"}, ""},
    {"StandardInputTwice", {"-", "x", "-", "y"}, "", {}, "- (standard input) is given as INPUT more than once; it can be read once"},
    {"StandardInputIntoAFolder", {"-", "out/"}, "", {}, "- (standard input) has no name to give its outputs in out/: "
                                                        "give OUTBASE as a name in the folder"},
    // Names of any bytes but NUL, up to the system's limit for a path.
    {"CommaAndQuoteInNames", {"a.ply", "a", "b,c.ply", "\"b"}, "", {"a", "\"b"}, ""},
    {"FolderNameOf255Bytes", {"x/" + long_name + ".ply", "output/"}, "", {"output/" + long_name}, ""},
    {"NameBeyondTheSystemLimit", {"a.ply", "o/" + std::string(PATH_MAX, 'n')}, "", {},
     "\"o/" + std::string(198, 'n') + "...\": longer than the system's limit of " + std::to_string(PATH_MAX - 1) +
         " bytes for a path"},
    // Two pairs that would write the same files, however each is spelled.
    {"TwoPairsOneBase", {"a.ply", "k.stl", "scans/b.ply", " k "}, "", {}, "a.ply and scans/b.ply would both be written as k.wrl, .iv and .stl"},
    {"PairAndFolderOneBase", {"a.ply", "out/a", "scans/a.ply", "out/"}, "", {}, "a.ply and scans/a.ply would both be written as out/a.wrl, .iv and .stl"},
};

class BatchOutputs : public testing::TestWithParam<outputs_case> {
protected:
    void SetUp() override {
        before_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
        std::filesystem::create_directories("out");
        std::filesystem::create_directories("output");
        std::filesystem::create_directories("scans");
        folder_.write("a.ply", "");
        ::symlink("out", "link");
    }
    void TearDown() override { std::filesystem::current_path(before_); }

private:
    temp_folder folder_;
    std::filesystem::path before_;
};

TEST_P(BatchOutputs, MakeTheBasesOrRefuseBeforeAnythingIsConverted) {
    const outputs_case& c = GetParam();
    batch_request request;
    request.output_dir = c.output_dir;
    for (size_t i = 0; i < c.pairs.size(); i += 2) request.pairs.push_back({c.pairs[i], c.pairs[i + 1]});
    std::string complaint;

    const bool resolved = batch_outputs_resolve(&request, &complaint);

    EXPECT_EQ(complaint, c.complaint);
    ASSERT_EQ(resolved, c.complaint.empty());
    if (!resolved) return;
    std::vector<std::string> bases;
    for (const batch_pair& pair : request.pairs) bases.push_back(pair.output_base);
    EXPECT_EQ(bases, c.bases);
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchOutputs, testing::ValuesIn(outputs_cases),
                         [](const testing::TestParamInfo<outputs_case>& info) { return std::string(info.param.name); });

} // namespace
