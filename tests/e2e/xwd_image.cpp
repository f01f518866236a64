// The X Window Dump format: a header of 25 32-bit fields (xwd writes them
// most significant byte first), the window name, the colour map entries (12
// bytes each), then the image rows, bytes_per_line apart.
#include "xwd_image.h"

#include <fstream>
#include <iterator>

namespace {

// Indices of the 32-bit header fields in file order. Each field sits at its index times 4 bytes,
// and header_fields is how many must be present before xwd_decode reads any of them.
enum header_field : int {
    header_size = 0, file_version, pixmap_format, pixmap_depth, pixmap_width, pixmap_height, xoffset, byte_order,
    bitmap_unit, bitmap_bit_order, bitmap_pad, bits_per_pixel, bytes_per_line, visual_class, red_mask, green_mask,
    blue_mask, bits_per_rgb, colormap_entries, ncolors, header_fields = 25
};

constexpr uint32_t xwd_version = 7;
constexpr uint32_t z_pixmap = 2;
constexpr uint32_t lsb_first = 0;
constexpr uint32_t pseudo_colour_classes_end = 4; // StaticGray..PseudoColor are 0-3

// Builds a value from four bytes in the given order. Bytes 00 00 00 07 give 7 big-endian but
// 0x07000000 little-endian, which is how xwd_decode tells the two orders apart.
uint32_t read32(const uint8_t* p, bool big_endian) {
    if (big_endian) return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

uint16_t read16(const uint8_t* p, bool big_endian) {
    return big_endian ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

// The 8-bit value of the field a mask selects.
uint32_t channel(uint32_t pixel, uint32_t mask) {
    // A zero mask selects no bits, so the channel reads as 0; returning here also keeps the shift
    // loop below from running forever.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    // Scales the field to 0-255. For the mask 0xF800, shift is 11 and max is 31, so a field of 16
    // gives 16*255/31 = 131 and a field of 31 gives 255.
    const uint32_t max = mask >> shift;
    return ((pixel & mask) >> shift) * 255 / max;
}

} // namespace

bool xwd_decode(const std::vector<uint8_t>& bytes, xwd_image& image, std::string& error) {
    if (bytes.size() < header_fields * 4) {
        error = "shorter than an xwd header";
        return false;
    }
    // The header's byte order: the one in which the version reads as 7.
    bool big = true;
    // Big-endian is tried first, and the file is rejected only when neither order reads the
    // version as 7.
    if (read32(&bytes[file_version * 4], true) != xwd_version) {
        big = false;
        if (read32(&bytes[file_version * 4], false) != xwd_version) {
            error = "not an xwd file of version 7";
            return false;
        }
    }
    uint32_t h[header_fields];
    for (int i = 0; i < header_fields; ++i) h[i] = read32(&bytes[static_cast<size_t>(i) * 4], big);
    if (h[pixmap_format] != z_pixmap) {
        error = "not a ZPixmap dump";
        return false;
    }
    const uint32_t bpp = h[bits_per_pixel];
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        error = "unsupported bits per pixel " + std::to_string(bpp);
        return false;
    }
    // The header_size field is taken as the offset of the colour map, which lies past the window
    // name.
    const uint64_t colours_at = h[header_size];
    const uint64_t image_at = colours_at + uint64_t{h[ncolors]} * 12;
    const uint64_t image_bytes = uint64_t{h[bytes_per_line]} * h[pixmap_height];
    // Because the colour map lies before image_at, this check covers the map as well as the rows.
    // The second test keeps each row's width*bpp/8 pixel bytes within bytes_per_line, so the pixel
    // loop never reads beyond a row.
    if (image_at + image_bytes > bytes.size() || uint64_t{h[pixmap_width]} * bpp / 8 > h[bytes_per_line]) {
        error = "image data cut short";
        return false;
    }
    // Colour map: pixel value -> 0xRRGGBB (16-bit channels, the high byte kept).
    std::vector<std::pair<uint32_t, uint32_t>> colour_map;
    for (uint32_t i = 0; i < h[ncolors]; ++i) {
        const uint8_t* c = &bytes[colours_at + uint64_t{i} * 12];
        // Each 12-byte entry holds the pixel value at offset 0 and 16-bit red, green and blue at
        // 4, 6 and 8. Only the high byte is kept, so 0xFFFF becomes 0xFF.
        const uint32_t rgb = uint32_t{read16(c + 4, big)} >> 8 << 16 | uint32_t{read16(c + 6, big)} >> 8 << 8 |
                             uint32_t{read16(c + 8, big)} >> 8;
        colour_map.emplace_back(read32(c, big), rgb);
    }
    const bool mapped = h[visual_class] < pseudo_colour_classes_end;

    image.width = static_cast<int32_t>(h[pixmap_width]);
    image.height = static_cast<int32_t>(h[pixmap_height]);
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    // Pixel bytes follow the header's byte_order field, which can differ from the order the header
    // itself was read in.
    const bool pixels_lsb_first = h[byte_order] == lsb_first;
    const uint32_t pixel_bytes = bpp / 8;
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = &bytes[image_at + uint64_t{h[bytes_per_line]} * y];
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = row + uint64_t{pixel_bytes} * x;
            uint32_t value = 0;
            for (uint32_t b = 0; b < pixel_bytes; ++b) {
                const uint32_t byte = p[b];
                value |= pixels_lsb_first ? byte << (8 * b) : byte << (8 * (pixel_bytes - 1 - b));
            }
            uint32_t rgb = 0;
            // A pixel value absent from the map stays 0, and when entries repeat a value the last
            // one wins.
            if (mapped) {
                for (const auto& [pixel, colour] : colour_map) {
                    if (pixel == value) rgb = colour;
                }
            } else {
                rgb = channel(value, h[red_mask]) << 16 | channel(value, h[green_mask]) << 8 |
                      channel(value, h[blue_mask]);
            }
            image.pixels[static_cast<size_t>(y) * image.width + x] = rgb;
        }
    }
    return true;
}

bool xwd_read(const std::string& path, xwd_image& image, std::string& error) {
    // Reads the whole file into memory and leaves every check to xwd_decode; error is set only
    // when false is returned.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return xwd_decode(bytes, image, error);
}
