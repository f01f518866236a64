// Single-precision values in templates: the exact 256-digit expansion, and the
// converter's "##########.####" field made from the bits, checked against the
// digit-record engine and against a decimal computation written here.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/errors/errors.h"
#include "runtime/errors/run_state.h"
#include "runtime/strings/byte_string.h"
#include "runtime/strings/float32_decimal.h"
#include "runtime/strings/template_format.h"

namespace {

// Random values per run of each comparison; raise them for a longer search.
constexpr int32_t differential_value_count = 300000;
// Each comparison feeds its values three at a time into one converter line, so these counts are
// numbers of values, not lines.
constexpr int32_t decimal_check_value_count = 100000;
constexpr int32_t c_library_value_count = 20000;

// Three 15-column fields, each followed by literal text. After the third value's comma the
// template is used up and the returned position goes back to 0.
const char* const converter_template = "##########.#### ##########.#### ##########.####,";

// memcpy moves the bit pattern between the integer and the float without converting the value, in
// both directions.
float from_bits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t to_bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// An exponent field of all ones (0xff) marks infinities and NaNs. Every other pattern counts as
// finite, subnormals and both zeros included.
bool finite_bits(uint32_t bits) { return ((bits >> 23) & 0xff) != 0xff; }

std::string text_of(const byte_string& s) {
    // Built from the stored length, so zero bytes inside the output are kept.
    return std::string(reinterpret_cast<const char*>(s.bytes), static_cast<size_t>(s.length));
}

// A template variable and an output variable, as the converter holds them.
struct line_builder {
    byte_string pattern{};
    byte_string output{};

    // The pattern is held in a variable for the builder's life. The destructor releases it
    // together with the output.
    explicit line_builder(const char* text) { string_assign(&pattern, string_from_text(text)); }
    ~line_builder() {
        string_release(&output);
        string_release(&pattern);
    }

    // Three values through the single-precision front end.
    std::string front_end(const float (&v)[3]) {
        // Emptied first so that each call returns only this line's text, even though the same
        // builder is used for many lines.
        string_assign(&output, string_from_text(""));
        int32_t position = 0;
        // Each call resumes at the position the previous call returned.
        for (float x : v) position = format_float32_with_template(&pattern, x, position, &output);
        // After three values a whole line has been consumed. Any other position means a field or a
        // literal was skipped or taken twice.
        EXPECT_EQ(position, 0);
        return text_of(output);
    }

    // The same three values as digit records through the general engine.
    std::string engine(const float (&v)[3]) {
        string_assign(&output, string_from_text(""));
        int32_t position = 0;
        for (float x : v) {
            digit_record record;
            // Each value is turned into its 256-digit record and handed to the general formatter,
            // which is the path that front_end is compared against.
            float32_digit_record(x, &record);
            position = format_with_template(&pattern, position, &output, record);
        }
        EXPECT_EQ(position, 0);
        return text_of(output);
    }
};

// ---------------------------------------------------------------------------
// An independent reference for the converter's field: decimal big integers
// (one digit per element, least significant first), no binary shortcuts.

using decimal = std::vector<int>;

// Digits are stored least significant first. The do-while makes 0 a single digit 0 rather than an
// empty number.
decimal decimal_of(uint64_t v) {
    decimal d;
    do {
        d.push_back(static_cast<int>(v % 10));
        v /= 10;
    } while (v != 0);
    return d;
}

// Multiplies by a small factor with carry. For example, 15 stored as [5,1] times 2: 5*2 gives 0
// with carry 1, and 1*2+1 gives 3, so the result is [0,3], which is 30.
void times(decimal& d, int factor) {
    int carry = 0;
    for (int& digit : d) {
        const int t = digit * factor + carry;
        digit = t % 10;
        carry = t / 10;
    }
    while (carry != 0) {
        d.push_back(carry % 10);
        carry /= 10;
    }
}

void halve(decimal& d) { // floor(d / 2)
    int rest = 0;
    // Divides from the most significant digit down, carrying the remainder. For example, [5,1]
    // (15): 1 gives 0 remainder 1, then 15 gives 7 remainder 1, leaving [7,0], which trims to [7].
    for (size_t i = d.size(); i-- > 0;) {
        const int t = rest * 10 + d[i];
        d[i] = t / 2;
        rest = t % 2;
    }
    while (d.size() > 1 && d.back() == 0) d.pop_back();
}

// A carry out of the top digit grows the number. 99 becomes 00 and then 100.
void add_one(decimal& d) {
    for (int& digit : d) {
        if (++digit < 10) return;
        digit = 0;
    }
    d.push_back(1);
}

// The field text for |value| * 10^4 rounded half away from zero:
// q = floor((floor(2 * |value| * 10^4) + 1) / 2).
std::string reference_field(float value) {
    // The value is m * 2^e. A normal number adds the hidden 0x800000 bit and uses e = biased - 150
    // (bias 127 plus 23 fraction bits). Subnormals use e = -149. For 1.0f (0x3f800000), m = 2^23
    // and e = -23.
    const uint32_t bits = to_bits(value);
    const bool negative = (bits >> 31) != 0;
    const uint32_t biased = (bits >> 23) & 0xff;
    const uint64_t m = biased == 0 ? (bits & 0x7fffff) : (bits & 0x7fffff) | 0x800000;
    const int e = biased == 0 ? -149 : static_cast<int>(biased) - 150;

    // m < 2^24, so m * 20000 fits easily in 64 bits. Repeated floor halving equals one floor
    // division by 2^-e. For 1.5f: m = 12582912, times 20000 is 251658240000; divided by 2^23 that
    // is 30000. Adding one gives 30001, and halving gives 15000, which prints as 1.5000.
    decimal q = decimal_of(m * 2 * 10000);
    for (int i = 0; i < e; ++i) times(q, 2);
    for (int i = 0; i < -e; ++i) halve(q);
    // For 0.00005f, stored just below the half, 2 * |value| * 10^4 floors to 0. Plus one and
    // halved, that gives 0, so the field shows 0.0000.
    add_one(q);
    halve(q);

    std::string digits;
    for (size_t i = q.size(); i-- > 0;) digits += static_cast<char>('0' + q[i]);
    while (digits.size() < 5) digits.insert(digits.begin(), '0');
    std::string integer = digits.substr(0, digits.size() - 4);
    const std::string decimals = digits.substr(digits.size() - 4);
    integer.erase(0, integer.find_first_not_of('0'));

    // A negative value gives one of the ten integer places to its "-".
    const size_t places = negative ? 9 : 10;
    // Too many digits: "%", the sign and every digit, with no padding. 12345678901.0f is stored as
    // 12345678848, 11 digits, so the result is "%12345678848.0000".
    if (integer.size() > places) return std::string("%") + (negative ? "-" : "") + integer + "." + decimals;
    const std::string shown = integer.empty() ? "0" : integer;
    // Right-aligned to 15 columns either way: positive is 10 places plus 5, negative is 9 places
    // plus "-" plus 5. Negative zero keeps its sign as "-0.0000".
    return std::string(places - shown.size(), ' ') + (negative ? "-" : "") + shown + "." + decimals;
}

// ---------------------------------------------------------------------------
// Values to compare: random bit patterns, random values of the sizes a mesh
// has, and every boundary of the field.

std::vector<float> random_values(int32_t count, uint32_t seed) {
    // Fixed seeds make every run draw the same values, so a reported bit pattern can be
    // reproduced.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> scale(0, 12);
    std::vector<float> values;
    values.reserve(static_cast<size_t>(count));
    while (static_cast<int32_t>(values.size()) < count) {
        const uint32_t bits = random();
        float v;
        // The kind cycles with the vector's size. A rejected non-finite pattern leaves the size
        // unchanged, so the same kind is drawn again.
        switch (values.size() % 3) {
        case 0: v = from_bits(bits); break;                                             // any pattern
        case 1: v = unit(random) * 10000.0f; break;                                      // mesh sizes
        // scale minus 6 gives exponents from -6 to 6.
        default: v = unit(random) * std::pow(10.0f, static_cast<float>(scale(random) - 6)); // 1e-6 .. 1e6
        }
        if (finite_bits(to_bits(v))) values.push_back(v);
    }
    return values;
}

// Pushes v and -v, then for each step outward the next floats below and above and their negations.
// Infinities past FLT_MAX are skipped, so FLT_MAX with 2 ulps gives fewer than 10 values.
void add_with_neighbours(std::vector<float>& out, float v, int ulps) {
    float down = v, up = v;
    out.push_back(v);
    out.push_back(-v);
    for (int i = 0; i < ulps; ++i) {
        down = std::nextafter(down, -INFINITY);
        up = std::nextafter(up, INFINITY);
        for (float x : {down, up, -down, -up})
            if (std::isfinite(x)) out.push_back(x);
    }
}

std::vector<float> boundary_values() {
    std::vector<float> v;
    // Zero, the smallest and largest subnormals, the smallest normal, FLT_MAX and 1.0, each with
    // two neighbours on either side.
    for (uint32_t bits : {0x00000000u, 0x00000001u, 0x007fffffu, 0x00800000u, 0x7f7fffffu, 0x3f800000u})
        add_with_neighbours(v, from_bits(bits), 2);
    // Every power of two a float holds, subnormal ones included.
    for (int p = -149; p <= 127; ++p) add_with_neighbours(v, std::ldexp(1.0f, p), 1);
    // Each power of ten is converted through double to the nearest float.
    for (int p = -45; p <= 38; ++p) add_with_neighbours(v, static_cast<float>(std::pow(10.0, p)), 2);
    // Halves of the 4th decimal's unit, alone and after integer parts.
    for (int j = 0; j < 20000; ++j) add_with_neighbours(v, static_cast<float>((2 * j + 1) * 0.00005), 1);
    // The same half-unit points after integer parts of growing length, stepping j by 7. Where the
    // float spacing is coarse, they land well away from the exact half.
    for (double integer : {1.0, 12.0, 123.0, 1234.0, 99999.0, 999999.0})
        for (int j = 0; j < 10000; j += 7) add_with_neighbours(v, static_cast<float>(integer + (2 * j + 1) * 0.00005), 1);
    // The widths: 10 integer digits positive, 9 negative.
    for (double edge : {9999999999.99995, 1e10, 999999999.99995, 1e9, 99999999.99995, 1e8})
        add_with_neighbours(v, static_cast<float>(edge), 4);
    // 2^24, above which a float no longer holds every integer, then 2^31, 2^32 and 2^33.
    for (double edge : {16777216.0, 2147483648.0, 4294967296.0, 8589934592.0})
        add_with_neighbours(v, static_cast<float>(edge), 3);
    return v;
}

// Groups values in threes for whole converter lines.
template <class Check>
void for_each_line(const std::vector<float>& values, Check check) {
    // Up to two trailing values that do not fill a line are dropped.
    for (size_t i = 0; i + 3 <= values.size(); i += 3) {
        const float line[3] = {values[i], values[i + 1], values[i + 2]};
        check(line);
    }
}

std::string bits_text(const float (&v)[3]) {
    char text[80];
    // Hex bit patterns let a failing line be rebuilt exactly with from_bits.
    std::snprintf(text, sizeof text, "bits %08x %08x %08x", to_bits(v[0]), to_bits(v[1]), to_bits(v[2]));
    return text;
}

class Float32Template : public ::testing::Test {
protected:
    void SetUp() override {
        // The whole error state is reset before each test. TearDown then requires that no test
        // left an error pending, and releases the temporaries made since the mark.
        error_state = {};
        run_state.event_pending = 0;
        mark_ = string_temporaries_height();
    }
    void TearDown() override {
        EXPECT_EQ(error_state.error_pending, 0);
        release_statement_temporaries(mark_);
        error_state = {};
        run_state.event_pending = 0;
    }
    int32_t mark_ = 0;
};

// ---------------------------------------------------------------------------

TEST_F(Float32Template, ExactDigits) {
    // integer_digits places the decimal point relative to the first digit, and may be zero or
    // negative. "1" with 1 reads as 1. 0.00005f's digits with -4 read as 0.0000499..., with four
    // zeros after the point.
    struct {
        float value;
        const char* digits; // significant digits; the rest of the 256 are "0"
        int32_t integer_digits;
        bool negative;
    } cases[] = {
        {1.0f, "1", 1, false},
        {-1.0f, "1", 1, true},
        {0.0f, "", 1, false},
        {-0.0f, "", 1, true},
        {0.1f, "100000001490116119384765625", 0, false},
        {123456.789f, "1234567890625", 6, false},
        {0.00005f, "4999999873689375817775726318359375", -4, false},
        {FLT_MAX, "340282346638528859811704183484516925440", 39, false},
        {from_bits(1), "1401298464324817070923729583289916131280261941876515771757068283889791082685860601486638188362121582031250",
         -44, false},
        {-12345678901.0f, "12345678848", 11, true},
    };
    for (const auto& c : cases) {
        digit_record r;
        float32_digit_record(c.value, &r);
        std::string expected(c.digits);
        // The record always holds 256 digits, so the expectation is padded with "0" to that
        // length.
        expected.resize(256, '0');
        EXPECT_EQ(std::string(r.digits, 256), expected) << c.value;
        EXPECT_EQ(r.count, 256) << c.value;
        EXPECT_EQ(r.integer_digits, c.integer_digits) << c.value;
        EXPECT_EQ(r.negative, c.negative) << c.value;
        EXPECT_EQ(r.exponent_letter, 'E');
    }
}

// The C library's "% .255E" of the widened value is exact here, which makes it
// a second opinion on the expansion (the runtime itself does not use it).
TEST_F(Float32Template, ExactDigitsAgreeWithExponentNotation) {
    std::vector<float> values = random_values(c_library_value_count, 7);
    // Largest and smallest subnormals, FLT_MAX and negative zero.
    for (uint32_t bits : {0x007fffffu, 0x00000001u, 0x7f7fffffu, 0x80000000u}) values.push_back(from_bits(bits));
    for (float v : values) {
        char text[300];
        // The layout is sign or space, one digit, ".", 255 digits, "E", then a signed exponent
        // starting at index 259.
        std::snprintf(text, sizeof text, "% .255E", static_cast<double>(v));
        std::string digits = std::string(1, text[1]) + std::string(text + 3, 255);
        digit_record r;
        float32_digit_record(v, &r);
        ASSERT_EQ(std::string(r.digits, 256), digits) << text;
        // The exponent plus one gives the integer digits. 4.99...E-05 gives -4, as ExactDigits
        // expects for 0.00005f.
        ASSERT_EQ(r.integer_digits, std::atoi(text + 259) + 1) << text;
        ASSERT_EQ(r.negative, text[0] == '-') << text;
    }
}

TEST_F(Float32Template, ConverterFieldMatchesDecimalReference) {
    std::vector<float> values = random_values(decimal_check_value_count, 11);
    const std::vector<float> edges = boundary_values();
    values.insert(values.end(), edges.begin(), edges.end());
    line_builder line(converter_template);
    // Every mismatch is counted, but only the first ten are reported in detail.
    int failures = 0;
    for_each_line(values, [&](const float (&v)[3]) {
        const std::string expected =
            reference_field(v[0]) + " " + reference_field(v[1]) + " " + reference_field(v[2]) + ",";
        const std::string got = line.front_end(v);
        if (got != expected && ++failures <= 10) ADD_FAILURE() << bits_text(v) << "\n" << got << "\n" << expected;
    });
    EXPECT_EQ(failures, 0);
}

TEST_F(Float32Template, FastFieldMatchesEngine) {
    std::vector<float> values = random_values(differential_value_count, 5);
    const std::vector<float> edges = boundary_values();
    values.insert(values.end(), edges.begin(), edges.end());
    line_builder line(converter_template);
    int failures = 0;
    for_each_line(values, [&](const float (&v)[3]) {
        const std::string fast = line.front_end(v);
        // Both paths reuse one builder; each empties the output before formatting.
        const std::string general = line.engine(v);
        if (fast != general && ++failures <= 10) ADD_FAILURE() << bits_text(v) << "\n" << fast << "\n" << general;
    });
    EXPECT_EQ(failures, 0);
}

// Fields that differ from the converter's in any attribute take the general
// path; the text must still be that of the engine.
TEST_F(Float32Template, OtherFieldsUseTheEngine) {
    // Each pattern changes one attribute of the converter's field: one more integer place, one
    // decimal fewer, a leading "+", a trailing "-", a thousands comma, asterisk fill, or an
    // exponent.
    const char* patterns[] = {"###########.####", "##########.###", "+##########.####", "##########.####-",
                              "#########,#.####", "**########.####", "##########.####^^^^"};
    const std::vector<float> values = random_values(3000, 3);
    for (const char* p : patterns) {
        const std::string three = std::string(p) + " " + p + " " + p;
        line_builder line(three.c_str());
        for_each_line(values, [&](const float (&v)[3]) { ASSERT_EQ(line.front_end(v), line.engine(v)) << p; });
    }
}

} // namespace
