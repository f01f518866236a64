// The frame as an OpenGL texture. Window thread only (it owns the GL
// context).
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <vector>

struct window_texture {
    GLuint name = 0;     // 0 when no texture could be made
    bool has_image = false;
    float right = 1.0f;  // texture coordinates of the frame's right and bottom
    float bottom = 1.0f; // edges (below 1 when the frame was padded)
};

// Makes a texture of the frame (width x height words 0xAARRGGBB, rows from
// the top), replacing previous. Filtering is nearest-pixel, or linear when
// smooth. The frame is given to OpenGL as it is; if refused, a copy padded
// to power-of-two sizes; if refused too, through GLU's mipmap building; if
// that fails, the alerts "gluBuild2DMipmaps failed" and the OpenGL error
// code. A texture that cannot be had at all gives the alert
// "Invalid software_screen_hardware_frame!!" (no texture name) or
// "Invalid software_screen_hardware_frame!" (no image in it).
window_texture window_texture_make(const uint32_t* pixels, int32_t width, int32_t height, bool smooth,
                                   window_texture previous);

// The frame padded on the right and at the bottom to power-of-two sizes
// (padding is black); pixels keep their place from the top-left corner.
std::vector<uint32_t> window_texture_pad(const uint32_t* pixels, int32_t width, int32_t height, int32_t padded_width,
                                         int32_t padded_height);
