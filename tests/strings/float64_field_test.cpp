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

} // namespace
