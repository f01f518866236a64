// Test helper for the X11 platform layer, driven by the script tests.
//
//   e2e_platform_probe locks
//       prints the lock toggle bits (1 Scroll, 2 Num, 4 Caps) as a number.
//   e2e_platform_probe box ok|yesno|yesno-system CAPTION TEXT
//       prints the box's layout as "layout WIDTH HEIGHT TEXT_X TEXT_Y" and
//       one "button X Y WIDTH HEIGHT CODE" line per button, shows the box,
//       and prints "answer N" with the button chosen (0 when it failed).
#include <cstdio>
#include <cstring>
#include <string>

#include "frontends/window/platform_keys.h"
#include "frontends/window/platform_message_box.h"
#include "runtime/errors/errors.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "locks") == 0) {
        if (!platform_keys_open()) return 2;
        std::printf("%u\n", platform_lock_states());
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "box") == 0) {
        int32_t style = box_ok;
        if (std::strcmp(argv[2], "yesno") == 0) style = box_yes_no;
        if (std::strcmp(argv[2], "yesno-system") == 0) style = box_yes_no | box_system_modal;
        const std::string caption = argv[3], text = argv[4];
        const platform_box_layout layout = platform_message_box_layout(platform_message_box_lines(text), style);
        std::printf("layout %d %d %d %d\n", layout.width, layout.height, layout.text_x, layout.text_y);
        for (int32_t b = 0; b < layout.button_count; ++b) {
            const platform_box_rect& r = layout.buttons[b];
            std::printf("button %d %d %d %d %d\n", r.x, r.y, r.width, r.height, layout.answers[b]);
        }
        std::fflush(stdout);
        std::printf("answer %d\n", platform_message_box(text, caption, style));
        return 0;
    }
    std::fputs("usage: e2e_platform_probe locks | box ok|yesno|yesno-system CAPTION TEXT\n", stderr);
    return 64;
}
