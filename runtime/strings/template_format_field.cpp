// The text of one value in one numeric field: how many places the sign, the
// integer part, the fraction and the exponent get, when the field overflows,
// and where the value is rounded.
//
// The layout (steps below) is worked out first and the text written once: a
// rounding that carries into a new digit changes the layout, and the text of
// the unrounded value is never needed.
#include <cstring>

#include "runtime/strings/template_format.h"

namespace {

constexpr int32_t digit_room = static_cast<int32_t>(sizeof(digit_record::digits));

// The value's digits as this call works on them: the record's list plus room
// for the one digit a carry out of the first digit adds.
struct digit_list {
    char digits[digit_room + 1];
    int32_t count;
    int64_t integer_digits;
};

// Where each part of the field goes, after the sign place, the zero rule and
// the overflow widening.
struct field_layout {
    bool exponent = false;        // an exponent field ("^^^^" or "^^^^^")
    int64_t integer_places = 0;   // digit places before the point (I)
    int64_t fraction_places = 0;  // digit places after the point (F)
    int64_t width = 0;            // bytes of the integer part, commas included (no exponent)
    int64_t integer_digits = 0;   // the value's digits before the point (k)
    int64_t exponent_value = 0;   // the printed exponent (E)
    int32_t exponent_digits = 0;  // digits of the printed exponent (X)
    bool point = false;
    bool overflow = false;        // the value did not fit: "%" and a wider field
    bool minus_place = false;     // no exponent: one integer place holds the "-"
    bool sign_place = false;      // exponent: a place reserved for the sign
    bool sign_shows_zero = false; // exponent: the reserved place shows "0"
};

int32_t decimal_width(int64_t v) {
    uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    int32_t n = 1;
    while (u >= 10) {
        u /= 10;
        ++n;
    }
    return n;
}

field_layout lay_out(const template_field& f, const digit_list& d, bool negative) {
    field_layout l;
    l.exponent = f.exponent_digits > 0;
    l.integer_places = f.integer_places;
    l.fraction_places = f.fraction_places;
    l.point = f.point;
    l.exponent_digits = f.exponent_digits;
    const bool sign_flag = f.leading_plus || f.trailing_plus || f.trailing_minus;
    int64_t& I = l.integer_places;
    int64_t& F = l.fraction_places;
    int64_t thousands_width = 0;

    // Step 1: the sign place.
    if (!l.exponent) {
        l.minus_place = negative && !sign_flag;
        if (l.minus_place) --I;
        if (f.thousands) {
            // Every fourth place of the printed integer part holds a ",".
            thousands_width = I;
            I -= I / 4;
        }
    } else {
        l.sign_place = !sign_flag;
        if (l.sign_place) {
            --I;
            if (I == -1) {
                // No integer place to give: a fraction place goes, and with
                // the last one the point, leaving one digit place.
                --F;
                I = 0;
                if (F == 0) {
                    l.point = false;
                    I = 1;
                }
            }
        }
    }

    // Step 2: a zero value shows no integer digit in a field without integer
    // places.
    int64_t k = d.integer_digits;
    const char first = d.count > 0 ? d.digits[0] : '0';
    if (I == 0 && k == 1 && first == '0') k = 0;
    l.integer_digits = k;

    // Step 3: widths and overflow.
    if (!l.exponent) {
        // A negative value below 1 in a field without integer places has no
        // room for its "-" (I is -1); that overflows like any value too wide.
        if (I < k || I < 0) {
            l.overflow = true;
            I = k > 0 ? k : 0;
            if (f.thousands) thousands_width = I + (I - 1) / 3;
        }
        l.width = f.thousands ? thousands_width : I;
    } else {
        if (l.sign_place && !negative && I < 1) {
            if (F > 0) l.sign_shows_zero = true;
            else {
                I = 1;
                l.sign_place = false;
            }
        }
        if (I == 0 && F == 0) {
            l.overflow = true;
            I = 1;
        }
        l.exponent_value = I == 0 ? k : (k - 1) - (I - 1);
        const int32_t needed = decimal_width(l.exponent_value);
        if (needed > l.exponent_digits) {
            l.overflow = true;
            l.exponent_digits = needed;
        }
    }
    return l;
}

// Index in the list of the digit right after the last printed place; negative
// while zeros after the point are still due (the following digit is then 0).
int64_t following_index(const field_layout& l) {
    if (l.exponent) return l.integer_places + l.fraction_places;
    return l.integer_digits + l.fraction_places;
}

// Adds one unit of the place just before index `following` (exact decimal
// arithmetic): carries run towards the first digit, and a carry out of it
// (or a unit just before it) adds a new first digit "1".
void add_unit_before(digit_list* d, int64_t following) {
    for (int64_t i = following - 1; i >= 0; --i) {
        if (d->digits[i] != '9') {
            ++d->digits[i];
            return;
        }
        d->digits[i] = '0';
    }
    // count <= digit_room, so the list has room for the new digit.
    std::memmove(d->digits + 1, d->digits, static_cast<size_t>(d->count));
    d->digits[0] = '1';
    ++d->count;
    ++d->integer_digits;
}

struct digit_reader {
    const digit_list* list;
    int32_t next = 0;
    // The next unprinted digit, "0" once the list is used up.
    uint8_t take() { return next < list->count ? static_cast<uint8_t>(list->digits[next++]) : '0'; }
};

void put_digits(template_sink* sink, digit_reader* reader, int64_t n) {
    for (int64_t i = 0; i < n; ++i) template_sink_put(sink, reader->take());
}

void write_fixed_point(const template_field& f, const field_layout& l, const digit_list& d, template_sink* sink) {
    digit_reader reader{&d};
    const int64_t k = l.integer_digits;
    int64_t zeros = k < 0 ? -k : 0; // zeros after the point before the first digit
    int64_t c = f.thousands ? k + (k - 1) / 3 : k;
    if (c < 0) c = 0;
    int64_t fill = l.width - c;
    const bool leading_zero = c == 0 && fill > 0;
    if (leading_zero) --fill;

    template_sink_put_run(sink, f.asterisk_fill ? '*' : ' ', fill);
    if (l.minus_place) template_sink_put(sink, '-');
    if (f.dollar) template_sink_put(sink, '$');
    if (leading_zero) template_sink_put(sink, '0');
    for (int64_t j = 0; j < c; ++j) {
        if (f.thousands && (c - j) % 4 == 0) template_sink_put(sink, ',');
        else template_sink_put(sink, reader.take());
    }
    if (l.point) template_sink_put(sink, '.');
    for (int64_t j = 0; j < l.fraction_places; ++j) {
        if (zeros > 0) {
            --zeros;
            template_sink_put(sink, '0');
        } else {
            template_sink_put(sink, reader.take());
        }
    }
}

void write_exponent_form(const template_field& f, const field_layout& l, const digit_list& d, char letter,
                         bool negative, template_sink* sink) {
    digit_reader reader{&d};
    if (f.dollar) template_sink_put(sink, '$');
    if (l.sign_place) template_sink_put(sink, negative ? '-' : l.sign_shows_zero ? '0' : ' ');
    put_digits(sink, &reader, l.integer_places);
    if (l.point) template_sink_put(sink, '.');
    put_digits(sink, &reader, l.fraction_places);

    template_sink_put(sink, static_cast<uint8_t>(letter));
    template_sink_put(sink, l.exponent_value < 0 ? '-' : '+');
    const int32_t width = decimal_width(l.exponent_value);
    template_sink_put_run(sink, '0', l.exponent_digits - width);
    // |E| has at most 19 digits.
    char text[20];
    uint64_t u = l.exponent_value < 0 ? 0 - static_cast<uint64_t>(l.exponent_value)
                                      : static_cast<uint64_t>(l.exponent_value);
    for (int32_t i = width - 1; i >= 0; --i) {
        text[i] = static_cast<char>('0' + u % 10);
        u /= 10;
    }
    template_sink_put_bytes(sink, text, width);
}

} // namespace

void template_format_field(const template_field& f, const digit_record& record, template_sink* sink) {
    digit_list d;
    d.count = record.count < 0 ? 0 : record.count > digit_room ? digit_room : record.count;
    std::memcpy(d.digits, record.digits, static_cast<size_t>(d.count));
    d.integer_digits = record.integer_digits;
    const bool negative = record.negative;

    // Round at most once: when the digit after the last printed place is 5 or
    // more, add one unit of that place and lay the field out again (the carry
    // may add a digit and widen or shift the field).
    field_layout l = lay_out(f, d, negative);
    const int64_t following = following_index(l);
    if (following >= 0 && following < d.count && d.digits[following] >= '5') {
        add_unit_before(&d, following);
        l = lay_out(f, d, negative);
    }

    if (l.overflow) template_sink_put(sink, '%');
    if (f.leading_plus) template_sink_put(sink, negative ? '-' : '+');
    if (!l.exponent) write_fixed_point(f, l, d, sink);
    else write_exponent_form(f, l, d, record.exponent_letter, negative, sink);
    if (f.trailing_plus) template_sink_put(sink, negative ? '-' : '+');
    if (f.trailing_minus) template_sink_put(sink, negative ? '-' : ' ');
}
