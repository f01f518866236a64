// Texture creation with its two fallbacks.
#include "frontends/window/window_texture.h"

#include <GL/glu.h>

#include <algorithm>

#include "frontends/window/window_layout.h"
#include "runtime/errors/errors.h"

namespace {

// 0xAARRGGBB words read as one 32-bit value each: blue in the low byte, then
// green, red and alpha, whatever the host's byte order.
constexpr GLenum pixel_format = GL_BGRA;
constexpr GLenum pixel_type = GL_UNSIGNED_INT_8_8_8_8_REV;

void clear_gl_errors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

bool upload(const uint32_t* pixels, int32_t width, int32_t height) {
    clear_gl_errors();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, pixel_format, pixel_type, pixels);
    return glGetError() == GL_NO_ERROR;
}

} // namespace

std::vector<uint32_t> window_texture_pad(const uint32_t* pixels, int32_t width, int32_t height, int32_t padded_width,
                                         int32_t padded_height) {
    std::vector<uint32_t> padded(static_cast<size_t>(padded_width) * static_cast<size_t>(padded_height), 0xFF000000u);
    for (int32_t y = 0; y < height; ++y)
        std::copy_n(pixels + static_cast<size_t>(y) * static_cast<size_t>(width), width,
                    padded.begin() + static_cast<ptrdiff_t>(y) * padded_width);
    return padded;
}

window_texture window_texture_make(const uint32_t* pixels, int32_t width, int32_t height, bool smooth,
                                   window_texture previous) {
    if (previous.name != 0) glDeleteTextures(1, &previous.name);

    window_texture texture;
    glGenTextures(1, &texture.name);
    if (texture.name == 0) {
        show_alert("Invalid software_screen_hardware_frame!!");
        return texture;
    }
    glBindTexture(GL_TEXTURE_2D, texture.name);
    const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);

    // The frame as it is.
    if (upload(pixels, width, height)) {
        texture.has_image = true;
        return texture;
    }

    // An implementation that wants power-of-two sizes: a padded copy, drawn
    // with texture coordinates that end where the frame ends.
    const int32_t padded_width = window_power_of_two(width);
    const int32_t padded_height = window_power_of_two(height);
    const std::vector<uint32_t> padded = window_texture_pad(pixels, width, height, padded_width, padded_height);
    if (upload(padded.data(), padded_width, padded_height)) {
        texture.has_image = true;
        texture.right = static_cast<float>(width) / static_cast<float>(padded_width);
        texture.bottom = static_cast<float>(height) / static_cast<float>(padded_height);
        return texture;
    }

    // Last, GLU scales the frame to sizes the implementation takes.
    clear_gl_errors();
    const GLint glu_result = gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, width, height, pixel_format, pixel_type, pixels);
    if (glu_result == 0) {
        texture.has_image = true;
        return texture;
    }
    const GLenum gl_error = glGetError();
    show_alert("gluBuild2DMipmaps failed");
    show_alert_number(gl_error != GL_NO_ERROR ? static_cast<int32_t>(gl_error) : glu_result);
    show_alert("Invalid software_screen_hardware_frame!");
    return texture;
}
