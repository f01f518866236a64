// The shortest text of three float32 values, kept for the next ask.
#include "converter/float_text.h"

#include <charconv>
#include <cstring>

namespace {

// The last three values' bit patterns (NaNs and negative zeros told apart)
// and their text.
struct float_text_kept {
    uint32_t bits[3] = {};
    bool valid = false;
    int32_t length = 0;
    char text[float_text_three_most];
};

float_text_kept kept;

} // namespace

int32_t float_text_three(float x, float y, float z, char* text) {
    const float values[3] = {x, y, z};
    uint32_t bits[3];
    std::memcpy(bits, values, sizeof bits);
    if (!kept.valid || bits[0] != kept.bits[0] || bits[1] != kept.bits[1] || bits[2] != kept.bits[2]) {
        int32_t n = 0;
        for (int32_t k = 0; k < 3; ++k) {
            if (k > 0) kept.text[n++] = ' ';
            n = static_cast<int32_t>(std::to_chars(kept.text + n, kept.text + float_text_three_most, values[k]).ptr -
                                     kept.text);
        }
        std::memcpy(kept.bits, bits, sizeof bits);
        kept.length = n;
        kept.valid = true;
    }
    std::memcpy(text, kept.text, float_text_three_most);
    return kept.length;
}
