// Digit templates: the field scanner, literal text and positions, the text
// of a value in each kind of field, rounding, overflow and the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "runtime/errors/errors.h"
#include "runtime/errors/run_state.h"
#include "runtime/strings/byte_string.h"
#include "runtime/strings/template_format.h"

namespace {

// Three 15-column fields; the calls return 16, 32 and then 0 after the closing comma.
const char* const converter_template = "##########.#### ##########.#### ##########.####,";

struct line_result {
    std::string text;
    int32_t error = 0;
    // Lets a test see where each following call would resume.
    std::vector<int32_t> positions; // what each call returned
};

void clear_errors() {
    // Clears the whole error state and any pending event, so one case's error does not reach the
    // next.
    error_state = {};
    run_state.event_pending = 0;
}

// Builds one line the way the converter does: an output variable and a
// template variable, one call per value from the position the previous call
// returned, while no error is pending.
line_result format_line(const std::string& pattern, const std::vector<float>& values, int32_t start = 0) {
    clear_errors();
    // The height taken here is checked after the calls to prove that no call left temporaries
    // behind.
    const int32_t mark = string_temporaries_height();
    byte_string output{};
    byte_string text{};
    string_assign(&text, string_from_bytes(pattern.data(), static_cast<int32_t>(pattern.size())));
    line_result r;
    int32_t position = start;
    for (float v : values) {
        // Stops at the first error, so the text holds what was appended up to the failing value.
        if (error_is_pending()) break;
        position = format_float32_with_template(&text, v, position, &output);
        r.positions.push_back(position);
    }
    r.text.assign(reinterpret_cast<const char*>(output.bytes), static_cast<size_t>(output.length));
    r.error = error_state.error_pending;
    EXPECT_EQ(string_temporaries_height(), mark) << "a call left temporaries behind";
    string_release(&output);
    string_release(&text);
    release_statement_temporaries(mark);
    clear_errors();
    return r;
}

// A single value from position 0; only the text is returned.
std::string format_one(const std::string& pattern, float value) { return format_line(pattern, {value}).text; }

// A digit record from the significant digits (zero-padded to 256).
digit_record make_record(const char* digits, int32_t integer_digits, bool negative) {
    // integer_digits places the decimal point: "12345" with 2 reads as 12.345. count defaults to
    // 256, so every padded digit counts.
    digit_record r{};
    std::memset(r.digits, '0', sizeof r.digits);
    std::memcpy(r.digits, digits, std::strlen(digits));
    r.count = 256;
    r.integer_digits = integer_digits;
    r.negative = negative;
    r.exponent_letter = 'E';
    return r;
}

std::string format_record(const char* pattern, const digit_record& record) {
    clear_errors();
    byte_string output{};
    byte_string text{};
    string_assign(&text, string_from_text(pattern));
    // Always from position 0, and the returned position is not used.
    format_with_template(&text, 0, &output, record);
    std::string s(reinterpret_cast<const char*>(output.bytes), static_cast<size_t>(output.length));
    string_release(&output);
    string_release(&text);
    clear_errors();
    return s;
}

struct field_case {
    const char* pattern;
    float value;
    const char* expected;
};

void expect_fields(const field_case* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const field_case& c = cases[i];
        // A fresh line per case, and no case may raise an error.
        const line_result r = format_line(c.pattern, {c.value});
        EXPECT_EQ(r.text, c.expected) << c.pattern << " with " << c.value;
        EXPECT_EQ(r.error, 0) << c.pattern << " with " << c.value;
    }
}

// ---------------------------------------------------------------------------
// The converter's line.

TEST(TemplateFormat, ConverterLine) {
    // Each value is right-aligned in its 15 columns and followed by its literal, and the comma
    // ends the line.
    const line_result r = format_line(converter_template, {1.5f, -1.5f, 0.0f});
    EXPECT_EQ(r.text, "         1.5000         -1.5000          0.0000,");
    EXPECT_EQ(r.positions, (std::vector<int32_t>{16, 32, 0}));
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(format_line(converter_template, {1.5f, -2.25f, 0.0f}).text,
              "         1.5000         -2.2500          0.0000,");
}

TEST(TemplateFormat, ConverterFieldEdgeCases) {
    // 12345678901.0f is stored as 12345678848. Eleven digits do not fit, so "%" is prefixed and
    // the field grows. -1000000000 needs ten digits, but a negative value has only nine places.
    // -999999936 and 9999998976 exactly fill them. -0.00001 rounds to zero but keeps its "-".
    const field_case cases[] = {
        {"##########.####", -0.0f, "        -0.0000"},
        {"##########.####", 0.25f, "         0.2500"},
        {"##########.####", 123456.789f, "    123456.7891"},
        {"##########.####", 0.00005f, "         0.0000"},
        {"##########.####", 12345678901.0f, "%12345678848.0000"},
        {"##########.####", -1000000000.0f, "%-1000000000.0000"},
        {"##########.####", -999999936.0f, "-999999936.0000"},
        {"##########.####", 9999998976.0f, "9999998976.0000"},
        {"##########.####", 10000000000.0f, "%10000000000.0000"},
        {"##########.####", -0.00001f, "        -0.0000"},
    };
    expect_fields(cases, std::size(cases));
}

TEST(TemplateFormat, ExamplesOfTheFieldKinds) {
    // ".##" has no place for the "-", hence "%". "$$" floats the dollar next to the digits. 99.996
    // is stored as 99.996002..., which rounds to 100.00 and needs three integer places where the
    // field has two.
    const field_case cases[] = {
        {"###.##", -0.5f, " -0.50"},
        {".##", -0.5f, "%-.50"},
        {"+###.##", 5.0f, "+  5.00"},
        {"###.##-", -5.0f, "  5.00-"},
        {"**#.##", 1.5f, "**1.50"},
        {"$$#.##", 1.5f, " $1.50"},
        {"#,###.##", 1234567.5f, "%1,234,567.50"},
        {"##.##^^^^", 1234.5f, " 1.23E+03"},
        {"#.##", 0.006f, "0.01"},
        {"#.##", 0.0006f, "0.00"},
        {"#.##", 0.125f, "0.13"},
        {"##.##", 99.996f, "%100.00"},
    };
    expect_fields(cases, std::size(cases));
}

TEST(TemplateFormat, SignPlace) {
    // A lone leading "#" gives its place to the "-" and drops the 0, as in "-.50". A trailing "+"
    // shows either sign; a trailing "-" shows a space for positive values. With "$$##" the sign
    // goes before the dollar.
    const field_case cases[] = {
        {"###.##", 5.0f, "  5.00"},
        {"###.##", -5.0f, " -5.00"},
        {"#.##", -0.5f, "-.50"},
        {"#.##", -0.0f, "-.00"},
        {"+.##", -0.05f, "-.05"},
        {"+#.#", 0.0f, "+0.0"},
        {"##.##+", -1.5f, " 1.50-"},
        {"##.##+", 1.5f, " 1.50+"},
        {"##.##-", 1.5f, " 1.50 "},
        {"$$##", -5.0f, " -$5"},
        // The "-" needs a place the field does not have: the field widens.
        {".##", -0.05f, "%-.05"},
        {"##", -12.0f, "%-12"},
    };
    expect_fields(cases, std::size(cases));
}

TEST(TemplateFormat, FillAndLeadingZero) {
    // "**" fills the leading blanks with "*". A single integer place shows 0 for a value below
    // one, while ".##" shows no integer digit at all. Commas appear only between digits that are
    // printed: 123 in "##,###" has none.
    const field_case cases[] = {
        {"**##", 5.0f, "***5"},
        {"**$##.#", 5.0f, "***$5.0"},
        {"**#.##", 0.5f, "**0.50"},
        {"#", 0.0f, "0"},
        {".##", 0.0f, ".00"},
        {".##", 0.5f, ".50"},
        {"##.##", 0.5f, " 0.50"},
        {"##,###", 1234.0f, " 1,234"},
        {"##,###", 123.0f, "   123"},
    };
    expect_fields(cases, std::size(cases));
}

TEST(TemplateFormat, Overflow) {
    // On overflow, "%" is prefixed to the full text, with commas, sign and dollar still in place.
    // "**" is two integer places, so 123 does not fit.
    const field_case cases[] = {
        {"##", 123.0f, "%123"},
        {"#,###", 12345.0f, "%12,345"},
        {"#,###.##", -1234.5f, "%-1,234.50"},
        {"$$", 12.0f, "%$12"},
        {"**", 123.0f, "%123"},
        {"+#", -12.0f, "%-12"},
    };
    expect_fields(cases, std::size(cases));
}

// Rounding is half away from zero at the last printed place, on the exact
// digits of the stored value (not on a shorter rounded form of it).
TEST(TemplateFormat, RoundHalfAwayFromZero) {
    const field_case cases[] = {
        {"#.#", 0.25f, "0.3"},
        {"##.#", -0.25f, "-0.3"},
        {"#", 2.5f, "3"},
        {"#", 0.5f, "1"},
        {"#", 0.4f, "0"},
        {"#", 0.06f, "0"},
        {"#.###", 0.0005f, "0.001"},
        {"#.#", 0.35f, "0.3"}, // stored as 0.34999999403...
        {"#.#", 0.45f, "0.4"}, // stored as 0.44999998807...
        {"#.#", 0.55f, "0.6"}, // stored as 0.55000001192...
        {"##########.####", 0.00015f, "         0.0002"},  // 0.000150000007...
        {"##########.####", 0.00035f, "         0.0003"},  // 0.000349999987...
        {"##########.####", -0.00055f, "        -0.0005"}, // -0.000549999997...
        {"##########.####", 0.00065f, "         0.0007"},  // 0.000650000001...
    };
    expect_fields(cases, std::size(cases));
}

TEST(TemplateFormat, Carrying) {
    // 9.999 to two decimals carries to 10.00, which needs two integer places, so "#.##" overflows.
    // ".#" has no integer place, so 0.96 becomes "%1.0". In an exponent field, 9.996 becomes
    // 1.00E+01 instead of 10.00.
    const field_case cases[] = {
        {"#.##", 9.999f, "%10.00"},
        {"##.##", 9.999f, "10.00"},
        {".#", 0.96f, "%1.0"},
        {"#.#", 0.96f, "1.0"},
        {"#,###", 9999.5f, "%10,000"},
        {"##.##^^^^", 9.996f, " 1.00E+01"},
        {"##########.####", 0.99999f, "         1.0000"},
        {"##########.####", -9.99999f, "       -10.0000"},
    };
    expect_fields(cases, std::size(cases));
}

TEST(TemplateFormat, ExponentFields) {
    // "^^^^^" gives three exponent digits. With "#.##^^^^" the single integer place is kept for
    // the sign: a positive value shows 0 there, so 1234.5 becomes 0.12E+04. "#^^^^" has no such
    // spare place, so -5 overflows.
    const field_case cases[] = {
        {"##.##^^^^", -1234.5f, "-1.23E+03"},
        {"##.##^^^^^", 1234.5f, " 1.23E+003"},
        {"##.##^^^^", 0.000123f, " 1.23E-04"},
        {"+#.##^^^^", 1234.5f, "+1.23E+03"},
        {"#.##^^^^-", -1234.5f, "1.23E+03-"},
        {"#.##^^^^", 1234.5f, "0.12E+04"}, // the sign place shows 0
        {"#.##^^^^", -1234.5f, "-.12E+04"},
        {"#^^^^", 5.0f, "5E+00"},
        {"#^^^^", -5.0f, "%-5E+00"},
        {".#^^^^", 0.5f, " 5E-01"},
        {"##^^^^", 0.0f, " 0E+00"},
        {"$$#.##^^^^", 1234.5f, "$ 1.23E+03"},
        {"##.##^^^^", 3.4028235e38f, " 3.40E+38"},
    };
    expect_fields(cases, std::size(cases));
}

TEST(TemplateFormat, ExponentTooWideForItsDigits) {
    // A three-digit exponent does not fit "^^^^", so "%" is prefixed. "12" with -150 reads as
    // 1.2E-151. "^^^^^" has room for 150 and 149, so no "%" is needed.
    EXPECT_EQ(format_record("#.##^^^^", make_record("12", 150, false)), "%0.12E+150");
    EXPECT_EQ(format_record("##.##^^^^", make_record("12", -150, true)), "%-1.20E-151");
    EXPECT_EQ(format_record("##.##^^^^^", make_record("12", 150, false)), " 1.20E+149");
}

TEST(TemplateFormat, RecordsFromOtherFrontEnds) {
    EXPECT_EQ(format_record("###.###", make_record("12345", 2, false)), " 12.345");
    // The padded digits after "12345" are zeros, making this an exact half, which rounds away from
    // zero to 12.35.
    EXPECT_EQ(format_record("###.##", make_record("12345", 2, false)), " 12.35");
    // A short list is followed by zeros, and there is nothing to round on.
    digit_record short_list = make_record("96", 0, false);
    short_list.count = 2;
    EXPECT_EQ(format_record("#.####", short_list), "0.9600");
    // With count 2 only "96" is significant, and it rounds to 1.0. With count 1 the "6" still in
    // the array is ignored, so nothing rounds up.
    EXPECT_EQ(format_record("#.#", short_list), "1.0");
    short_list.count = 1;
    EXPECT_EQ(format_record("#.#", short_list), "0.9");
}

TEST(TemplateFormat, WideFieldsAreWhole) {
    const std::string hashes(600, '#');
    // 600 integer places: 599 blanks and "1". The 600-place fraction shows "5" and 599 zeros. In a
    // 300-place field, "-1" uses two places, leaving 298 blanks.
    EXPECT_EQ(format_one(hashes, 1.0f), std::string(599, ' ') + "1");
    EXPECT_EQ(format_one("." + hashes, 0.5f), "." + std::string("5") + std::string(599, '0'));
    const std::string little(300, '#');
    EXPECT_EQ(format_one(little + ".#", -1.0f), std::string(298, ' ') + "-1.0");
}

// ---------------------------------------------------------------------------
// Literal text, string markers and positions.

TEST(TemplateFormat, LiteralTextAroundFields) {
    struct {
        const char* pattern;
        std::vector<float> values;
        const char* expected;
        std::vector<int32_t> positions;
    } cases[] = {
        {"<#>", {5}, "<5>", {0}},
        {"<#>", {5, 6}, "<5><6>", {0, 0}},
        {"a#b#c", {1, 2}, "a1b2c", {3, 0}},
        {"a#b#c", {1, 2, 3}, "a1b2ca3b", {3, 0, 3}},
        {"#_", {5}, "5_", {0}},
        {"#__x", {5}, "5_x", {0}},
        {"_##", {5}, "#5", {0}},
        {"#\\x", {5}, "5\\x", {0}},
        {"#!", {5}, "5", {1}},
        {"#x&", {5}, "5x", {2}},
        {"-#", {5}, "-5", {0}},
        {"#.", {1, 2}, "1.2.", {0, 0}},
        {"+.#", {5}, "%+5.0", {0}},
        {"#.^^^", {5}, "5.^^^", {0}},
    };
    for (const auto& c : cases) {
        const line_result r = format_line(c.pattern, c.values);
        EXPECT_EQ(r.text, c.expected) << c.pattern;
        EXPECT_EQ(r.positions, c.positions) << c.pattern;
        EXPECT_EQ(r.error, 0) << c.pattern;
    }
}

TEST(TemplateFormat, StartsAgainFromTheTemplateStart) {
    // Started at 1, past the only field: "ab" is appended, the template wraps, and the field takes
    // the value.
    const line_result r = format_line("#ab", {5}, 1);
    EXPECT_EQ(r.text, "ab5ab");
    EXPECT_EQ(r.positions, (std::vector<int32_t>{0}));
    EXPECT_EQ(r.error, 0);
}

TEST(TemplateFormat, Errors) {
    struct {
        const char* pattern;
        std::vector<float> values;
        int32_t start;
        const char* expected;
        int32_t error;
    } cases[] = {
        {"", {1}, 0, "", 5},
        {"abc", {1}, 0, "abc", 5},
        {"x_#y", {1}, 0, "x#y", 5},
        {"a!#", {1}, 0, "a", 13},
        {"&", {1}, 0, "", 13},
        {"\\\\", {1}, 0, "", 13},
        {"x\\  \\", {1}, 0, "x", 13},
        {"#", {std::numeric_limits<float>::infinity()}, 0, "", 5},
        {"#", {-std::numeric_limits<float>::infinity()}, 0, "", 5},
        {"#", {std::numeric_limits<float>::quiet_NaN()}, 0, "", 5},
        {"a#b#", {1, std::numeric_limits<float>::infinity()}, 0, "a1b", 5},
        {"##", {1}, -1, "", 5},
        {"##", {1}, 2, "", 5},
        // Entered past the only literal text, with no field anywhere: once
        // round the template, then the error instead of going round for ever.
        {"ab", {1}, 1, "bab", 5},
    };
    for (const auto& c : cases) {
        const line_result r = format_line(c.pattern, c.values, c.start);
        EXPECT_EQ(r.text, c.expected) << c.pattern;
        EXPECT_EQ(r.error, c.error) << c.pattern;
        ASSERT_FALSE(r.positions.empty());
        if (c.error != 0) {
            // After any error the returned position is 0.
            EXPECT_EQ(r.positions.back(), 0) << c.pattern;
        }
    }
}

TEST(TemplateFormat, PendingErrorAppendsNothing) {
    clear_errors();
    byte_string output{};
    byte_string text{};
    string_assign(&text, string_from_text("x#"));
    // With an error already pending, both entry points return 0, append nothing and keep the
    // error.
    raise_error(62);
    EXPECT_EQ(format_float32_with_template(&text, 1.0f, 0, &output), 0);
    EXPECT_EQ(format_with_template(&text, 0, &output, make_record("1", 1, false)), 0);
    EXPECT_EQ(output.length, 0);
    EXPECT_EQ(error_state.error_pending, 62);
    string_release(&output);
    string_release(&text);
    clear_errors();
}

TEST(TemplateFormat, AppendsToWhatTheOutputHolds) {
    clear_errors();
    byte_string output{};
    byte_string text{};
    string_assign(&output, string_from_text("abc"));
    string_assign(&text, string_from_text("[#]"));
    // The new text is appended after the "abc" already held.
    format_float32_with_template(&text, 7.0f, 0, &output);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(output.bytes), static_cast<size_t>(output.length)), "abc[7]");

    // A fixed-length output keeps its length, as "output = output + text"
    // does for it.
    fixed_string<4> fixed;
    string_assign(fixed.str(), string_from_text("ab"));
    format_float32_with_template(&text, 7.0f, 0, fixed.str());
    // "ab" is padded to four bytes, and the appended text does not fit after them, so the bytes
    // stay "ab  ".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fixed.storage), 4), "ab  ");
    EXPECT_EQ(error_state.error_pending, 0);
    string_release(&output);
    string_release(&text);
    clear_errors();
}

// ---------------------------------------------------------------------------
// The scanner.

std::string describe(const template_field& f) {
    // Flattening the field into text lets a mismatch show exactly which attribute differs.
    return "I" + std::to_string(f.integer_places) + " F" + std::to_string(f.fraction_places) +
           (f.point ? " point" : "") + (f.thousands ? " thousands" : "") + (f.dollar ? " dollar" : "") +
           (f.asterisk_fill ? " asterisk" : "") + (f.leading_plus ? " lead+" : "") +
           (f.trailing_plus ? " trail+" : "") + (f.trailing_minus ? " trail-" : "") + " X" +
           std::to_string(f.exponent_digits);
}

TEST(TemplateFormat, ScannerFindsFields) {
    struct {
        const char* pattern;
        int32_t position;
        // The field is filled even when the result is -1. For example, "." alone sets point
        // without making a field.
        int32_t end; // -1: not a numeric field
        template_field field;
    } cases[] = {
        {"#", 0, 1, {.integer_places = 1}},
        {".#", 0, 2, {.fraction_places = 1, .point = true}},
        {"$$", 0, 2, {.integer_places = 1, .dollar = true}},
        {"**", 0, 2, {.integer_places = 2, .asterisk_fill = true}},
        {"**$#", 0, 4, {.integer_places = 3, .dollar = true, .asterisk_fill = true}},
        {"+#", 0, 2, {.integer_places = 1, .leading_plus = true}},
        {"+$$#", 0, 4, {.integer_places = 2, .dollar = true, .leading_plus = true}},
        {"#,###.##", 0, 8, {.integer_places = 5, .fraction_places = 2, .point = true, .thousands = true}},
        {"##-", 0, 3, {.integer_places = 2, .trailing_minus = true}},
        {"#.#+x", 0, 4, {.integer_places = 1, .fraction_places = 1, .point = true, .trailing_plus = true}},
        {"##+#", 0, 3, {.integer_places = 2, .trailing_plus = true}},
        {"#.##^^^^", 0, 8, {.integer_places = 1, .fraction_places = 2, .point = true, .exponent_digits = 2}},
        {"#^^^^^", 0, 6, {.integer_places = 1, .exponent_digits = 3}},
        {"#^^^^-", 0, 6, {.integer_places = 1, .trailing_minus = true, .exponent_digits = 2}},
        {"#^^^^#", 0, 5, {.integer_places = 1, .exponent_digits = 2}},
        {"#^^^", 0, 1, {.integer_places = 1}},
        {"#.#,", 0, 3, {.integer_places = 1, .fraction_places = 1, .point = true}},
        {"#**", 0, 1, {.integer_places = 1}},
        {"#$$", 0, 1, {.integer_places = 1}},
        {"#.#.", 0, 3, {.integer_places = 1, .fraction_places = 1, .point = true}},
        {"x##", 1, 3, {.integer_places = 2}},
        {".", 0, -1, {.point = true}},
        {"+", 0, -1, {.leading_plus = true}},
        {"+.", 0, -1, {.point = true, .leading_plus = true}},
        {",#", 0, -1, {}},
        {"^^^^#", 0, -1, {}},
        {".^^^^", 0, -1, {.point = true, .exponent_digits = 2}},
        {"-#", 0, -1, {}},
        {"$#", 0, -1, {}},
        {"*#", 0, -1, {}},
        {"++#", 0, -1, {.leading_plus = true}},
    };
    for (const auto& c : cases) {
        byte_string text{};
        string_assign(&text, string_from_text(c.pattern));
        template_field field;
        EXPECT_EQ(template_scan_field(&text, c.position, &field), c.end) << c.pattern;
        EXPECT_EQ(describe(field), describe(c.field)) << c.pattern;
        string_release(&text);
    }
}

TEST(TemplateFormat, StringFieldMarkers) {
    struct {
        const char* pattern;
        bool marker;
    } cases[] = {
        {"!", true},    {"&", true},   {"\\\\", true}, {"\\   \\", true}, {"\\ x\\", false},
        {"\\", false},  {"\\  ", false}, {"x", false}, {"#", false},
    };
    for (const auto& c : cases) {
        byte_string text{};
        string_assign(&text, string_from_text(c.pattern));
        EXPECT_EQ(template_string_field_at(&text, 0), c.marker) << c.pattern;
        string_release(&text);
    }
}

} // namespace
