// Reading window dumps in the X Window Dump format (what xwd writes) into
// plain 0xRRGGBB pixels, for the picture checks of the script tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct xwd_image {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, rows from the top
    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Decodes the dump in bytes: a ZPixmap of 8, 16, 24 or 32 bits per pixel in
// either byte order, colours taken through the red, green and blue masks
// (true colour) or through the dump's colour map (pseudo colour). On failure
// returns false and says why in error.
bool xwd_decode(const std::vector<uint8_t>& bytes, xwd_image& image, std::string& error);

// Reads and decodes the file at path.
bool xwd_read(const std::string& path, xwd_image& image, std::string& error);
