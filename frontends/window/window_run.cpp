// Start-up of the window program on the process's first thread.
#include "frontends/window/window_front_end.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glx.h>

#include <cstdio>
#include <cstring>

#include "frontends/window/full_screen.h"
#include "frontends/window/platform_display.h"
#include "frontends/window/platform_keys.h"
#include "frontends/window/platform_message_box.h"
#include "frontends/window/window_break_keys.h"
#include "frontends/window/window_display.h"
#include "frontends/window/window_keys.h"
#include "frontends/window/window_mouse.h"
#include "runtime/console/frame.h"
#include "runtime/console/keyboard.h"
#include "runtime/errors/end_signals.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/process_end.h"
#include "runtime/errors/run_state.h"
#include "runtime/program/startup.h"

bool window_framebuffer_objects = false;

namespace {

const char* program_name(char** argv) {
    const char* name = argv[0] != nullptr ? argv[0] : "plyconv";
    const char* slash = std::strrchr(name, '/');
    return slash != nullptr ? slash + 1 : name;
}

// The lock states as the lock-key thread read them: the service thread,
// which runs the exit sequence, makes no X call.
uint32_t lock_states() { return platform_lock_states_watched(); }

// The service thread's frame pass: a frame is built only while the program
// lets the display follow the screen; the blink keeps counting either way.
void frame_pass() {
    // Relaxed: a polled flag; a change seen one pass late only delays a frame.
    if (run_state.autodisplay.load(std::memory_order_relaxed) != 0)
        build_frame();
    else
        frame_count_blink();
}

// The real key states at start-up: the lock keys that are on, then the
// modifiers held (locks first, so that a Ctrl held at start cannot turn a
// lock key into Ctrl+Scroll Lock or Ctrl+Num Lock).
void enter_real_key_states() {
    key_sync_locks(platform_lock_states());
    const platform_held_modifiers held = platform_modifiers_held();
    if (held.left_shift) key_down(key_code_left_shift);
    if (held.right_shift) key_down(key_code_right_shift);
    if (held.left_ctrl) key_down(key_code_left_ctrl);
    if (held.right_ctrl) key_down(key_code_right_ctrl);
    if (held.left_alt) key_down(key_code_left_alt);
    if (held.right_alt) key_down(key_code_right_alt);
}

// The window's close box. freeglut destroys the window after this and goes
// on (GLUT_ACTION_CONTINUE_EXECUTION); the service thread sees the request
// and runs the exit sequence.
void close_callback() {
    // Relaxed: the service thread polls the word on every pass; nothing
    // else is published with it.
    run_state.close_requested.fetch_or(1, std::memory_order_relaxed);
    run_wake();
    platform_message_box_set_owner(0);
    window_display_closed();
}

// The window destroyed by another client, or its connection cut: the same
// end as the close box, through the exit sequence. Window thread (the watch
// of window_break_keys, or an error or the broken connection met by
// freeglut's calls there).
void window_gone() { close_callback(); }

// The X server has gone (killed, or the ssh connection carrying it ended):
// nothing can be shown or typed any more. The program ends through the exit
// sequence, as an ending signal ends it (the outputs of a conversion under
// way are not put in place, the temporary files go, and an end that does
// not come within end_signals_orderly_seconds comes at once), with a status
// that says it did not finish. Whichever thread meets the loss first.
constexpr int32_t display_lost_exit_code = 1;

void display_lost() { end_signals_end_in_order(display_lost_exit_code); }

// Whether the display has OpenGL (the GLX extension). freeglut would end the
// process from inside glutInit without it, with the other threads running.
bool display_has_opengl() {
    Display* display = platform_display_open();
    if (display == nullptr) return false;
    int error_base = 0, event_base = 0;
    const bool has = glXQueryExtension(display, &error_base, &event_base);
    platform_display_close(display);
    return has;
}

// Boxes are the X dialog's: it shows their caption and text.
int32_t window_message_box(const message_box_report& report, int32_t style) {
    return platform_message_box(report.text, report.caption, style);
}

} // namespace

void window_run(int argc, char** argv, void (*program)()) {
    // freeglut ends the process when it cannot open the display or finds no
    // OpenGL there; say why instead, before anything starts.
    platform_display_set_name(platform_display_name_from_arguments(argc, argv));
    if (!platform_keys_open()) {
        std::fprintf(stderr, "%s: cannot open the X display \"%s\"\n", program_name(argv), platform_display_name());
        process_end(1);
    }
    if (!display_has_opengl()) {
        std::fprintf(stderr, "%s: the X display \"%s\" has no OpenGL (GLX)\n", program_name(argv),
                     platform_display_name());
        process_end(1);
    }
    message_box_set_handler(window_message_box);
    // Alt+Enter cycles the window's full-screen modes.
    key_set_alt_enter_hook(full_screen_cycle);

    // Run from the folder it was built in, the program works in its own
    // folder; installed, in the folder it was started from.
    startup_prepare(argc, argv, {.change_to_program_folder = !program_folder_is_system(program_folder())});
    // SIGINT, SIGTERM and the like end the window program in order too,
    // and so does the end of the X server (watched before any other thread
    // uses a connection).
    end_signals_install();
    platform_display_watch_server(display_lost);
    enter_real_key_states();
    platform_keys_watch();
    service_hooks hooks;
    hooks.frame_pass = frame_pass;
    hooks.lock_states = lock_states;
    startup_start_threads(program, hooks);

    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(640, 400);
    if (glutGet(GLUT_DISPLAY_MODE_POSSIBLE) == 0) process_end(1);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutCreateWindow("Untitled");

    // The window's X id: the drawable freeglut just made current.
    const unsigned long window = glXGetCurrentDrawable();
    platform_message_box_set_owner(window);
    platform_display_watch_window(window, window_gone);
    window_break_keys_watch(window);
    window_display_start(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));

    const GLenum glew_result = glewInit();
    if (glew_result != GLEW_OK) show_alert(reinterpret_cast<const char*>(glewGetErrorString(glew_result)));
    window_framebuffer_objects = glewIsSupported("GL_EXT_framebuffer_object");

    glutDisplayFunc(display_callback);
    glutKeyboardFunc(window_keyboard_down);
    glutKeyboardUpFunc(window_keyboard_up);
    glutSpecialFunc(window_special_down);
    glutSpecialUpFunc(window_special_up);
    glutMouseFunc(window_mouse_button);
    glutMotionFunc(window_mouse_motion);
    glutPassiveMotionFunc(window_mouse_motion);
    glutReshapeFunc(reshape_callback);
    glutMouseWheelFunc(window_mouse_wheel);
    glutCloseFunc(close_callback);
    glutTimerFunc(8, redisplay_timer, 0);
    glutMainLoop();

    // freeglut leaves its loop only when the window is gone; the service
    // thread is ending the process by now.
    for (;;) run_sleep_ms(16);
}
