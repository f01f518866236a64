// The cleaning of one text line: word by word on any processor, sixteen
// bytes at a time with byte shuffles where the processor has them.
#include "converter/copy_cleaning.h"

#include <array>
#include <cstring>

#include "runtime/files/channels.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The first position from i on (below length) whose byte is, or is not, a
// space; length when there is none.
template <bool Space>
int32_t find_byte(const uint8_t* from, int32_t i, int32_t length) {
    while (i < length && (from[i] == ' ') != Space) ++i;
    return i;
}

#if defined(__x86_64__)

// The longest line copy_clean_line copies aside to clean with shuffles;
// longer lines (long polygons) go word by word there.
constexpr int32_t longest_shuffled = 1024;

// For each set of kept bytes among eight (bit k: byte k kept), the shuffle
// that moves them to the front in order.
constexpr std::array<uint64_t, 256> make_pack_table() {
    std::array<uint64_t, 256> table{};
    for (uint32_t kept = 0; kept < 256; ++kept) {
        uint64_t order = 0;
        int32_t n = 0;
        for (uint32_t k = 0; k < 8; ++k)
            if (kept & (1u << k)) order |= static_cast<uint64_t>(k) << (8 * n++);
        for (; n < 8; ++n) order |= uint64_t{0x80} << (8 * n); // zero fill
        table[kept] = order;
    }
    return table;
}
constexpr std::array<uint64_t, 256> pack_table = make_pack_table();

// The inside of a line: n bytes that neither start nor end with a space,
// followed by at least 16 readable bytes of padding. A space is dropped
// when a space or a comma follows it: what is left of a run is its last
// space, and nothing in front of a comma. to needs n + 16 bytes of room.
__attribute__((target("ssse3,popcnt"))) copy_cleaning clean_inside_shuffled(const uint8_t* from, int32_t n,
                                                                          uint8_t* to) {
    copy_cleaning c;
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i upper_half = _mm_set1_epi8(8);
    uint32_t dropped_any = 0;
    int32_t before_commas = 0;
    for (int32_t i = 0; i < n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 1));
        const __m128i is_space = _mm_cmpeq_epi8(bytes, space);
        const __m128i next_comma = _mm_cmpeq_epi8(next, comma);
        const __m128i drop = _mm_and_si128(is_space, _mm_or_si128(_mm_cmpeq_epi8(next, space), next_comma));
        const uint32_t inside = n - i >= 16 ? 0xffffu : (1u << (n - i)) - 1;
        const uint32_t dropped = static_cast<uint32_t>(_mm_movemask_epi8(drop)) & inside;
        before_commas += __builtin_popcount(static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(is_space, next_comma))) & inside);
        dropped_any |= dropped;
        const uint32_t kept = ~dropped & inside;
        const uint32_t low = kept & 0xff, high = kept >> 8;
        const __m128i low_order = _mm_cvtsi64_si128(static_cast<long long>(pack_table[low]));
        const __m128i high_order = _mm_add_epi8(_mm_cvtsi64_si128(static_cast<long long>(pack_table[high])), upper_half);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + c.length), _mm_shuffle_epi8(bytes, low_order));
        c.length += __builtin_popcount(low);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + c.length), _mm_shuffle_epi8(bytes, high_order));
        c.length += __builtin_popcount(high);
    }
    c.cut = dropped_any != 0;
    c.retrimmed = c.length + before_commas;
    return c;
}

bool has_shuffles() {
    static const bool has = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    return has;
}

#endif

} // namespace

copy_cleaning copy_clean_line_portable(const uint8_t* from, int32_t length, uint8_t* to) {
    copy_cleaning c;
    // Word by word: the bytes up to a space are kept as they are; a run of
    // spaces after them is left out at the line's end, left out whole in
    // front of a comma, and made one space anywhere else.
    int32_t i = find_byte<false>(from, 0, length);
    while (i < length) {
        const int32_t word_end = find_byte<true>(from, i, length);
        std::memcpy(to + c.length, from + i, static_cast<size_t>(word_end - i));
        c.length += word_end - i;
        const int32_t next = find_byte<false>(from, word_end, length);
        if (next == length) break;
        const bool comma = from[next] == ',';
        // The space scan leaves one space of the run; the comma scan takes
        // that one too in front of a comma.
        if (next - word_end > 1 || comma) c.cut = true;
        if (comma)
            ++c.retrimmed;
        else
            to[c.length++] = ' ';
        i = next;
    }
    c.retrimmed += c.length;
    return c;
}

namespace {

// The stretch of a line left when the spaces at both ends are taken off.
struct line_inside {
    int32_t first = 0, last = 0;
};

line_inside inside_of(const uint8_t* from, int32_t length) {
    line_inside in{0, length};
    while (in.first < in.last && from[in.first] == ' ') ++in.first;
    while (in.last > in.first && from[in.last - 1] == ' ') --in.last;
    return in;
}

} // namespace

copy_cleaning copy_clean_line(const uint8_t* from, int32_t length, uint8_t* to) {
#if defined(__x86_64__)
    if (length <= longest_shuffled && has_shuffles()) {
        // The line with the sixteen bytes of padding and room the padded
        // cleaning needs.
        alignas(16) uint8_t line[longest_shuffled + 16];
        alignas(16) uint8_t cleaned[longest_shuffled + 16];
        std::memcpy(line, from, static_cast<size_t>(length));
        std::memset(line + length, 0, 16);
        const copy_cleaning c = copy_clean_line_padded(line, length, cleaned);
        std::memcpy(to, cleaned, static_cast<size_t>(c.length));
        return c;
    }
#endif
    return copy_clean_line_portable(from, length, to);
}

copy_cleaning copy_clean_line_padded(const uint8_t* from, int32_t length, uint8_t* to) {
#if defined(__x86_64__)
    if (has_shuffles()) {
        // The bytes after the inside are looked at only where they follow a
        // space of it, which its last byte is not; the stores after the
        // cleaned line stay within the room.
        const line_inside in = inside_of(from, length);
        return clean_inside_shuffled(from + in.first, in.last - in.first, to);
    }
#endif
    return copy_clean_line_portable(from, length, to);
}

int32_t copy_clean_text(const uint8_t* text, int32_t length, bool last, uint8_t* out, int32_t* taken) {
    int32_t read = 0;
    int32_t written = 0;
    while (read < length) {
        const uint8_t* line = text + read;
        const int32_t left = length - read;
        // The next 13 or 10 (byte 26 is text here, not the end of a file).
        int32_t end = channel_input_line_end(line, left);
        while (end < left && line[end] == 26) end += 1 + channel_input_line_end(line + end + 1, left - end - 1);
        int32_t next = left;
        if (end < left) {
            // A line end as the last byte may be the first of a pair.
            if (end + 1 == left && !last) break;
            const bool pair = end + 1 < left && ((line[end] == 13 && line[end + 1] == 10) ||
                                                 (line[end] == 10 && line[end + 1] == 13));
            next = pair ? end + 2 : end + 1;
        } else if (!last) {
            break;
        }
        // Sixteen bytes of text after the line let it be cleaned in place.
        const copy_cleaning c =
            end + 16 <= left ? copy_clean_line_padded(line, end, out + written) : copy_clean_line(line, end, out + written);
        written += c.length;
        out[written++] = 13;
        out[written++] = 10;
        read += next;
    }
    *taken = read;
    return written;
}

int32_t copy_pass_text(const uint8_t* text, int32_t length, bool last, uint8_t* out, int32_t* taken) {
    int32_t end = length;
    // Unless last, the complete lines end with the last 10 (of a 13 10).
    if (!last)
        while (end > 0 && text[end - 1] != 10) --end;
    if (end > 0) std::memcpy(out, text, static_cast<size_t>(end));
    *taken = end;
    return end;
}
