// The xwd reader of the picture checks: the layouts xwd writes on common
// servers, and refusal of what it cannot read.
#include <gtest/gtest.h>

#include "xwd_image.h"

namespace {

struct dump_format {
    uint32_t depth, bits_per_pixel, byte_order; // byte_order 0: least significant byte first
};

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// A dump of width x height true-colour pixels (0xRRGGBB), header most
// significant byte first as xwd writes it, window name "w".
std::vector<uint8_t> make_dump(const dump_format& f, int32_t width, int32_t height, const std::vector<uint32_t>& rgb,
                               uint32_t version = 7, uint32_t format = 2) {
    const uint32_t pixel_bytes = f.bits_per_pixel / 8;
    const uint32_t line = (width * pixel_bytes + 3) / 4 * 4;
    const uint32_t header_size = 100 + 2; // 25 fields and the name "w" with its terminator
    std::vector<uint8_t> out;
    const uint32_t fields[25] = {header_size, version, format, f.depth, uint32_t(width), uint32_t(height), 0,
                                 f.byte_order, 32, f.byte_order, 32, f.bits_per_pixel, line, 4 /* TrueColor */,
                                 0xFF0000, 0x00FF00, 0x0000FF, 8, 256, 0 /* no colour map entries */,
                                 uint32_t(width), uint32_t(height), 0, 0, 0};
    for (uint32_t v : fields) put32(out, v);
    out.push_back('w');
    out.push_back(0);
    for (int32_t y = 0; y < height; ++y) {
        std::vector<uint8_t> row(line, 0);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t v = rgb[static_cast<size_t>(y) * width + x];
            for (uint32_t b = 0; b < pixel_bytes; ++b) {
                const uint32_t shift = f.byte_order == 0 ? 8 * b : 8 * (pixel_bytes - 1 - b);
                row[x * pixel_bytes + b] = static_cast<uint8_t>(v >> shift);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

const std::vector<uint32_t> picture = {0xAA0000, 0x00AA00, 0x0000AA, //
                                       0xFFFFFF, 0x555555, 0x000000};

TEST(XwdImageTest, ReadsTrueColourDumpsOfEveryCommonLayout) {
    const dump_format formats[] = {{24, 32, 0}, {24, 32, 1}, {24, 24, 0}, {24, 24, 1}};
    for (const dump_format& f : formats) {
        xwd_image image;
        std::string error;
        ASSERT_TRUE(xwd_decode(make_dump(f, 3, 2, picture), image, error)) << error;
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(image.pixels, picture) << f.bits_per_pixel << " bpp, order " << f.byte_order;
    }
}

TEST(XwdImageTest, RefusesWhatItCannotRead) {
    xwd_image image;
    std::string error;
    const dump_format f{24, 32, 0};
    std::vector<uint8_t> cut = make_dump(f, 3, 2, picture);
    cut.resize(cut.size() - 1);
    EXPECT_FALSE(xwd_decode(cut, image, error));
    EXPECT_FALSE(xwd_decode(make_dump(f, 3, 2, picture, 6), image, error)); // another version
    EXPECT_FALSE(xwd_decode(make_dump(f, 3, 2, picture, 7, 1), image, error)); // XYPixmap
    EXPECT_FALSE(xwd_decode(std::vector<uint8_t>(10, 0), image, error));
}

} // namespace
