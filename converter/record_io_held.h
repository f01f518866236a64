// The executor that runs the record statements (record_vertex_steps.h,
// record_face_steps.h, record_extras_steps.h) with their bytes moved in
// memory: read from the blocks the file layer holds of the PLY file and
// written into the room it holds for the text and STL channels. What it
// cannot do in memory (a block not held, a room full, a value the quick
// formats do not take) it hands to the channel operations, after giving the
// file layer what it did so far. At a statement end where an event waits,
// the file layer is brought up to date before the event is looked at.
//
// It leaves the files and the converter's variables as record_io_channels
// does; the tests compare whole conversions done each way. It also offers
// what the runs of statements taken at once (record_runs.h) need: whether
// nothing waits, the bytes held at a position, and room in the texts.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "converter/output_put.h"
#include "converter/output_writer.h"
#include "converter/record_io_channels.h"
#include "converter/text_record_lines.h"
#include "runtime/errors/errors.h"
#include "runtime/program/statement.h"

class record_io_held {
public:
    // While it lives, it takes the puts of the writers of records
    // (output_put.h).
    record_io_held();
    ~record_io_held();
    record_io_held(const record_io_held&) = delete;
    record_io_held& operator=(const record_io_held&) = delete;

    template <class Body>
    auto step(int32_t line, Body&& body) {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            end_statement(line);
        } else {
            auto result = body();
            end_statement(line);
            return result;
        }
    }

    template <class Body>
    auto operator()(int32_t line, Body&& body) {
        return step(line, body);
    }

    // The quick paths inline: a read inside a view, a write continuing the
    // STL room; anything else goes the long way.
    void get(double position, void* bytes, int32_t count) {
        int64_t at;
        if (whole_position(position, &at) && error_state.error_pending == 0) {
            for (held_view& v : views_) {
                if (at >= v.first && at + count <= v.end) {
                    copy_small(bytes, v.bytes + (at - v.first), count);
                    taken_at_ = at;
                    taken_count_ = count;
                    return;
                }
            }
        }
        get_slowly(position, bytes, count);
    }
    void put_stl(double position, const void* bytes, int32_t count) {
        // A closed room (all zero) never matches: positions start at 1.
        if (position == static_cast<double>(stl_.start + stl_.used) && stl_.used + count <= stl_.count &&
            error_state.error_pending == 0) {
            copy_small(stl_.bytes + stl_.used, bytes, count);
            stl_.used += count;
            return;
        }
        put_stl_slowly(position, bytes, count);
    }
    // count float32 values at position in one go, as count puts of 4 bytes
    // would put them, when the STL room takes them all; false when it does
    // not, with nothing put, for the values to go one by one.
    bool put_stl_values(double position, const float* values, int32_t count) {
        const int32_t bytes = 4 * count;
        int64_t at;
        if (error_state.error_pending != 0 || !whole_position(position, &at) || !stl_room_at(at, bytes)) return false;
        std::memcpy(stl_.bytes + stl_.used, values, static_cast<size_t>(bytes));
        stl_.used += bytes;
        return true;
    }
    void print_vertex_line(int32_t text) {
        if (own_line(text)) {
            // The line made for the writers of the VRML and Inventor lines
            // is forgotten after the last text writer, whichever it is.
            if (text == output_chosen.text_count - 1) line_length_ = -1;
            return print_own_vertex_line(text);
        }
        print_record_line<text_vertex_line_text, text_print_vertex_line>(text);
    }
    // The quick path inline: an item that fits the room held, moved as
    // sixteen bytes; anything else goes the long way.
    void print_corner(int32_t text, int32_t index) {
        if (own_line(text)) {
            if (text == output_chosen.text_count - 1) item_length_ = 0;
            return print_own_corner(text, index);
        }
        // Every text writer after the first takes the item the first took
        // just before.
        if (text == 0 || item_length_ == 0) make_item(index);
        const int32_t n = item_length_;
        if (text == output_chosen.text_count - 1) item_length_ = 0;
        if (error_state.error_pending == 0 && text_put_short(text, item_, n)) return;
        print_item_slowly(text, index, n);
    }
    void print_face_end(int32_t text);
    // A facet's text, through the channel operations.
    void print_facet();

    // Whether text writer `text` makes its own record lines (or puts its
    // records): no line made for the VRML and Inventor texts is put on it.
    static bool own_line(int32_t text) {
        return output_chosen.own_lines && output_makes_own_records(*output_chosen.text[text]);
    }
    // The own lines: each made by its writer and put into the writer's room
    // held where the room takes it; through the channel operations where
    // not, and always for a writer of records and for a line whose making
    // reads the PLY file. Out of line: the records taken in memory are
    // flattened into one function, and these (never taken with the formats
    // of the VRML and Inventor lines alone) would only crowd it.
    void print_own_vertex_line(int32_t text);
    void print_own_corner(int32_t text, int32_t index);
    void print_own_face_end(int32_t text);
    void print_own_extra_line(int32_t text);

    // Whether nothing waits: no runtime error pending and no event.
    bool quiet() const {
        return error_state.error_pending == 0 && run_state.event_pending.load(std::memory_order_relaxed) == 0;
    }
    // The count bytes of the PLY file at position where they are held, or
    // nullptr (nothing read, nothing raised).
    const uint8_t* held_bytes(double position, int32_t count) {
        int64_t at = 0;
        return whole_position(position, &at) ? viewed(at, count) : nullptr;
    }
    // Whether the STL room held continues at position with count bytes
    // free (no new room is taken).
    bool stl_room_has(double position, int32_t count) const {
        int64_t at = 0;
        return whole_position(position, &at) && stl_room_continues(at, count);
    }
    // Whether the rooms held of every text writer are open with count
    // bytes free.
    bool texts_have_room(int32_t count) const {
        for (int32_t k = 0; k < output_chosen.text_count; ++k)
            if (!text_has_room(k, count)) return false;
        return true;
    }
    // count bytes of text printed on every text writer's channel, where
    // texts_have_room(count).
    void put_on_texts(const char* text, int32_t count) {
        for (int32_t k = 0; k < output_chosen.text_count; ++k) put_on_text(k, text, count);
    }
    // Whether the room held of text writer `text` is open with count bytes
    // free.
    bool text_has_room(int32_t text, int32_t count) const {
        return texts_[text].open && texts_[text].used + count <= texts_[text].count;
    }
    // Whether the room held of writer of records `text` continues at
    // position with count bytes free: its puts there go into the room.
    bool record_room_has(int32_t text, int64_t position, int32_t count) const {
        const held_room& r = texts_[text];
        return r.open && r.start != 0 && position == r.start + r.used && r.used + count <= r.count;
    }
    // count bytes of text printed on text writer `text`'s channel, where
    // text_has_room(text, count).
    void put_on_text(int32_t text, const char* bytes, int32_t count) {
        held_room& r = texts_[text];
        std::memcpy(r.bytes + r.used, bytes, static_cast<size_t>(count));
        r.used += count;
    }
    // The entry line of a list of colours or normals (record_extras.h), as
    // print_vertex_line puts a vertex line.
    void print_extra_line(int32_t text);
    // A read done in memory without get: count bytes at position.
    void took(double position, int32_t count) {
        taken_at_ = static_cast<int64_t>(position);
        taken_count_ = count;
    }

    // Whether a statement end met an event since the last call.
    bool saw_event() {
        const bool seen = event_seen_;
        event_seen_ = false;
        return seen;
    }

    // Hands the file layer what was done in memory and forgets every view.
    void sync();

private:
    struct held_view {
        int64_t first = 0; // 1-based position of bytes[0]
        int64_t end = 0;   // 1-based position after the last byte
        const uint8_t* bytes = nullptr;
    };
    struct held_room {
        uint8_t* bytes = nullptr;
        int32_t count = 0;
        int32_t used = 0;
        int64_t start = 0; // 1-based position of bytes[0]; 0 for a text channel's own position (a text)
        bool open = false;
    };

    // Statements in memory make no temporary strings (by_channels releases
    // those of the channel operations at once), so only the event flag is
    // looked at.
    void end_statement(int32_t line) {
        assert(string_temporaries_top <= mark_);
        if (run_state.event_pending.load(std::memory_order_relaxed) != 0) {
            sync();
            event_seen_ = true;
            statement_end(line, mark_);
        }
    }
    // A position the channel operations would take as the whole number it
    // holds, with room to spare in 64 bits.
    static bool whole_position(double position, int64_t* at) {
        if (!(position >= 1 && position < 4503599627370496.0)) return false;
        *at = static_cast<int64_t>(position);
        return static_cast<double>(*at) == position;
    }
    // One value of 1, 2, 4 or 8 bytes (or any other count).
    static void copy_small(void* to, const void* from, int32_t count) {
        switch (count) {
        case 1: std::memcpy(to, from, 1); break;
        case 2: std::memcpy(to, from, 2); break;
        case 4: std::memcpy(to, from, 4); break;
        case 8: std::memcpy(to, from, 8); break;
        default: std::memcpy(to, from, static_cast<size_t>(count)); break;
        }
    }
    // Work a statement in memory hands to the channel operations: the file
    // layer is told first what was done in memory, and the temporary strings
    // the operation makes are released as soon as it is done, so that
    // statements in memory leave none for their end to release.
    template <class Operation>
    void by_channels(Operation&& operation) {
        sync();
        const int32_t mark = string_temporaries_height();
        const output_put_taker taker = output_put_take({});
        operation();
        output_put_take(taker);
        release_statement_temporaries(mark);
    }
    // The puts of a writer of records (output_put_taker): into the room held
    // of its file (the writer's place in texts_, a room that starts at its
    // position) where it continues there with room to spare; else a new
    // room at the position, or the channel operations.
    static void put_record_bytes(void* self, int32_t channel, int64_t position, const void* bytes, int32_t count);
    void put_record_bytes_slowly(int32_t text, int64_t position, const void* bytes, int32_t count);
    void get_slowly(double position, void* bytes, int32_t count);
    void put_stl_slowly(double position, const void* bytes, int32_t count);
    // The line text makes (a vertex line, or a list's entry line), with its
    // line end, in line_; its length, or -1 when text gives none (a
    // coordinate that is not finite).
    int32_t make_line(int32_t (*text)(char*));
    // A record line made by make on text writer `text`: the line the first
    // writer took is taken by the others as it is; where the room held
    // cannot take it, print prints it through the channel operations.
    // Inline, with make and print known where it is called: once for every
    // vertex and every text writer.
    template <int32_t (*make)(char*), void (*print)(int32_t channel)>
    void print_record_line(int32_t text) {
        if (text == 0 || line_length_ < 0) make_line(make);
        const int32_t n = line_length_;
        if (text == output_chosen.text_count - 1) line_length_ = -1;
        held_room& r = texts_[text];
        if (n >= 0 && error_state.error_pending == 0 && r.open && r.used + n <= r.count) {
            std::memcpy(r.bytes + r.used, line_, static_cast<size_t>(n));
            r.used += n;
            return;
        }
        print_record_line_slowly(text, n, print);
    }
    // The n bytes of line_ (none when n < 0) where the room held may not
    // take them.
    void print_record_line_slowly(int32_t text, int32_t n, void (*print)(int32_t channel));
    // A writer's own line of n bytes (none when n < 0) at line, which has
    // two bytes of room after them for the line end where ended, put into
    // the room held; print prints it through the channel operations where
    // the room cannot take it.
    template <class Print>
    void put_own_line(int32_t text, char* line, int32_t n, bool ended, Print&& print) {
        if (n < 0) return;
        if (ended) {
            line[n++] = 13;
            line[n++] = 10;
        }
        if (text_fits(text, n)) return text_put(text, line, n);
        if (error_is_pending()) return;
        by_channels(print);
    }
    // The corner item of index in item_: its number, " , ".
    void make_item(int32_t index);
    // The item of n bytes where the room held may not take it.
    void print_item_slowly(int32_t text, int32_t index, int32_t n);
    // Whether the STL room continues at position at with count bytes free;
    // when the room held does not, it is handed to the file layer and the
    // room there is taken.
    bool stl_room_at(int64_t at, int32_t count) { return stl_room_continues(at, count) || new_stl_room(at, count); }
    // Whether the STL room held continues at position at with count bytes
    // free.
    bool stl_room_continues(int64_t at, int32_t count) const {
        return stl_.open && at == stl_.start + stl_.used && stl_.used + count <= stl_.count;
    }
    bool new_stl_room(int64_t at, int32_t count);
    // The count bytes at position in a view, a new view made of the block
    // held there where none has them; nullptr where the block is not held.
    const uint8_t* viewed(int64_t position, int32_t count);
    // The channel of text writer `text`.
    static int32_t text_channel(int32_t text) { return output_chosen.text[text]->channel; }
    bool text_fits(int32_t text, int32_t count);
    // bytes has at least 16 readable bytes (or count, when more).
    void text_put(int32_t text, const char* bytes, int32_t count);
    // A text of at most 16 bytes (16 readable at text) into the channel's
    // room as sixteen bytes, one move, where the room has them (the bytes
    // past it are the room's own, written over again later); false, nothing
    // done, where it has not (a closed room has none).
    bool text_put_short(int32_t text, const char* bytes, int32_t count) {
        held_room& r = texts_[text];
        if (r.used + 16 > r.count) return false;
        std::memcpy(r.bytes + r.used, bytes, 16);
        r.used += count;
        return true;
    }

    int32_t mark_;
    output_put_taker put_before_;
    bool event_seen_ = false;
    // The line last made for the first text writer, which the others take
    // next as it is.
    char line_[(text_vertex_line_max > text_extra_line_max ? text_vertex_line_max : text_extra_line_max) + 2];
    int32_t line_length_ = -1;
    // The corner item last made for the first text writer, the same for
    // the others.
    char item_[16];
    int32_t item_length_ = 0;
    // The blocks of the PLY file read from: the face records' and those of
    // the vertices their corners name, which lie a ring of the mesh apart.
    static constexpr int32_t record_io_views = 4;
    held_view views_[record_io_views];
    int32_t next_view_ = 0;
    int64_t taken_at_ = 0; // the last read done in memory, not yet told to the file layer
    int32_t taken_count_ = 0;
    held_room texts_[output_text_writers_most]; // by the text writer's place in output_chosen.text
    held_room stl_;
};
