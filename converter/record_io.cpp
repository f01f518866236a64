// The record statements' bytes: through the channel operations, or in the
// memory the file layer holds.
#include "converter/record_io.h"

#include <cmath>
#include <cstring>

#include "converter/converter_state.h"
#include "converter/vertex_line.h"
#include "runtime/files/channels.h"
#include "runtime/strings/float32_decimal.h"
#include "runtime/strings/number_text.h"
#include "runtime/strings/template_format.h"

namespace {

// Whether the vertex lines are those of the template: float32 coordinates
// in fields of four decimals. Otherwise each field is made from the
// coordinate's value (declared_fields).
bool coordinates_float32() {
    // The digit template is used only when the decimals are the default and all three coordinates
    // are declared float32; any other mix goes through declared_fields.
    if (vertex_line_decimals != vertex_line_decimals_default) return false;
    const ply_type* type = converter.layout.vertex.type;
    return type[0] == ply_float32 && type[1] == ply_float32 && type[2] == ply_float32;
}

// A field too wide for its ten places is marked "%" by the template; the
// outputs show the number itself, which VRML and Inventor both read.
int32_t without_marks(char* text, int32_t length) {
    // With no '%' the length comes back unchanged; otherwise every '%' is dropped by compacting
    // the text in place, so a field "%12345.6789" of 11 bytes leaves 10, and the bytes past the
    // new length are left as they were.
    if (std::memchr(text, '%', static_cast<size_t>(length)) == nullptr) return length;
    int32_t kept = 0;
    for (int32_t i = 0; i < length; ++i)
        if (text[i] != '%') text[kept++] = text[i];
    return kept;
}

byte_string* without_marks(byte_string* text) {
    // An empty text or one without marks returns the same pointer, which record_print_vertex_line
    // compares to tell whether the original still needs releasing.
    if (text->length == 0 || std::memchr(text->bytes, '%', static_cast<size_t>(text->length)) == nullptr) return text;
    byte_string* copy = string_new(text->length, true);
    std::memcpy(copy->bytes, text->bytes, static_cast<size_t>(text->length));
    // The copy is cut with string_left to the length left after its marks are removed.
    return string_left(copy, without_marks(reinterpret_cast<char*>(copy->bytes), copy->length));
}

// The vertex line of float32 coordinates through the digit template.
byte_string* template_vertex_line() {
    converter_state& s = converter;
    byte_string* output = string_new(0, false);
    byte_string* template_text = string_new(0, false);
    // The template is copied into a fresh string each call and released once the three coordinates
    // are formatted.
    string_assign(template_text, string_from_text(vertex_template));
    int32_t position = 0;
    for (float value : {s.vertex_x, s.vertex_y, s.vertex_z}) {
        if (error_is_pending()) break;
        // The returned position carries the template on from one coordinate to the next; a pending
        // error stops the later coordinates, leaving the output with the fields made so far.
        position = format_float32_with_template(template_text, value, position, output);
    }
    string_release(template_text);
    return output;
}

// The fields of the coordinates as declared (not all float32, or decimals
// other than four), written to text: each from its double value, one space apart and a comma after the
// last. Stops before the first value that is not finite; returns the length
// written and whether all three were.
bool declared_fields(char* text, int32_t* length) {
    const converter_state& s = converter;
    int32_t n = 0;
    for (int32_t k = 0; k < 3; ++k) {
        // On the first value that is not finite, the length covers only the fields before it; a
        // bad y leaves the x field and its space.
        if (!std::isfinite(s.vertex_value[k])) {
            *length = n;
            return false;
        }
        // Default decimals take the fixed ten-place field with four decimals; any other count uses
        // the field of that many decimals.
        n += vertex_line_decimals == vertex_line_decimals_default
                 ? float64_field_10_4(s.vertex_value[k], text + n)
                 : float64_field_10_n(s.vertex_value[k], vertex_line_decimals, text + n);
        // The fields are separated by spaces, and a comma follows z.
        text[n++] = k < 2 ? ' ' : ',';
    }
    *length = n;
    return true;
}

// The vertex line of coordinates as declared; a value that is not finite
// raises error 5 and ends the text there.
byte_string* declared_vertex_line() {
    char text[record_vertex_line_max];
    int32_t n = 0;
    // The partial text is still made into the output; the raised error stays pending for
    // record_print_vertex_line, which then prints it without a line end.
    if (!declared_fields(text, &n)) raise_error(error_illegal_function_call);
    byte_string* output = string_new(n, false);
    std::memcpy(output->bytes, text, static_cast<size_t>(n));
    return output;
}

} // namespace

int32_t record_vertex_line_text(char* text) {
    const converter_state& s = converter;
    int32_t n;
    if (coordinates_float32()) {
        // Returns -1 on any non-finite coordinate before formatting, so a caller such as make_line
        // adds no line end and the slow print falls back to the channel path.
        if (!std::isfinite(s.vertex_x) || !std::isfinite(s.vertex_y) || !std::isfinite(s.vertex_z)) return -1;
        n = vertex_line_text(s.vertex_x, s.vertex_y, s.vertex_z, text);
    } else if (!declared_fields(text, &n)) {
        return -1;
    }
    return without_marks(text, n);
}

void record_print_vertex_line(int32_t channel) {
    // An error raised while the line is built stays pending past this point and is handled below.
    byte_string* line = coordinates_float32() ? template_vertex_line() : declared_vertex_line();
    // A line with marks gives way to a copy without them.
    byte_string* output = without_marks(line);
    if (output != line) string_release(line);
    if (error_is_pending()) {
        // The text made so far is printed without a line end, the error set
        // aside during that print: the first error of the statement wins.
        const int32_t held = error_state.error_pending;
        error_state.error_pending = 0;
        channel_print(channel, output, false, false, false);
        error_state.error_pending = held;
    } else {
        // Only a line made without error gets its line end.
        channel_print(channel, output, false, false, true);
    }
    string_release(output);
}

void record_print_corner(int32_t channel, int32_t index) {
    // The index is printed, then ", " follows with no line end, so all corners of a face stay on
    // one line until record_print_face_end.
    channel_print(channel, number_text_int32(index), true, false, false);
    channel_print(channel, string_from_text(", "), false, false, false);
}

int32_t record_corner_item(int32_t index, char* out) {
    // The held path's item: index 7 gives "7 , " and returns 4; out must have room for the digits
    // plus three bytes.
    int32_t n = number_text_int32_to(index, out);
    out[n++] = ' ';
    out[n++] = ',';
    out[n++] = ' ';
    return n;
}

// "-1," closes the face's index list and ends the line.
void record_print_face_end(int32_t channel) { channel_print(channel, string_from_text("-1,"), false, false, true); }

namespace {

void print_own(const output_writer& writer, int32_t length, const char* text, bool end_line) {
    // A negative length from the writer's text function prints nothing, not even the line end.
    if (length < 0) return;
    channel_print(writer.channel, string_from_bytes(text, length), false, false, end_line);
}

} // namespace

void record_print_own_vertex_line(const output_writer& writer) {
    // Whether put_vertex is set decides for every part of a record, corners, face ends and list
    // entries included.
    if (writer.put_vertex != nullptr) return writer.put_vertex();
    char text[output_line_text_most];
    print_own(writer, writer.vertex_text(text), text, true);
}

void record_print_own_corner(const output_writer& writer, int32_t index) {
    if (writer.put_vertex != nullptr) return writer.put_corner(index);
    char text[output_line_text_most];
    print_own(writer, writer.corner_text(index, text), text, false);
}

void record_print_own_face_end(const output_writer& writer) {
    if (writer.put_vertex != nullptr) return writer.put_face_end();
    char text[output_line_text_most];
    print_own(writer, writer.face_end_text(text), text, true);
}

void record_print_own_extra_line(const output_writer& writer) {
    if (writer.put_vertex != nullptr) return writer.put_list_entry(converter.extra_list);
    char text[output_line_text_most];
    print_own(writer, writer.list_entry_text(converter.extra_list, text), text, true);
}

void record_print_facet() {
    const output_writer& writer = *output_chosen.facets;
    char text[output_facet_text_most];
    const int32_t length = writer.facet_text(converter.facet_values, text);
    // The facet text goes out with no line end added.
    channel_print(writer.channel, string_from_bytes(text, length), false, false, false);
}

void record_io_channels::get(double position, void* bytes, int32_t count) const {
    byte_region region;
    // The position is rounded to a whole byte number before the channel read.
    channel_get(ply_input_channel, round_to_integer(position), byte_region_make(bytes, count, &region), true);
}

void record_io_channels::put_stl(double position, const void* bytes, int32_t count) const {
    byte_region region;
    channel_put(output_chosen.facets->channel, round_to_integer(position),
                byte_region_make(const_cast<void*>(bytes), count, &region), true);
}

// --- in memory ---

record_io_held::record_io_held() : mark_(string_temporaries_height()) {}

const uint8_t* record_io_held::held(int64_t position, int32_t count) {
    for (const view& v : views_)
        if (position >= v.first && position + count <= v.end) return v.bytes + (position - v.first);
    const channel_held_bytes bytes = channel_held(ply_input_channel, mode_binary, position);
    // Fewer held bytes than asked for gives nullptr, and the caller reads through the channels
    // instead.
    if (bytes.count < count) return nullptr;
    // The view made longest ago makes way.
    next_view_ = (next_view_ + 1) % record_io_views;
    // A view spans from bytes.before ahead of position to its held end: position 1000 with 200
    // before and 4096 held covers 800 to 5096.
    views_[next_view_] = {position - bytes.before, position + bytes.count, bytes.bytes - bytes.before};
    return bytes.bytes;
}

void record_io_held::get_slowly(double position, void* bytes, int32_t count) {
    // Nothing is read while an error is pending.
    if (error_is_pending()) return;
    int64_t at = 0;
    if (whole_position(position, &at)) {
        if (const uint8_t* from = held(at, count)) {
            std::memcpy(bytes, from, static_cast<size_t>(count));
            // Only the latest memory read is remembered; sync reports it to the channel with
            // channel_take_held.
            taken_at_ = at;
            taken_count_ = count;
            return;
        }
    }
    by_channels([&] { record_io_channels{}.get(position, bytes, count); });
}

void record_io_held::put_stl_slowly(double position, const void* bytes, int32_t count) {
    if (error_is_pending()) return;
    int64_t at = 0;
    if (whole_position(position, &at) && stl_room_at(at, count)) {
        // Bytes are appended at used, so memory writes only follow on from the last one;
        // stl_room_at chooses whether this room takes them.
        std::memcpy(stl_.bytes + stl_.used, bytes, static_cast<size_t>(count));
        stl_.used += count;
        return;
    }
    by_channels([&] { record_io_channels{}.put_stl(position, bytes, count); });
}

bool record_io_held::new_stl_room(int64_t at, int32_t count) {
    const int32_t channel = output_chosen.facets->channel;
    // The old room's bytes are reported to the channel at its start before a new room is opened at
    // the asked position.
    if (stl_.open && stl_.used > 0) channel_wrote(channel, stl_.start, stl_.used);
    const channel_room room = channel_write_room(channel, mode_binary, at);
    stl_ = {room.bytes, room.count, 0, at, room.count > 0};
    // True only when the new room is open and takes count bytes.
    return stl_.open && count <= stl_.count;
}

bool record_io_held::text_fits(int32_t text, int32_t count) {
    if (error_is_pending()) return false;
    room& r = texts_[text];
    // A text's room is opened at the channel's current position on its first use after sync.
    if (!r.open) {
        const channel_room room = channel_write_room(text_channel(text), mode_output, channel_here);
        r = {room.bytes, room.count, 0, 0, room.count > 0};
    }
    // The caller must check this before text_put, which copies without a bound check.
    return r.used + count <= r.count;
}

void record_io_held::text_put(int32_t text, const char* bytes, int32_t count) {
    // Texts of 16 bytes or less first try text_put_short, which can decline and leave the copy
    // below.
    if (count <= 16 && text_put_short(text, bytes, count)) return;
    room& r = texts_[text];
    std::memcpy(r.bytes + r.used, bytes, static_cast<size_t>(count));
    r.used += count;
}

int32_t record_io_held::make_line(int32_t (*text)(char*)) {
    line_length_ = text(line_);
    if (line_length_ >= 0) {
        // CR LF is appended after the text, so line_ needs two bytes past the longest text; a
        // 30-byte text gives 32.
        line_[line_length_] = 13;
        line_[line_length_ + 1] = 10;
        line_length_ += 2;
    }
    return line_length_;
}

void record_io_held::print_record_line_slowly(int32_t text, int32_t n, void (*print)(int32_t channel)) {
    // A negative length skips the held room and goes to the channel print.
    if (n >= 0 && text_fits(text, n)) {
        text_put(text, line_, n);
        return;
    }
    if (error_is_pending()) return;
    by_channels([&] { print(text_channel(text)); });
}

void record_io_held::print_extra_line(int32_t text) {
    if (own_line(text)) return print_own_extra_line(text);
    print_record_line<record_extra_line_text, record_print_extra_line>(text);
}

bool record_io_held::put_extra_line_at_once() {
    // Writers that make their own lines rule out the shared line, since each writer's text
    // differs.
    if (output_chosen.own_lines) return false;
    const int32_t n = make_line(record_extra_line_text);
    // The line goes out at once only when every text has room for it; otherwise nothing is put.
    if (!texts_have_room(n)) return false;
    put_on_texts(line_, n);
    // -1 marks line_ as already used.
    line_length_ = -1;
    return true;
}

void record_io_channels::print_extra_line(int32_t text) const {
    const output_writer& writer = *output_chosen.text[text];
    // A writer that makes its own records builds its entry line itself; any other takes the
    // standard line on its channel.
    if (output_makes_own_records(writer)) return record_print_own_extra_line(writer);
    record_print_extra_line(writer.channel);
}

void record_io_held::print_facet() {
    // Facet lines always go through the channel operations, never a held room.
    by_channels([] { record_print_facet(); });
}

void record_io_held::print_own_vertex_line(int32_t text) {
    by_channels([&] { record_print_own_vertex_line(*output_chosen.text[text]); });
}

void record_io_held::print_own_corner(int32_t text, int32_t index) {
    by_channels([&] { record_print_own_corner(*output_chosen.text[text], index); });
}

void record_io_held::print_own_face_end(int32_t text) {
    by_channels([&] { record_print_own_face_end(*output_chosen.text[text]); });
}

void record_io_held::print_own_extra_line(int32_t text) {
    by_channels([&] { record_print_own_extra_line(*output_chosen.text[text]); });
}

// The item is built once and copied to each text by print_item_slowly.
void record_io_held::make_item(int32_t index) { item_length_ = record_corner_item(index, item_); }

void record_io_held::print_item_slowly(int32_t text, int32_t index, int32_t n) {
    if (text_fits(text, n)) return text_put(text, item_, n);
    if (error_is_pending()) return;
    by_channels([&] { record_print_corner(text_channel(text), index); });
}

void record_io_held::print_face_end(int32_t text) {
    if (own_line(text)) return print_own_face_end(text);
    // The face end is a fixed text, put into the held room when it fits.
    if (text_fits(text, record_face_end_length)) return text_put(text, record_face_end_text, record_face_end_length);
    if (error_is_pending()) return;
    by_channels([&] { record_print_face_end(text_channel(text)); });
}

void record_io_held::sync() {
    // The input channel is told only of the last memory read.
    if (taken_count_ > 0) channel_take_held(ply_input_channel, taken_at_, taken_count_);
    taken_count_ = 0;
    for (int32_t k = 0; k < output_chosen.text_count; ++k) {
        room& r = texts_[k];
        // Each text room's used bytes are reported at the channel's current position, then the
        // room is closed.
        if (r.open && r.used > 0) channel_wrote(text_channel(k), channel_here, r.used);
        r = {};
    }
    if (stl_.open && stl_.used > 0) channel_wrote(output_chosen.facets->channel, stl_.start, stl_.used);
    stl_ = {};
    // Views are cleared, so the next held call asks the channel for its bytes again.
    for (view& v : views_) v = {};
}
