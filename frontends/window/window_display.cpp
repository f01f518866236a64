// The display callback, the redisplay timer and the reshape callback.
#include "frontends/window/window_display.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <cstdint>

#include "frontends/window/full_screen.h"
#include "frontends/window/window_break_keys.h"
#include "frontends/window/window_layout.h"
#include "frontends/window/window_texture.h"
#include "runtime/console/frame.h"
#include "runtime/console/text_screen.h"
#include "runtime/errors/run_state.h"

namespace {

// The window thread's display state (the full-screen mode, smoothing flag
// and pending request live in full_screen).
struct display_state {
    bool drawing = false;            // display_callback is running
    bool alive = true;               // the window exists
    bool drawn_once = false;         // something was drawn since start
    uint64_t seen_pass = 0;          // latest pass number at the last drawing
    const frame_slot* shown = nullptr;
    uint64_t shown_sequence = 0;     // the frame drawn last (slot and its sequence)
    int32_t client_width = 0, client_height = 0;
    int32_t previous_width = 0, previous_height = 0;
    bool reshaped = false;           // a reshape came since the last drawing
    int32_t frame_width = 0, frame_height = 0; // size of the last frame shown
    window_texture texture;          // made from the frame shown, with this filtering:
    bool texture_smooth = false;
};

display_state display;

// The frame size the window keeps while windowed: the last frame's, or the
// text screen's before the first frame.
void frame_size(int32_t& width, int32_t& height) {
    if (display.frame_width > 0) {
        width = display.frame_width;
        height = display.frame_height;
        return;
    }
    width = screen.columns * 8;
    height = screen.rows * screen.cell_height;
}

void fill_rect(const window_rect& r) {
    glBegin(GL_QUADS);
    glVertex2i(r.x, r.y);
    glVertex2i(r.x + r.width, r.y);
    glVertex2i(r.x + r.width, r.y + r.height);
    glVertex2i(r.x, r.y + r.height);
    glEnd();
}

void draw_frame(const frame_slot* slot) {
    glViewport(0, 0, display.client_width, display.client_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit a pixel, y down from the top-left corner as in the frame.
    glOrtho(0, display.client_width, display.client_height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (slot == nullptr) return; // nothing built yet: a black window

    const window_placement placement = window_place_frame(full_screen.mode, display.client_width,
                                                          display.client_height, slot->width, slot->height);
    // A redraw of the frame shown, with the same filtering, draws its texture
    // again instead of making it anew: the same picture, without copying the
    // frame into a texture at every pass.
    const bool smooth = full_screen.smoothing != 0;
    const bool texture_current = display.texture.name != 0 && display.shown == slot &&
                                 display.shown_sequence == slot->sequence && display.texture_smooth == smooth;
    if (!texture_current) {
        display.texture = window_texture_make(slot->pixels, slot->width, slot->height, smooth, display.texture);
        display.texture_smooth = smooth;
    }
    if (display.texture.name != 0 && display.texture.has_image) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, display.texture.name);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        const window_rect& r = placement.frame;
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2i(r.x, r.y);
        glTexCoord2f(display.texture.right, 0);
        glVertex2i(r.x + r.width, r.y);
        glTexCoord2f(display.texture.right, display.texture.bottom);
        glVertex2i(r.x + r.width, r.y + r.height);
        glTexCoord2f(0, display.texture.bottom);
        glVertex2i(r.x, r.y + r.height);
        glEnd();
        glDisable(GL_TEXTURE_2D);
    }
    glColor3f(0, 0, 0);
    for (int32_t b = 0; b < placement.bar_count; ++b) fill_rect(placement.bars[b]);
}

} // namespace

void display_callback() {
    if (display.drawing || !display.alive) return;
    display.drawing = true;

    const frame_slot* slot = frame_take_newest();
    // Acquire: pairs with the service thread's release of the pass number;
    // the number only decides whether to draw again, the pixels are
    // published through the slot's state.
    const uint64_t latest = latest_pass_number.load(std::memory_order_acquire);
    const bool same_frame = slot == display.shown && (slot == nullptr || slot->sequence == display.shown_sequence);
    if (display.drawn_once && latest == display.seen_pass && same_frame && full_screen.requested == -1 &&
        !display.reshaped) {
        display.drawing = false;
        return;
    }
    if (slot != nullptr) {
        display.frame_width = slot->width;
        display.frame_height = slot->height;
    }
    int32_t frame_width = 0, frame_height = 0;
    frame_size(frame_width, frame_height);

    // A windowed window keeps a client area of exactly the frame's size; a
    // size set by the user is undone here.
    if (full_screen.mode == full_screen_windowed && full_screen.requested == -1 &&
        (display.client_width != frame_width || display.client_height != frame_height)) {
        glutReshapeWindow(frame_width, frame_height);
        glutPostRedisplay();
    }

    // A pending full-screen request.
    const int32_t mode_before = full_screen.mode;
    const int32_t request = full_screen_take_request();
    if (request != -1) {
        if (mode_before == full_screen_windowed && request != full_screen_windowed)
            glutFullScreen();
        else if (mode_before != full_screen_windowed && request == full_screen_windowed)
            glutReshapeWindow(frame_width, frame_height); // leaves full screen
    }

    draw_frame(slot);
    display.seen_pass = latest;
    display.shown = slot;
    display.shown_sequence = slot != nullptr ? slot->sequence : 0;
    display.reshaped = false;
    display.drawn_once = true;

    // While the program is paused the window keeps showing what it showed
    // when the pause began. Relaxed: a polled flag.
    if ((run_state.suspended.load(std::memory_order_relaxed) & 1) == 0) glutSwapBuffers();
    display.drawing = false;
}

void redisplay_timer(int) {
    if (display.alive) glutPostRedisplay();
    window_break_keys_poll();
    int32_t wait_ms = 1000 / 60;
    run_sleep_ms(4);
    wait_ms -= 4;
    if (wait_ms <= 0) wait_ms = 1;
    glutTimerFunc(static_cast<unsigned>(wait_ms), redisplay_timer, 0);
}

void reshape_callback(int width, int height) {
    display.previous_width = display.client_width;
    display.previous_height = display.client_height;
    display.client_width = width;
    display.client_height = height;
    display.reshaped = true;
}

void window_display_start(int width, int height) {
    display.client_width = width;
    display.client_height = height;
}

void window_display_closed() { display.alive = false; }
