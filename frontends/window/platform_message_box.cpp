// The message box dialog: layout, drawing with the console font, and the
// event loop that waits for the answer.
#include "frontends/window/platform_message_box.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include "frontends/window/platform_display.h"
#include "runtime/console/vga_font.h"
#include "runtime/errors/errors.h"

namespace {

// Layout in pixels. The box is at least wide enough for both buttons and a
// short caption in the title bar.
constexpr int32_t margin = 16;
constexpr int32_t button_width = 80;
constexpr int32_t button_height = 28;
constexpr int32_t button_gap = 12;
constexpr int32_t min_content_width = 224;

// Written by the window thread when the console window appears and goes,
// read by whichever thread shows a box. Relaxed: the value is a plain window
// id with nothing else published through it; a box opened at the very moment
// the owner changes is merely placed without it.
std::atomic<unsigned long> owner_window{0};

// Boxes open now. Relaxed: the key callbacks use it as an advisory gate; a
// key arriving in the instant a box opens or closes may go either way.
std::atomic<int32_t> open_boxes{0};

bool is_yes_no(int32_t style) { return (style & box_yes_no) == box_yes_no; }

struct box_colours {
    unsigned long face, text, pressed;
};

unsigned long colour(Display* display, int red, int green, int blue, unsigned long fallback) {
    XColor c{};
    c.red = static_cast<unsigned short>(red * 257);
    c.green = static_cast<unsigned short>(green * 257);
    c.blue = static_cast<unsigned short>(blue * 257);
    c.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &c)) return c.pixel;
    return fallback;
}

// Adds the foreground pixels of one row of text at (x, y) as rectangles, one
// per horizontal run of set pixels in each glyph row.
void add_text(std::vector<XRectangle>& runs, const std::string& row, int32_t x, int32_t y) {
    for (size_t i = 0; i < row.size(); ++i) {
        const auto glyph = static_cast<uint8_t>(row[i]);
        const int32_t left = x + static_cast<int32_t>(i) * vga_font_width;
        for (int32_t gy = 0; gy < vga_font_rows; ++gy) {
            int32_t gx = 0;
            while (gx < vga_font_width) {
                if (!vga_font_pixel(glyph, gy, gx)) {
                    ++gx;
                    continue;
                }
                int32_t end = gx;
                while (end < vga_font_width && vga_font_pixel(glyph, gy, end)) ++end;
                runs.push_back(XRectangle{static_cast<short>(left + gx), static_cast<short>(y + gy),
                                          static_cast<unsigned short>(end - gx), 1});
                gx = end;
            }
        }
    }
}

const char* button_label(int32_t answer) {
    switch (answer) {
    case button_yes: return "Yes";
    case button_no: return "No";
    default: return "OK";
    }
}

void draw(Display* display, Window box, GC gc, const box_colours& colours, const platform_box_layout& layout,
          const std::vector<std::string>& lines, int32_t pressed) {
    XSetForeground(display, gc, colours.face);
    XFillRectangle(display, box, gc, 0, 0, static_cast<unsigned>(layout.width), static_cast<unsigned>(layout.height));

    std::vector<XRectangle> runs;
    for (size_t r = 0; r < lines.size(); ++r)
        add_text(runs, lines[r], layout.text_x, layout.text_y + static_cast<int32_t>(r) * vga_font_rows);

    for (int32_t b = 0; b < layout.button_count; ++b) {
        const platform_box_rect& rect = layout.buttons[b];
        if (b == pressed) {
            XSetForeground(display, gc, colours.pressed);
            XFillRectangle(display, box, gc, rect.x, rect.y, static_cast<unsigned>(rect.width),
                           static_cast<unsigned>(rect.height));
        }
        XSetForeground(display, gc, colours.text);
        XDrawRectangle(display, box, gc, rect.x, rect.y, static_cast<unsigned>(rect.width - 1),
                       static_cast<unsigned>(rect.height - 1));
        if (b == 0) {
            // The default button (Yes or OK, always the first) has a double
            // border.
            XDrawRectangle(display, box, gc, rect.x + 1, rect.y + 1, static_cast<unsigned>(rect.width - 3),
                           static_cast<unsigned>(rect.height - 3));
        }
        const std::string label = button_label(layout.answers[b]);
        const int32_t label_width = static_cast<int32_t>(label.size()) * vga_font_width;
        add_text(runs, label, rect.x + (rect.width - label_width) / 2, rect.y + (rect.height - vga_font_rows) / 2);
    }

    XSetForeground(display, gc, colours.text);
    if (!runs.empty()) XFillRectangles(display, box, gc, runs.data(), static_cast<int>(runs.size()));
    XFlush(display);
}

int32_t button_at(const platform_box_layout& layout, int x, int y) {
    for (int32_t b = 0; b < layout.button_count; ++b) {
        const platform_box_rect& r = layout.buttons[b];
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return b;
    }
    return -1;
}

// Latin-1 bytes as UTF-8, for the window manager's UTF-8 title property.
std::string utf8_from_latin1(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void set_atom_list(Display* display, Window box, const char* property, const std::vector<const char*>& names) {
    std::vector<Atom> atoms;
    for (const char* name : names) atoms.push_back(XInternAtom(display, name, False));
    XChangeProperty(display, box, XInternAtom(display, property, False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
}

// Top-left corner that centres the box over the owner window, or over the
// screen when there is none (or it cannot be asked).
void place(Display* display, unsigned long owner, const platform_box_layout& layout, int& x, int& y) {
    const int screen = DefaultScreen(display);
    x = (DisplayWidth(display, screen) - layout.width) / 2;
    y = (DisplayHeight(display, screen) - layout.height) / 2;
    if (owner == 0) return;
    XWindowAttributes attributes{};
    Window child = 0;
    int owner_x = 0, owner_y = 0;
    if (!XGetWindowAttributes(display, owner, &attributes)) return;
    if (!XTranslateCoordinates(display, owner, DefaultRootWindow(display), 0, 0, &owner_x, &owner_y, &child)) return;
    x = owner_x + (attributes.width - layout.width) / 2;
    y = owner_y + (attributes.height - layout.height) / 2;
}

Window create_box(Display* display, const std::string& caption, int32_t style, const platform_box_layout& layout,
                  unsigned long owner, const box_colours& colours) {
    int x = 0, y = 0;
    place(display, owner, layout, x, y);
    Window box = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(layout.width),
                                     static_cast<unsigned>(layout.height), 0, colours.text, colours.face);

    XStoreName(display, box, caption.c_str());
    const std::string title = utf8_from_latin1(caption);
    XChangeProperty(display, box, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));

    XClassHint class_hint{const_cast<char*>("plyconv"), const_cast<char*>("Plyconv")};
    XSetClassHint(display, box, &class_hint);

    // A fixed size, at the place chosen above.
    XSizeHints size{};
    size.flags = PPosition | PMinSize | PMaxSize;
    size.x = x;
    size.y = y;
    size.min_width = size.max_width = layout.width;
    size.min_height = size.max_height = layout.height;
    XSetWMNormalHints(display, box, &size);

    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(display, box, &hints);

    if (owner != 0) XSetTransientForHint(display, box, owner);
    set_atom_list(display, box, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DIALOG"});
    if (style & box_system_modal)
        set_atom_list(display, box, "_NET_WM_STATE", {"_NET_WM_STATE_MODAL", "_NET_WM_STATE_ABOVE"});
    else
        set_atom_list(display, box, "_NET_WM_STATE", {"_NET_WM_STATE_MODAL"});

    Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, box, &delete_window, 1);

    XSelectInput(display, box, ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    return box;
}

// The answer of a box nobody can answer any more: its window destroyed by
// another client, or its connection broken (the server gone, or the
// connection cut). A Yes/No box is answered No, which ends the program
// without its having finished; an OK box OK.
int32_t answer_of_a_box_gone(int32_t style) { return is_yes_no(style) ? button_no : button_ok; }

// Waits for the answer to the box.
int32_t answer_box(Display* display, Window box, int32_t style, const platform_box_layout& layout,
                   const std::vector<std::string>& lines, const box_colours& colours) {
    GC gc = XCreateGC(display, box, 0, nullptr);
    const Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    int32_t pressed = -1;
    int32_t answer = -1;
    while (answer < 0) {
        XEvent event{};
        XNextEvent(display, &event);
        switch (event.type) {
        case DestroyNotify:
            if (event.xdestroywindow.window == box) answer = answer_of_a_box_gone(style);
            break;
        case MapNotify: {
            // Take the keyboard, so that Y, N, Enter and Escape reach the box
            // also where no window manager gives it the focus.
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, box, &attributes) && attributes.map_state == IsViewable)
                XSetInputFocus(display, box, RevertToParent, CurrentTime);
            break;
        }
        case Expose:
            if (event.xexpose.count == 0) draw(display, box, gc, colours, layout, lines, pressed);
            break;
        case KeyPress: {
            KeySym keysym = NoSymbol;
            char bytes[8];
            XLookupString(&event.xkey, bytes, sizeof bytes, &keysym, nullptr);
            answer = platform_message_box_key_answer(style, keysym);
            break;
        }
        case ButtonPress:
            if (event.xbutton.button == Button1) {
                pressed = button_at(layout, event.xbutton.x, event.xbutton.y);
                draw(display, box, gc, colours, layout, lines, pressed);
            }
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1) {
                // A click counts when the button is released over the
                // button it was pressed on.
                if (pressed >= 0 && button_at(layout, event.xbutton.x, event.xbutton.y) == pressed)
                    answer = layout.answers[pressed];
                pressed = -1;
                draw(display, box, gc, colours, layout, lines, pressed);
            }
            break;
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == delete_window && !is_yes_no(style)) answer = button_ok;
            break;
        default: break;
        }
    }
    XFreeGC(display, gc);
    return answer;
}

void write_to_standard_error(const std::string& text, const std::string& caption) {
    const std::string line = caption + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace

std::vector<std::string> platform_message_box_lines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

platform_box_layout platform_message_box_layout(const std::vector<std::string>& lines, int32_t style) {
    platform_box_layout layout;
    if (is_yes_no(style)) {
        layout.button_count = 2;
        layout.answers[0] = button_yes;
        layout.answers[1] = button_no;
    } else {
        layout.button_count = 1;
        layout.answers[0] = button_ok;
    }
    size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    const int32_t text_width = static_cast<int32_t>(longest) * vga_font_width;
    const int32_t buttons_width = layout.button_count * button_width + (layout.button_count - 1) * button_gap;
    const int32_t content_width = std::max({text_width, buttons_width, min_content_width});
    const int32_t text_height = static_cast<int32_t>(lines.size()) * vga_font_rows;

    layout.width = margin + content_width + margin;
    layout.height = margin + text_height + margin + button_height + margin;
    layout.text_x = margin;
    layout.text_y = margin;
    // The buttons side by side, centred, above the bottom margin.
    const int32_t first_x = (layout.width - buttons_width) / 2;
    for (int32_t b = 0; b < layout.button_count; ++b) {
        layout.buttons[b] = platform_box_rect{first_x + b * (button_width + button_gap),
                                              layout.height - margin - button_height, button_width, button_height};
    }
    return layout;
}

int32_t platform_message_box_key_answer(int32_t style, unsigned long keysym) {
    const bool yes_no = is_yes_no(style);
    switch (keysym) {
    case XK_y:
    case XK_Y: return yes_no ? button_yes : -1;
    case XK_n:
    case XK_N: return yes_no ? button_no : -1;
    case XK_Return:
    case XK_KP_Enter: return yes_no ? button_yes : button_ok;
    case XK_Escape: return yes_no ? button_no : button_ok;
    default: return -1;
    }
}

void platform_message_box_set_owner(unsigned long window) { owner_window.store(window, std::memory_order_relaxed); }

bool platform_message_box_showing() { return open_boxes.load(std::memory_order_relaxed) > 0; }

namespace {

// One box, shown by a thread of its own. The caller waits for its answer
// there, or for the break of its connection: a thread that meets a broken
// connection never comes back from Xlib (platform_display_watch_server), so
// the caller answers for it. Shared by both, it lives as long as either.
struct box_job {
    std::string text, caption;
    int32_t style = 0;
    // The box's connection, once open. Release/acquire: published by the
    // box's thread, read by the caller.
    std::atomic<Display*> display{nullptr};
    // The answer, -1 until the box's thread has one. Release/acquire: the
    // box's thread is done with the connection before it is stored.
    std::atomic<int32_t> answer{-1};
};

// The box's thread: the dialog from its first request to its last.
void show_box(const std::shared_ptr<box_job>& job) {
    Display* display = platform_display_open();
    if (display == nullptr) {
        write_to_standard_error(job->text, job->caption);
        job->answer.store(button_failed, std::memory_order_release);
        return;
    }
    job->display.store(display, std::memory_order_release);
    const int32_t style = job->style;
    const std::vector<std::string> lines = platform_message_box_lines(job->text);
    const platform_box_layout layout = platform_message_box_layout(lines, style);
    const int screen = DefaultScreen(display);
    const box_colours colours{colour(display, 212, 208, 200, WhitePixel(display, screen)), BlackPixel(display, screen),
                              colour(display, 160, 160, 160, WhitePixel(display, screen))};
    const unsigned long owner = owner_window.load(std::memory_order_relaxed);

    Window focus_before = None;
    int revert_before = RevertToParent;
    XGetInputFocus(display, &focus_before, &revert_before);

    Window box = create_box(display, job->caption, style, layout, owner, colours);
    XMapRaised(display, box);
    const int32_t answer = answer_box(display, box, style, layout, lines, colours);

    // Give the keyboard back to the window that had it, when the box still
    // has it (nobody else has moved it meanwhile). A window gone by now only
    // makes the request fail, which is ignored.
    Window focus_now = None;
    int revert_now = RevertToParent;
    XGetInputFocus(display, &focus_now, &revert_now);
    XDestroyWindow(display, box);
    if (focus_now == box && focus_before != None && focus_before != PointerRoot && focus_before != box)
        XSetInputFocus(display, focus_before, revert_before, CurrentTime);
    platform_display_close(display);
    job->answer.store(answer, std::memory_order_release);
}

} // namespace

int32_t platform_message_box(const std::string& text, const std::string& caption, int32_t style) {
    open_boxes.fetch_add(1, std::memory_order_relaxed);
    auto job = std::make_shared<box_job>();
    job->text = text;
    job->caption = caption;
    job->style = style;
    std::thread(show_box, job).detach();
    const timespec step = {0, 10 * 1000 * 1000};
    int32_t answer = -1;
    for (;;) {
        answer = job->answer.load(std::memory_order_acquire);
        if (answer >= 0) break;
        Display* display = job->display.load(std::memory_order_acquire);
        if (display != nullptr && platform_display_broken(display)) {
            answer = answer_of_a_box_gone(style);
            break;
        }
        ::nanosleep(&step, nullptr);
    }
    open_boxes.fetch_sub(1, std::memory_order_relaxed);
    return answer;
}
