// The copy's cleaning scans: done at once they leave current_text,
// header_text and scan_index exactly as the statements do one by one.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "converter/converter_state.h"
#include "converter/copy_scans.h"
#include "runtime/control/errors.h"
#include "runtime/control/run_state.h"

namespace {

constexpr copy_scan_lines lines = {316, 317, 318, 319};

struct scan_result {
    std::string current, header;
    double scan_index;
    bool operator==(const scan_result&) const = default;
};

std::ostream& operator<<(std::ostream& out, const scan_result& r) {
    return out << "current \"" << r.current << "\" header \"" << r.header << "\" scan_index " << r.scan_index;
}

// Sets the line being cleaned as the copy leaves it before a scan: the text,
// its measured length, and a header_text left from before.
void start_line(const std::string& text) {
    converter_state& s = converter;
    string_assign(&s.current_text, string_from_bytes(text.data(), static_cast<int32_t>(text.size())));
    string_assign(&s.header_text, string_from_text("left from the line before"));
    s.line_length = static_cast<float>(text.size());
    s.scan_index = 12345;
}

scan_result seen() {
    const converter_state& s = converter;
    return {std::string(reinterpret_cast<const char*>(s.current_text.bytes), static_cast<size_t>(s.current_text.length)),
            std::string(reinterpret_cast<const char*>(s.header_text.bytes), static_cast<size_t>(s.header_text.length)),
            s.scan_index};
}

scan_result stepwise(const std::string& text, copy_scan_kind kind) {
    start_line(text);
    const statement_runner run;
    copy_scan_stepwise(run, lines, kind);
    return seen();
}

scan_result at_once(const std::string& text, copy_scan_kind kind) {
    start_line(text);
    EXPECT_TRUE(copy_scan_at_once(kind)) << '"' << text << '"';
    return seen();
}

TEST(CopyScans, KnownLinesCleanAsExpected) {
    const struct {
        const char* line;
        copy_scan_kind kind;
        const char* cleaned;
    } cases[] = {
        {"1.5000    2.2500  -3.0000,", copy_scan_spaces, "1.5000 2.2500 -3.0000,"},
        {"a      b", copy_scan_spaces, "a b"},
        {"   lead and trail   ", copy_scan_spaces, " lead and trail "},
        {"no pairs", copy_scan_spaces, "no pairs"},
        {"1, 2 , 3 ,", copy_scan_commas, "1, 2, 3,"},
        {"a   , b", copy_scan_commas, "a, b"},
        {" ,", copy_scan_commas, ","},
        {" , ,", copy_scan_commas, ",,"},
        {"", copy_scan_spaces, ""},
        {" ", copy_scan_commas, " "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stepwise(c.line, c.kind).current, c.cleaned) << '"' << c.line << '"';
        EXPECT_EQ(at_once(c.line, c.kind).current, c.cleaned) << '"' << c.line << '"';
    }
}

TEST(CopyScans, AtOnceLeavesWhatTheStatementsLeave) {
    // Short lines over an alphabet rich in spaces and commas, every length
    // from empty up, so that runs touch both ends and each other.
    std::mt19937 random(11);
    const std::string alphabet = "  ,,a1-. ";
    for (int i = 0; i < 20000; ++i) {
        std::string text(static_cast<size_t>(random() % 24), ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        for (copy_scan_kind kind : {copy_scan_spaces, copy_scan_commas}) {
            const scan_result expected = stepwise(text, kind);
            EXPECT_EQ(at_once(text, kind), expected) << '"' << text << "\" kind " << kind;
        }
    }
}

TEST(CopyScans, StatementsRunWhenSomethingWaitsOrTheLengthIsNotTheLines) {
    start_line("a  b");
    run_state.event_pending.store(1);
    EXPECT_FALSE(copy_scan_at_once(copy_scan_spaces));
    run_state.event_pending.store(0);
    EXPECT_EQ(seen().current, "a  b");

    start_line("a  b");
    error_state.error_pending = 62;
    EXPECT_FALSE(copy_scan_at_once(copy_scan_spaces));
    error_state.error_pending = 0;

    // A measured length other than the line's (the measure statement's
    // result lost): only the statements know which pairs they reach.
    start_line("a  b  c");
    converter.line_length = 3;
    EXPECT_FALSE(copy_scan_at_once(copy_scan_spaces));
    const statement_runner run;
    copy_scan(run, lines, copy_scan_spaces);
    EXPECT_EQ(seen().current, "a b  c");
}

} // namespace
