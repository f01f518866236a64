// The fuzz targets' seed corpus and every case the fuzzers once failed on
// (fuzz/regressions), replayed through the same session checks as ordinary
// tests, in the ordinary builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz_session.h"
#include "runtime/files/byte_source.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The files of the target's corpus and regression folders.
std::vector<fs::path> cases_of(const std::string& target) {
    std::vector<fs::path> cases;
    for (const char* kind : {"corpus", "regressions"}) {
        const fs::path folder = fs::path(PLYCONV_FUZZ_DIR) / kind / target;
        if (!fs::is_directory(folder)) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file()) cases.push_back(entry.path());
    }
    std::sort(cases.begin(), cases.end());
    return cases;
}

using session_entry = std::string (*)(const uint8_t*, size_t);

void replay(const std::string& target, session_entry entry) {
    const std::vector<fs::path> cases = cases_of(target);
    ASSERT_FALSE(cases.empty()) << "no cases for " << target;
    for (const fs::path& c : cases) {
        const std::string bytes = read_file(c);
        EXPECT_EQ(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "") << c;
    }
}

TEST(FuzzCases, HeaderReaderCasesHoldTheSessionChecks) { replay("fuzz_ply_header", fuzz_session_read_header); }

TEST(FuzzCases, ConversionCasesHoldTheSessionChecks) { replay("fuzz_conversion", fuzz_session_convert); }

TEST(FuzzCases, ConversionCasesConvertAlikeAtOnceAndStepwise) {
    replay("fuzz_conversion", fuzz_session_compare_at_once);
}

TEST(FuzzCases, VariantCasesConvertAlikeAtOnceAndStepwiseAsBatchModeReadsThem) {
    byte_source_read_variants(true);
    replay("fuzz_variants", fuzz_session_compare_at_once);
    byte_source_read_variants(false);
}

} // namespace
