// The vertex line made straight from the bits is the line the template
// engine makes from the vertex template, value by value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "converter/vertex_line.h"
#include "runtime/strings/template_format.h"

namespace {

std::string engine_line(float x, float y, float z) {
    byte_string* output = string_new(0, false);
    byte_string* template_text = string_new(0, false);
    string_assign(template_text, string_from_text(vertex_template));
    int32_t position = 0;
    for (float value : {x, y, z}) position = format_float32_with_template(template_text, value, position, output);
    EXPECT_EQ(position, 0); // the template is used up by the third value
    std::string line(reinterpret_cast<const char*>(output->bytes), static_cast<size_t>(output->length));
    string_release(output);
    string_release(template_text);
    return line;
}

std::string direct_line(float x, float y, float z) {
    char text[vertex_line_max];
    const int32_t length = vertex_line_text(x, y, z, text);
    EXPECT_LE(length, vertex_line_max);
    return std::string(text, static_cast<size_t>(length));
}

float from_bits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(VertexLine, KnownLines) {
    EXPECT_EQ(direct_line(1.5f, -2.25f, 0.0f), "         1.5000         -2.2500          0.0000,");
    // Too wide for ten places: the field widens behind a "%".
    EXPECT_EQ(direct_line(1e12f, 0.0f, -0.0f).substr(0, 19), "%999999995904.0000 ");
}

TEST(VertexLine, SameAsTheTemplateEngine) {
    const float boundaries[] = {0.0f, -0.0f, 0.5f, -0.5f, 0.00005f, -0.00005f, 0.00015f, 9999.99995f,
                                999999999.9f, 9999999999.0f, -999999999.0f, -9999999999.0f,
                                std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                                std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
    for (float x : boundaries)
        for (float y : boundaries) EXPECT_EQ(direct_line(x, y, -x), engine_line(x, y, -x)) << x << ' ' << y;

    std::mt19937 random(5);
    for (int i = 0; i < 100000; ++i) {
        float v[3];
        for (float& value : v) {
            // Random bit patterns cover every exponent; half of them are
            // drawn from mesh-like magnitudes instead.
            do {
                value = (i % 2 == 0) ? from_bits(static_cast<uint32_t>(random()))
                                     : std::uniform_real_distribution<float>(-2000.0f, 2000.0f)(random);
            } while (!std::isfinite(value));
        }
        ASSERT_EQ(direct_line(v[0], v[1], v[2]), engine_line(v[0], v[1], v[2])) << v[0] << ' ' << v[1] << ' ' << v[2];
    }
}

} // namespace
