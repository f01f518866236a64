// The coordinate field of a double-precision value: the rule of the
// single-precision field on the exact value, checked against texts worked
// out with exact decimal arithmetic, and against the single-precision field
// for every value both types hold.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "runtime/strings/float32_decimal.h"

namespace {

std::string field64(double value) {
    char text[float64_field_10_4_max];
    return std::string(text, static_cast<size_t>(float64_field_10_4(value, text)));
}

TEST(Float64Field, ExactValuesRoundHalfAwayFromZeroAndWidenWhenTooLong) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {2.00005, "         2.0000"},
        {0.03125, "         0.0313"},
        {-0.03125, "        -0.0313"},
        {123456789.12345, " 123456789.1234"},
        {-999999999.99995, "%-1000000000.0000"},
        {9999999999.99995, "%10000000000.0000"},
        {5e-324, "         0.0000"},
        {1e300, "%1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043704443832883878176942523235360430575644792184786706982848387200926575803737830233794788090059368953234970799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160.0000"},
        {1.7976931348623157e308, "%179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368.0000"},
        {1180591620717411565568.0, "%1180591620717411565568.0000"},
        {-0.0, "        -0.0000"},
    };
    for (const auto& c : cases) EXPECT_EQ(field64(c.value), c.text) << c.value;
}

TEST(Float64Field, SinglePrecisionValuesGetTheSingleField) {
    std::mt19937 random(5);
    for (int i = 0; i < 200000; ++i) {
        uint32_t bits = static_cast<uint32_t>(random());
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        char text[float32_field_10_4_max];
        const std::string expected(text, static_cast<size_t>(float32_field_10_4(value, text)));
        ASSERT_EQ(field64(static_cast<double>(value)), expected) << value;
    }
}

std::string field_n(double value, int32_t decimals) {
    char text[float64_field_10_n_max];
    return std::string(text, static_cast<size_t>(float64_field_10_n(value, decimals, text)));
}

// With four decimals the field of any number of decimals is the field of
// four, on random doubles of every size and on every kind of float.
TEST(Float64FieldOfNDecimals, WithFourDecimalsIsTheFieldOfFour) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        uint64_t bits = random();
        // Half of them of moderate size, where the decimals show.
        if (i % 2 == 0) bits = (bits & 0x800FFFFFFFFFFFFFu) | (uint64_t{1000 + random() % 60} << 52);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        ASSERT_EQ(field_n(value, 4), field64(value)) << value;
    }
}

TEST(Float64FieldOfNDecimals, RoundsHalfAwayFromZeroAtTheLastDecimal) {
    const struct {
        double value;
        int32_t decimals;
        const char* text;
    } cases[] = {
        {0.5, 0, "         1"},          // exactly half: away from zero
        {-2.5, 0, "        -3"},
        {0.49999999999999994, 0, "         0"},
        {1234567890.4, 0, "1234567890"},
        {12345678901.0, 0, "%12345678901"},
        {0.25, 1, "         0.3"},
        {-0.25, 1, "        -0.3"},
        {0.1, 1, "         0.1"},        // 0.1000000000000000055...
        {0.0000000005, 9, "         0.000000001"}, // just above the half (5.000000000000000104e-10)
        {0.0000000004, 9, "         0.000000000"},
        {1.0 / 3, 9, "         0.333333333"},
        {2.0 / 3, 7, "         0.6666667"},
        {0.999999999999, 9, "         1.000000000"}, // the carry into the integer part
        {-0.0, 6, "        -0.000000"},
        {1e-300, 9, "         0.000000000"},
        {123456.125, 2, "    123456.13"},
        {static_cast<double>(0.1f), 9, "         0.100000001"}, // a float's exact value
        {1e21, 3, "%1000000000000000000000.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(field_n(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
}

} // namespace
