// A PLY input's header read and judged, then the input copied as it is or
// rewritten into the binary little-endian variant.
#include "ply/ply_copy.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "ply/ply_copy_body.h"
#include "ply/ply_copy_io.h"
#include "ply/ply_layout.h"

namespace {

// The longest header line the converter takes.
constexpr size_t longest_line = 65536;

// format_other covers both an unknown format word and a header that stopped before its second
// line; rewrite_wanted tells the cases apart only through this value.
enum header_format : uint8_t { format_other = 0, format_ascii, format_big_endian, format_little_endian };

// Filled by take_header; bytes keeps every byte taken, newlines included, so that an input that is
// not rewritten can be passed on unchanged.
struct read_header {
    std::string bytes; // the header's bytes as they came
    header_format format = format_other;
    bool ended = false; // the end marker was reached
    std::string trouble; // why the header could not be read to its end
    ply_layout layout;
    // Index of the last element named tristrips once end_header is reached, -1 otherwise.
    int32_t strips = -1;
    bool not_ply = false; // the first bytes are not "ply" (after blanks)
};

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r'; }

// Returns a view into line, valid only while line is alive and unchanged; dropping carriage
// returns too makes CRLF lines compare equal to LF ones.
std::string_view trimmed(const std::string& line) {
    size_t start = 0, end = line.size();
    while (start < end && is_blank(line[start])) ++start;
    while (end > start && is_blank(line[end - 1])) --end;
    return std::string_view(line).substr(start, end - start);
}


// Whether the first line's bytes so far can still begin "ply": blanks, then
// the letters in order, of either case (the converter warns of "PLY" and
// reads on).
bool may_begin_ply(const std::string& line) {
    // Only spaces and tabs are skipped; OR-ing 0x20 folds upper-case letters to lower. A prefix
    // shorter than three letters passes when what is there matches: "  p" is true, "px" is false.
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    static constexpr char word[] = "ply";
    for (size_t k = 0; k < 3 && i + k < line.size(); ++k)
        if ((line[i + k] | 0x20) != word[k]) return false;
    return true;
}

bool begins_ply(const std::string& line) {
    const std::string_view text = trimmed(line);
    // Only the first three letters of the trimmed line are checked, so "plyx" passes here and is
    // stopped later by the exact comparison with "ply".
    return text.size() >= 3 && may_begin_ply(std::string(text.substr(0, 3)));
}

// Reads header lines up to the end marker (or the first thing that stops
// the reading). only_ply: stop at the first bytes that cannot begin "ply".
void take_header(ply_copy_reader* reader, read_header* header, bool only_ply) {
    ply_layout_start(&header->layout);
    std::string line;
    for (int64_t number = 1;; ++number) {
        line.clear();
        bool line_ended = false;
        for (;;) {
            const int c = reader->take();
            if (c < 0) break;
            header->bytes.push_back(static_cast<char>(c));
            if (c == '\n') {
                line_ended = true;
                break;
            }
            line.push_back(static_cast<char>(c));
            // Checked after each byte, so a non-PLY input is refused after its first wrong byte
            // without more of it being read.
            if (number == 1 && only_ply && !may_begin_ply(line)) {
                header->not_ply = true;
                return;
            }
            if (line.size() > longest_line) {
                header->trouble = "a header line is longer than 65536 bytes";
                return;
            }
            // The 1 MiB limit counts every header byte taken so far, newlines included, not only
            // the current line.
            if (header->bytes.size() > static_cast<size_t>(ply_copy_longest_header)) {
                header->trouble = "the header is longer than 1 MiB";
                return;
            }
        }
        // Catches a first line too short to hold "ply", such as "pl\n"; an empty input skips this
        // and ends up as "the file ends inside its header".
        if (number == 1 && only_ply && !header->bytes.empty() && !begins_ply(line)) {
            header->not_ply = true;
            return;
        }
        if (!line_ended) {
            header->trouble = "the file ends inside its header";
            return;
        }
        const std::string_view text = trimmed(line);
        if (number == 1) {
            // A first line that is not exactly "ply" (for example "PLY") returns with
            // format_other, so rewrite_wanted says no and the bytes are passed on for the
            // converter to judge.
            if (text != "ply") return;
            continue;
        }
        if (number == 2) {
            const std::vector<std::string_view> words = ply_words_of(text);
            // An unknown format word leaves format_other, and the check for format_other stops the
            // reading at the next line.
            if (words.size() < 2 || words[0] != "format") return;
            if (words[1] == "ascii") header->format = format_ascii;
            else if (words[1] == "binary_big_endian") header->format = format_big_endian;
            else if (words[1] == "binary_little_endian") header->format = format_little_endian;
            continue;
        }
        if (header->format == format_other) return;
        if (text == "end_header") {
            header->ended = true;
            ply_layout_finish(&header->layout);
            for (size_t i = 0; i < header->layout.elements.size(); ++i)
                if (header->layout.elements[i].name == "tristrips") header->strips = static_cast<int32_t>(i);
            return;
        }
        ply_layout_take_line(&header->layout, text, number);
    }
}

// ASCII and big-endian are rewritten even when their header did not end, so that
// ply_copy_little_endian reports the trouble; little-endian is rewritten only when complete and
// holding tristrips.
bool rewrite_wanted(const read_header& header) {
    if (header.format == format_ascii || header.format == format_big_endian) return true;
    return header.format == format_little_endian && header.ended && header.strips >= 0;
}

// Looks the header word up by ply_type's numeric value.
const char* type_word(ply_type type) {
    static const char* const words[] = {"", "char", "uchar", "short", "ushort", "int", "uint", "float", "double"};
    return words[type];
}

// The header of the rewritten copy: the same elements and properties (the
// strips as faces of triangles, their count reserved as zeros and written
// at the end), no comments.
std::string copy_header(const read_header& header, int64_t* face_count_at) {
    // face_count_at is the byte offset of the reserved zero digits: with tristrips as the first
    // element it is 36 (the two opening lines) plus 13 ("element face "), that is 49.
    std::string text = "ply\nformat binary_little_endian 1.0\n";
    for (size_t i = 0; i < header.layout.elements.size(); ++i) {
        const ply_element& element = header.layout.elements[i];
        // The strip element is replaced by a face element with a uchar/int index list; its other
        // properties are not carried over.
        if (static_cast<int32_t>(i) == header.strips) {
            text += "element face ";
            *face_count_at = static_cast<int64_t>(text.size());
            text += std::string(ply_copy_count_digits, '0') + "\nproperty list uchar int vertex_indices\n";
            continue;
        }
        text += "element " + element.name + " " + std::to_string(element.count) + "\n";
        for (const ply_property& property : element.properties) {
            if (property.is_list)
                text += std::string("property list ") + type_word(property.count_type) + " " + type_word(property.type) +
                        " " + property.name + "\n";
            else
                text += std::string("property ") + type_word(property.type) + " " + property.name + "\n";
        }
    }
    return text + "end_header\n";
}

// The strips' index list, or why there is none to read.
std::string find_strip_list(const read_header& header, int32_t* list) {
    // A face element next to tristrips is refused. The first property named vertex_indices or
    // vertex_index decides: not a list gives "no list", a float or double type is refused,
    // otherwise its index is stored and the empty string returned.
    const ply_element& strips = header.layout.elements[header.strips];
    if (header.layout.face_element >= 0) return "the header declares both a face and a tristrips element";
    for (size_t i = 0; i < strips.properties.size(); ++i) {
        const ply_property& property = strips.properties[i];
        if (property.name != "vertex_indices" && property.name != "vertex_index") continue;
        if (!property.is_list) break;
        if (property.type == ply_float32 || property.type == ply_float64)
            return "the tristrips element's vertex indices are not whole numbers";
        *list = static_cast<int32_t>(i);
        return std::string();
    }
    return "the tristrips element has no vertex_indices list";
}

// Up to eight bytes as two-digit lower-case hex, separated by spaces: bytes 0x00 and 0xff give "00
// ff".
std::string first_bytes_text(const std::string& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size() && i < 8; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%s%02x", i == 0 ? "" : " ", static_cast<uint8_t>(bytes[i]));
        text += hex;
    }
    return text;
}

// Hands each filled buffer to the writer whole and marks it consumed; stops early once the writer
// has failed.
void copy_rest(ply_copy_reader* reader, ply_copy_writer* writer) {
    while (reader->fill()) {
        writer->put(reader->buffer.get() + reader->at, reader->end - reader->at);
        reader->at = reader->end;
        if (writer->failed) return;
    }
}

// Flushing comes first, so that a failure in the last write is known before the outcome is chosen;
// length is what the writer took in total.
ply_copy_result finish(const ply_copy_reader& reader, ply_copy_writer* writer, ply_copy_result result) {
    writer->flush();
    // A failed read can look like a short record: it is said first.
    if (reader.failed) result.outcome = ply_copy_pull_failed;
    else if (writer->failed) result.outcome = ply_copy_push_failed;
    result.length = writer->length();
    return result;
}

} // namespace

// Reads only the header, without the "ply" check on the first line; a read failure returns false
// with *failed set.
bool ply_copy_needs_rewrite(ply_pull pull, bool* failed) {
    ply_copy_reader reader{pull};
    read_header header;
    take_header(&reader, &header, false);
    *failed = reader.failed;
    return !reader.failed && rewrite_wanted(header);
}

ply_copy_result ply_copy_verbatim(ply_pull pull, ply_push push) {
    ply_copy_reader reader{pull};
    ply_copy_writer writer{push};
    copy_rest(&reader, &writer);
    return finish(reader, &writer, ply_copy_result{});
}

ply_copy_result ply_copy_little_endian(ply_pull pull, ply_push push, bool only_ply) {
    ply_copy_reader reader{pull};
    ply_copy_writer writer{push};
    ply_copy_result result;
    read_header header;
    take_header(&reader, &header, only_ply);
    if (reader.failed) return finish(reader, &writer, result);
    if (header.not_ply) {
        // A few bytes more to show what it is.
        for (int c = 0; header.bytes.size() < 8 && (c = reader.take()) >= 0;) header.bytes.push_back(static_cast<char>(c));
        result.outcome = ply_copy_refused;
        result.not_ply = true;
        result.fault = "it begins with " + first_bytes_text(header.bytes) + ", not with \"ply\"";
        return finish(reader, &writer, result);
    }
    if (!rewrite_wanted(header)) {
        // The converter reads these bytes itself and says what it finds.
        writer.put(reinterpret_cast<const uint8_t*>(header.bytes.data()), static_cast<int32_t>(header.bytes.size()));
        copy_rest(&reader, &writer);
        return finish(reader, &writer, result);
    }
    result.rewritten = true;
    // Refused until every header check passes; set to done only before the body, and back to
    // refused if the body reports a fault.
    result.outcome = ply_copy_refused;
    if (!header.ended) {
        result.fault = "header: " + header.trouble;
        return finish(reader, &writer, result);
    }
    if (!header.layout.fault.empty()) {
        result.fault = "header: " + header.layout.fault;
        return finish(reader, &writer, result);
    }
    ply_body_job job;
    job.layout = &header.layout;
    // Little-endian reaches this point only when it has tristrips to turn into faces.
    job.format = header.format == format_ascii        ? ply_body_ascii
                 : header.format == format_big_endian ? ply_body_big_endian
                                                      : ply_body_little_endian;
    job.strips = header.strips;
    if (job.strips >= 0) {
        result.fault = find_strip_list(header, &job.strip_list);
        if (!result.fault.empty()) return finish(reader, &writer, result);
    }
    result.outcome = ply_copy_done;
    const std::string text = copy_header(header, &job.face_count_at);
    writer.put(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
    ply_copy_body(job, &reader, &writer, &result.fault, &result.warning);
    if (!result.fault.empty()) result.outcome = ply_copy_refused;
    return finish(reader, &writer, result);
}
