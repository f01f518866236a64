// The records of every variant as binary little-endian records: ASCII
// values parsed into their declared types, big-endian values turned round,
// triangle strips turned into triangles.
#include "ply/ply_copy_body.h"

#include "ply/ply_number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// One value of the body in its declared type: its little-endian bytes, and
// its whole-number value for counts and indices.
struct value {
    uint8_t bytes[8] = {};
    int64_t integer = 0;
};

// Writes the low size bytes of bits, lowest first, whatever the host's byte order; a size of 2 for
// 0x1234 gives 0x34 then 0x12.
void store_little_endian(uint64_t bits, int32_t size, uint8_t* bytes) {
    for (int32_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Newline is left out on purpose: callers test for it on its own, because in an ASCII body a
// newline ends a record and the other blanks only separate values.
bool ascii_blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

struct integer_range {
    int64_t least, most;
};

// Gives the bounds an ASCII integer must keep to fit its declared type. parse_text asks only for
// integer types, so the default case stands for the uint32 range.
integer_range range_of(ply_type type) {
    switch (type) {
    case ply_int8: return {INT8_MIN, INT8_MAX};
    case ply_uint8: return {0, UINT8_MAX};
    case ply_int16: return {INT16_MIN, INT16_MAX};
    case ply_uint16: return {0, UINT16_MAX};
    case ply_int32: return {INT32_MIN, INT32_MAX};
    default: return {0, UINT32_MAX};
    }
}

// Indexed directly by the type's value, with entry 0 empty, so the words follow the order of the
// ply_type enumerators.
const char* type_word(ply_type type) {
    static const char* const words[] = {"", "char", "uchar", "short", "ushort", "int", "uint", "float", "double"};
    return words[type];
}

// The text of one ASCII value in the type: empty when it is taken, else why
// not.
std::string parse_text(const char* text, int32_t length, ply_type type, value* out) {
    // The fast parsers are tried first. Whatever they reject, including an integer outside the
    // range, falls through to the slower strto* path below, which also builds the message.
    if (type == ply_float32) {
        float number;
        if (ply_number_fast_float(text, length, &number)) {
            uint32_t bits;
            std::memcpy(&bits, &number, 4);
            store_little_endian(bits, 4, out->bytes);
            return std::string();
        }
    } else if (type == ply_float64) {
        double number;
        if (ply_number_fast_double(text, length, &number)) {
            std::memcpy(out->bytes, &number, 8);
            return std::string();
        }
    } else {
        int64_t whole;
        const integer_range range = range_of(type);
        if (ply_number_fast_integer(text, length, &whole) && whole >= range.least && whole <= range.most) {
            out->integer = whole;
            store_little_endian(static_cast<uint64_t>(whole), ply_type_size(type), out->bytes);
            return std::string();
        }
    }
    // The strto* calls need text to end in a NUL; take_value writes it before calling. errno is
    // cleared so that ERANGE can only come from the conversion just made.
    char* end = nullptr;
    errno = 0;
    if (type == ply_float32) {
        const float number = std::strtof(text, &end);
        if (end == text || *end != '\0') return std::string("\"") + text + "\" is not a number";
        // Only overflow to infinity is refused. An underflow also sets ERANGE, but its tiny or
        // zero result is kept.
        if (errno == ERANGE && std::isinf(number)) return std::string(text) + " does not fit a float";
        uint32_t bits;
        std::memcpy(&bits, &number, 4);
        store_little_endian(bits, 4, out->bytes);
        return std::string();
    }
    if (type == ply_float64) {
        const double number = std::strtod(text, &end);
        if (end == text || *end != '\0') return std::string("\"") + text + "\" is not a number";
        if (errno == ERANGE && std::isinf(number)) return std::string(text) + " does not fit a double";
        uint64_t bits;
        std::memcpy(&bits, &number, 8);
        store_little_endian(bits, 8, out->bytes);
        return std::string();
    }
    // For an int16 property, "70000" parses here and is refused at the range test as not fitting
    // "short". "1e2" stops strtoll at 'e' and is retried as a decimal below.
    long long whole = std::strtoll(text, &end, 10);
    bool too_large = errno == ERANGE;
    if (end == text || *end != '\0') {
        // A whole number written as a decimal ("3.0", "1e2").
        errno = 0;
        const double number = std::strtod(text, &end);
        if (end == text || *end != '\0' || std::isnan(number)) return std::string("\"") + text + "\" is not a number";
        if (number != std::floor(number)) return std::string(text) + " is not a whole number";
        // The bound is below the int64 limit of about 9.22e18, so the cast on the next line cannot
        // overflow. Every declared integer range lies far inside it anyway.
        too_large = !(std::fabs(number) < 9.2e18);
        whole = too_large ? 0 : static_cast<long long>(number);
    }
    const integer_range range = range_of(type);
    if (too_large || whole < range.least || whole > range.most)
        return std::string(text) + " does not fit its type " + type_word(type);
    out->integer = whole;
    store_little_endian(static_cast<uint64_t>(whole), ply_type_size(type), out->bytes);
    return std::string();
}

class body_copy {
public:
    body_copy(const ply_body_job& job, ply_copy_reader* reader, ply_copy_writer* writer)
        : job(job), layout(*job.layout), reader(*reader), writer(*writer) {
        // With no vertex element vertex_count stays 0, so every strip index other than -1 is
        // refused as outside the vertex list.
        if (layout.vertex_element >= 0) vertex_count = static_cast<int64_t>(ply_vertices(layout).count);
    }

    // Each element takes one of three paths. Binary elements without lists are copied whole
    // records at a time, and binary elements with lists are copied value by value. ASCII elements
    // and the strip element in any format are parsed record by record.
    void run() {
        for (size_t e = 0; e < layout.elements.size() && going(); ++e) {
            element = static_cast<int32_t>(e);
            const ply_element& current = layout.elements[e];
            if (job.format != ply_body_ascii && !current.has_list && element != job.strips) {
                take_fixed_records(current);
                continue;
            }
            if (job.format != ply_body_ascii && element != job.strips) {
                take_binary_records(current);
                continue;
            }
            for (uint64_t r = 0; r < current.count && going(); ++r) {
                record = r;
                take_record(current);
            }
        }
        // The header keeps a field of fixed width for the face count. Once the body is done, the
        // count is written over it as zero-padded decimal, without the NUL; 41 triangles with 10
        // digits gives "0000000041".
        if (job.strips >= 0 && !writer.failed) {
            char digits[ply_copy_count_digits + 1];
            std::snprintf(digits, sizeof digits, "%0*lld", ply_copy_count_digits, static_cast<long long>(triangles));
            writer.put_at(job.face_count_at, reinterpret_cast<const uint8_t*>(digits), ply_copy_count_digits);
        }
    }

    std::string fault, warning;

private:
    const ply_body_job& job;
    const ply_layout& layout;
    ply_copy_reader& reader;
    ply_copy_writer& writer;
    int32_t element = 0;
    uint64_t record = 0;
    const ply_property* property = nullptr;
    bool ended = false; // a binary body ended inside a value
    int64_t vertex_count = 0;
    // The strip being read: its last two corners and how many triangles it has made.
    int64_t corner_a = 0, corner_b = 0, strip_corners = 0, strip_length = 0;
    int64_t triangles = 0;
    char text[ply_copy_longest_value + 1] = {};

    // The loops check this after every record or value. The first fault, short binary body or
    // failed pull or push stops all further reading and writing.
    bool going() const { return fault.empty() && !ended && !reader.failed && !writer.failed; }

    // The record is shown counting from 1, and the property only while one is being read.
    std::string where() const {
        return "element " + layout.elements[element].name + ", record " + std::to_string(record + 1) +
               (property != nullptr ? ", property " + property->name : std::string());
    }

    // Only the first fault is kept, so later errors caused by it do not replace the message that
    // explains it.
    void refuse(const std::string& why) {
        if (fault.empty()) fault = where() + ": " + why;
    }

    void take_record(const ply_element& current) {
        // Each strip record is a strip of its own: the corners left over from the record before
        // are dropped.
        const bool strips = element == job.strips;
        if (strips) strip_corners = strip_length = 0;
        if (job.format == ply_body_ascii && !current.properties.empty() && !start_line()) return;
        for (size_t p = 0; p < current.properties.size() && going(); ++p) {
            property = &current.properties[p];
            // None of the strip element's values are written. Only the items of its list property
            // become triangles; any other property is read and passed over.
            const bool keep = !strips;
            const bool strip_list = strips && static_cast<int32_t>(p) == job.strip_list;
            value v;
            if (!property->is_list) {
                if (take_value(property->type, false, &v) && keep) put(v, property->type);
                continue;
            }
            if (!take_value(property->count_type, false, &v)) continue;
            // A count can be negative only when its declared type is signed, such as char, short
            // or int.
            if (v.integer < 0) {
                refuse("list count " + std::to_string(v.integer) + " is negative");
                return;
            }
            if (keep) put(v, property->count_type);
            const int64_t count = v.integer;
            if (keep && job.format != ply_body_ascii) {
                take_binary_items(property->type, count);
                continue;
            }
            for (int64_t k = 0; k < count && going(); ++k) {
                if (!take_value(property->type, true, &v)) break;
                if (keep) put(v, property->type);
                else if (strip_list) take_strip_corner(v.integer);
            }
            // Clears the count so that a later message cannot name a list that is already
            // finished.
            list_count = -1;
        }
        property = nullptr;
        if (job.format == ply_body_ascii && going()) end_line();
    }

    // Copies only the type's size from the 8 bytes held, so for a uchar only bytes[0] goes out.
    void put(const value& v, ply_type type) { writer.put(v.bytes, ply_type_size(type)); }

    // One value of the type. In a list, the count read just before says how
    // many the line must hold.
    bool take_value(ply_type type, bool in_list, value* v) {
        if (job.format != ply_body_ascii) return take_binary(type, v);
        // list_count is cleared here and set at the end once a count is parsed. In a list, the
        // message for a short line then names the count it promised, so "3 0 1" gives "list count
        // 3 is larger than the line".
        if (!in_list) list_count = -1;
        skip_blanks();
        const int c = reader.peek();
        if (c < 0 || c == '\n') {
            if (in_list) refuse("list count " + std::to_string(list_count) + " is larger than the line");
            else refuse("no value on the line");
            return false;
        }
        int32_t length = 0;
        // A value may cross a buffer boundary, so the scan goes on after each refill until a blank
        // or a newline ends it. The ending byte is left unread for the next caller.
        while (reader.at < reader.end || reader.fill()) {
            const uint8_t* bytes = reader.buffer.get();
            int32_t at = reader.at;
            const int32_t end = reader.end;
            bool token_ended = false;
            for (; at < end; ++at) {
                const uint8_t d = bytes[at];
                if (d <= ' ') {
                    if (d == '\n' || ascii_blank(d)) {
                        token_ended = true;
                        break;
                    }
                    if (d == 0) {
                        reader.at = at;
                        refuse("NUL byte in the ASCII body");
                        return false;
                    }
                }
                // The test comes before the byte is stored, so text holds at most 256 characters
                // plus the NUL written after the loop.
                if (length == ply_copy_longest_value) {
                    reader.at = at;
                    refuse("a value longer than " + std::to_string(ply_copy_longest_value) +
                           " characters is not a number");
                    return false;
                }
                text[length++] = static_cast<char>(d);
            }
            reader.at = at;
            if (token_ended) break;
        }
        text[length] = '\0';
        const std::string why = parse_text(text, length, type, v);
        const bool count = !in_list && property->is_list;
        // A signed value for an unsigned count, such as "-2" for a uchar count, fails to parse.
        // The minus sign makes it be reported as a negative count instead of as not fitting its
        // type.
        if (count && text[0] == '-' && (!why.empty() || v->integer < 0)) {
            refuse(std::string("list count ") + text + " is negative");
            return false;
        }
        if (!why.empty()) {
            refuse(why);
            return false;
        }
        if (count) list_count = v->integer;
        return true;
    }

    int64_t list_count = -1;

    bool take_binary(ply_type type, value* v) {
        const int32_t size = ply_type_size(type);
        uint8_t held[8];
        const uint8_t* bytes = held;
        // When the whole value is in the buffer it is read in place. Otherwise take_bytes gathers
        // it across a refill into held, and a short result means the body ended inside the value.
        if (reader.end - reader.at >= size) {
            bytes = reader.buffer.get() + reader.at;
            reader.at += size;
        } else if (reader.take_bytes(held, size) < size) {
            ended = true;
            return false;
        }
        for (int32_t i = 0; i < size; ++i)
            v->bytes[i] = job.format == ply_body_big_endian ? bytes[size - 1 - i] : bytes[i];
        v->integer = ply_decode_integer(type, v->bytes);
        return true;
    }

    // Turns every value of the bytes round, for a big-endian body.
    static void turn_round(uint8_t* bytes, int32_t size) {
        for (int32_t i = 0, j = size - 1; i < j; ++i, --j) std::swap(bytes[i], bytes[j]);
    }

    // Records of one size (no list) of a binary body, whole records at a time.
    void take_fixed_records(const ply_element& current) {
        const int32_t size = current.record_bytes;
        // The length is at least 1, so data() points into a real allocation even when a record
        // declares no bytes.
        std::vector<uint8_t> bytes(static_cast<size_t>(std::max(size, 1)));
        for (uint64_t r = 0; r < current.count && going(); ++r) {
            // A record cut short is never written: only whole records reach the copy.
            if (reader.take_bytes(bytes.data(), size) < size) {
                ended = true;
                return;
            }
            if (job.format == ply_body_big_endian) {
                int32_t at = 0;
                // Without lists every property sits at a fixed offset in declared order, so each
                // one is turned round in place by walking the record.
                for (const ply_property& p : current.properties) {
                    const int32_t value_size = ply_type_size(p.type);
                    turn_round(bytes.data() + at, value_size);
                    at += value_size;
                }
            }
            writer.put(bytes.data(), size);
        }
    }

    // Moves count values of the type straight from the reader's buffer to
    // the writer's (turned round for a big-endian body), when both hold
    // them; false, with nothing moved, when they do not.
    bool move_values(ply_type type, int64_t count, int64_t* first = nullptr) {
        const int64_t size = ply_type_size(type);
        const int64_t bytes = size * count;
        if (reader.end - reader.at < bytes) return false;
        // The writer is flushed once to make room, but only for runs of at most half a buffer.
        // Longer runs, such as 100000 int32 items making 400000 bytes, go to take_binary_items.
        if (ply_copy_buffer_bytes - writer.held < bytes) {
            if (bytes > ply_copy_buffer_bytes / 2 || !writer.flush()) return false;
        }
        const uint8_t* from = reader.buffer.get() + reader.at;
        uint8_t* to = writer.buffer.get() + writer.held;
        if (job.format == ply_body_big_endian) {
            for (int64_t k = 0; k < count; ++k, from += size, to += size)
                for (int64_t b = 0; b < size; ++b) to[b] = from[size - 1 - b];
        } else {
            std::memcpy(to, from, static_cast<size_t>(bytes));
        }
        // Decoded from the bytes just written, which are already little-endian whatever the
        // input's order.
        if (first != nullptr) *first = ply_decode_integer(type, writer.buffer.get() + writer.held);
        reader.at += static_cast<int32_t>(bytes);
        writer.held += static_cast<int32_t>(bytes);
        return true;
    }

    // Records with lists of a binary body: each value moved straight where
    // the buffers allow, else one at a time.
    void take_binary_records(const ply_element& current) {
        for (uint64_t r = 0; r < current.count && going(); ++r) {
            record = r;
            for (const ply_property& p : current.properties) {
                if (!going()) return;
                if (!p.is_list) {
                    value v;
                    // When the direct move is not possible, the value is read one at a time. If it
                    // is also short, take_binary marks the body as ended and nothing is written.
                    if (!move_values(p.type, 1) && take_binary(p.type, &v)) put(v, p.type);
                    continue;
                }
                int64_t count = 0;
                if (!move_values(p.count_type, 1, &count)) {
                    value v;
                    if (!take_binary(p.count_type, &v)) return;
                    put(v, p.count_type);
                    count = v.integer;
                }
                if (count < 0) {
                    property = &p;
                    refuse("list count " + std::to_string(count) + " is negative");
                    return;
                }
                if (!move_values(p.type, count)) take_binary_items(p.type, count);
            }
        }
    }

    // The items of a binary list, as many at a time as fit a small buffer.
    void take_binary_items(ply_type type, int64_t count) {
        const int32_t size = ply_type_size(type);
        uint8_t bytes[4096];
        // For int32 items this is 1024 items a piece, and for double items 512.
        const int64_t per_piece = static_cast<int64_t>(sizeof bytes) / size;
        while (count > 0 && going()) {
            const int32_t items = static_cast<int32_t>(std::min(count, per_piece));
            const int32_t got = reader.take_bytes(bytes, items * size);
            const int32_t whole = got / size;
            if (job.format == ply_body_big_endian)
                for (int32_t k = 0; k < whole; ++k) turn_round(bytes + k * size, size);
            // When the input ends, the whole items that did come are still written before the body
            // is marked ended; a trailing part of an item is dropped.
            writer.put(bytes, whole * size);
            if (whole < items) {
                ended = true;
                return;
            }
            count -= items;
        }
    }

    // Stops at a newline or at any byte that is no blank, or returns with nothing left when the
    // input ends.
    void skip_blanks() {
        while (reader.at < reader.end || reader.fill()) {
            const uint8_t* bytes = reader.buffer.get();
            while (reader.at < reader.end && ascii_blank(bytes[reader.at])) ++reader.at;
            if (reader.at < reader.end) return;
        }
    }

    // Passes blank lines before a record; false (with the fault) at the end
    // of the input.
    bool start_line() {
        for (;;) {
            const int c = reader.peek();
            if (c == '\n' || ascii_blank(c)) {
                reader.take();
                continue;
            }
            if (c < 0) {
                // After a failed pull no fault is set, so the outcome stays a pull failure and is
                // not a refusal.
                if (!reader.failed)
                    refuse("the file ends before this record (" + std::to_string(layout.elements[element].count) +
                           " declared)");
                return false;
            }
            return true;
        }
    }

    // Values after the declared ones are passed over, with one warning for
    // the whole input.
    void end_line() {
        // The last record may end at the end of the input without a newline; c is then negative
        // and nothing is taken.
        skip_blanks();
        int c = reader.peek();
        if (c >= 0 && c != '\n') {
            if (warning.empty()) warning = "values after the declared ones are ignored (first at " + where() + ")";
            while (c >= 0 && c != '\n') {
                if (c == 0) {
                    refuse("NUL byte in the ASCII body");
                    return;
                }
                reader.take();
                c = reader.peek();
            }
        }
        if (c == '\n') reader.take();
    }

    // A strip of corners a, b, c, d, ... is the triangles (a, b, c), (c, b,
    // d), (c, d, e), ...: every second one turned round so that all face the
    // same way. -1 starts a new strip. A triangle with two equal corners (as
    // strips use to join) encloses nothing and is left out.
    void take_strip_corner(int64_t index) {
        // -1 ends the strip within a record, and the next corners start a new one whose first
        // triangle faces the even way.
        if (index == -1) {
            strip_corners = strip_length = 0;
            return;
        }
        if (index < 0 || index >= vertex_count) {
            refuse("strip index " + std::to_string(index) + " is outside the vertex list (" +
                   std::to_string(vertex_count) + " vertices)");
            return;
        }
        if (strip_corners < 2) {
            corner_a = corner_b;
            corner_b = index;
            ++strip_corners;
            return;
        }
        // strip_length counts the triangles that were left out as well, so the parity, and with it
        // the way each later triangle faces, stays right. For corners 0 1 2 3 the triangles are
        // (0,1,2) and then (2,1,3).
        const bool even = strip_length % 2 == 0;
        const int64_t corners[3] = {even ? corner_a : corner_b, even ? corner_b : corner_a, index};
        corner_a = corner_b;
        corner_b = index;
        ++strip_length;
        if (corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2]) return;
        // Each triangle is a face record: a one-byte count of 3, then three 4-byte little-endian
        // indices.
        writer.put_byte(3);
        for (const int64_t corner : corners) {
            uint8_t bytes[4];
            store_little_endian(static_cast<uint64_t>(corner), 4, bytes);
            writer.put(bytes, 4);
        }
        ++triangles;
    }
};

} // namespace

// fault is empty when the body was taken. warning is set at most once, for the first record that
// held values beyond its declared ones.
void ply_copy_body(const ply_body_job& job, ply_copy_reader* reader, ply_copy_writer* writer, std::string* fault,
                   std::string* warning) {
    body_copy copy(job, reader, writer);
    copy.run();
    *fault = copy.fault;
    *warning = copy.warning;
}
