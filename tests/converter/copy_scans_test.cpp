// The copy's cleaning scans, statement by statement: what they make of a
// line, and that it is what the plain model of each whole scan makes (the
// model the copy's quick cleaning is checked against).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "converter/converter_state.h"
#include "converter/copy_scans.h"
#include "copy_model.h"

namespace {

constexpr copy_scan_lines lines = {316, 317, 318, 319};

struct scan_result {
    std::string current, header;
    double scan_index;
};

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
    copy_scan(run, lines, kind);
    return seen();
}

// The whole scan's result by the model.
std::string modelled(const std::string& text, copy_scan_kind kind) {
    std::string out(text.size(), '\0');
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    auto* to = reinterpret_cast<uint8_t*>(out.data());
    const int32_t length = static_cast<int32_t>(text.size());
    out.resize(static_cast<size_t>(kind == copy_scan_spaces ? copy_model_collapse_space_runs(bytes, length, to)
                                                            : copy_model_drop_spaces_before_commas(bytes, length, to)));
    return out;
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
        EXPECT_EQ(modelled(c.line, c.kind), c.cleaned) << '"' << c.line << '"';
    }
}

TEST(CopyScans, StatementsDoWhatTheModelDoes) {
    // Short lines over an alphabet rich in spaces and commas, every length
    // from empty up, so that runs touch both ends and each other. A cut
    // leaves header_text the cleaned line too; the loop variable ends at 0
    // after its passes, or stays at its first value when there is none.
    std::mt19937 random(11);
    const std::string alphabet = "  ,,a1-. ";
    for (int i = 0; i < 20000; ++i) {
        std::string text(static_cast<size_t>(random() % 24), ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        for (copy_scan_kind kind : {copy_scan_spaces, copy_scan_commas}) {
            const scan_result r = stepwise(text, kind);
            const std::string expected = modelled(text, kind);
            ASSERT_EQ(r.current, expected) << '"' << text << "\" kind " << kind;
            EXPECT_EQ(r.header, expected == text ? "left from the line before" : expected) << '"' << text << '"';
            EXPECT_EQ(r.scan_index, text.size() >= 2 ? 0.0 : static_cast<double>(text.size()) - 1) << '"' << text << '"';
        }
    }
}

} // namespace
