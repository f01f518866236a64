/*
 * Builds PLY files from an in-memory element layout and reads binary little-endian ones back into
 * the same layout. ply_variant_bytes writes the header from each element's name, record count and
 * properties. It then writes each record's values through put_value, which either formats text or
 * packs bytes in the order the format asks for. ply_variant_gzip wraps that result in one gzip
 * member. ply_variant_read_little_endian parses the header into elements and counts, then decodes
 * the body in header order with take_little_endian, so a file read this way can be written again
 * in any format. The type table searched by info_of gives each header type word its byte size,
 * whether it is a float, and whether it is signed.
 */
#include "ply_variants.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

struct type_info {
    const char* word;
    int size;
    bool is_float;
    bool is_signed;
};

// Both the classic names and the sized names are listed, so either spelling in a header maps to
// the same size and kind.
const type_info types[] = {
    {"char", 1, false, true},   {"uchar", 1, false, false}, {"short", 2, false, true}, {"ushort", 2, false, false},
    {"int", 4, false, true},    {"uint", 4, false, false},  {"float", 4, true, true},  {"double", 8, true, true},
    {"int8", 1, false, true},   {"uint8", 1, false, false}, {"int16", 2, false, true}, {"uint16", 2, false, false},
    {"int32", 4, false, true},  {"uint32", 4, false, false}, {"float32", 4, true, true}, {"float64", 8, true, true},
};

const type_info& info_of(const std::string& word) {
    for (const type_info& t : types)
        if (word == t.word) return t;
    // An unknown type word throws std::invalid_argument, both when writing and when reading.
    throw std::invalid_argument("no PLY type " + word);
}

void put_value(std::string* out, const std::string& type, double value, ply_variant_format format) {
    const type_info& t = info_of(type);
    if (format == ply_variant_ascii) {
        char text[40];
        // The cast truncates integers toward zero; float32 values are first rounded to float, so
        // the 9 printed digits are those of the stored float.
        if (!t.is_float) std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
        else if (t.size == 4) std::snprintf(text, sizeof text, "%.9g", static_cast<double>(static_cast<float>(value)));
        else std::snprintf(text, sizeof text, "%.17g", value);
        // Values within one record line are separated by a space; the first value of a line goes
        // in without one, because each record starts from an empty line.
        if (!out->empty() && out->back() != '\n') *out += ' ';
        *out += text;
        return;
    }
    // In binary, the value's bits go into a 64-bit word, and only the low t.size bytes of it are
    // written.
    uint64_t bits = 0;
    if (t.is_float && t.size == 4) {
        const float f = static_cast<float>(value);
        uint32_t b;
        std::memcpy(&b, &f, 4);
        bits = b;
    } else if (t.is_float) {
        std::memcpy(&bits, &value, 8);
    } else {
        // Integers pass through int64_t, so a negative value keeps its two's-complement low bytes:
        // -1 as a short writes FF FF.
        bits = static_cast<uint64_t>(static_cast<int64_t>(value));
    }
    for (int i = 0; i < t.size; ++i) {
        // Little-endian writes from the low byte up, big-endian from the top byte of the type's
        // size down; int 258 gives 02 01 00 00 and 00 00 01 02.
        const int shift = format == ply_variant_little_endian ? 8 * i : 8 * (t.size - 1 - i);
        *out += static_cast<char>((bits >> shift) & 0xFF);
    }
}

} // namespace

std::string ply_variant_bytes(const ply_variant_file& file, ply_variant_format format) {
    // Indexed by the enum's value, so this order must match that of ply_variant_format.
    const char* format_words[] = {"ascii", "binary_big_endian", "binary_little_endian"};
    const std::string& end = file.line_end;
    std::string text = "ply" + end + "format " + format_words[format] + " 1.0" + end;
    for (const std::string& comment : file.comments) text += "comment " + comment + end;
    for (const ply_variant_element& element : file.elements) {
        // The count written is the number of records held; there is no separate count field.
        text += "element " + element.name + " " + std::to_string(element.records.size()) + end;
        for (const ply_variant_property& p : element.properties)
            text += p.count_type.empty() ? "property " + p.type + " " + p.name + end
                                         : "property list " + p.count_type + " " + p.type + " " + p.name + end;
    }
    text += "end_header" + end;
    for (const ply_variant_element& element : file.elements) {
        for (const std::vector<std::vector<double>>& record : element.records) {
            std::string line;
            for (size_t i = 0; i < element.properties.size(); ++i) {
                const ply_variant_property& p = element.properties[i];
                // A list's count is the item count of the record's own values, written in the
                // count type ahead of the items.
                if (!p.count_type.empty()) put_value(&line, p.count_type, static_cast<double>(record[i].size()), format);
                for (double v : record[i]) put_value(&line, p.type, v, format);
            }
            text += line;
            // Binary records are joined with no separator; in ASCII, each record ends with the
            // file's line end.
            if (format == ply_variant_ascii) text += end;
        }
    }
    return text;
}

std::string ply_variant_gzip(const std::string& bytes) {
    z_stream z{};
    // 16 + MAX_WBITS asks zlib for a gzip header and trailer instead of the zlib wrapper; 6 is the
    // level and 8 the memory level.
    if (deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // The buffer is sized by deflateBound plus some slack, so that one deflate call with Z_FINISH
    // can end the stream.
    std::string out(deflateBound(&z, bytes.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    // deflateEnd runs before the status check, so the stream's memory is freed on failure too.
    deflateEnd(&z);
    if (status != Z_STREAM_END) throw std::runtime_error("deflate");
    // total_out is the compressed length; the unused tail of the buffer is cut off.
    out.resize(z.total_out);
    return out;
}

ply_variant_file ply_variant_mesh(const std::vector<std::array<float, 3>>& vertices,
                                  const std::vector<std::vector<int32_t>>& faces) {
    ply_variant_file file;
    // Each vertex record holds three one-value scalars; each face record holds one list, whose
    // count is written as a uchar.
    ply_variant_element v{"vertex", {{"float", "x", ""}, {"float", "y", ""}, {"float", "z", ""}}, {}};
    for (const std::array<float, 3>& p : vertices) v.records.push_back({{p[0]}, {p[1]}, {p[2]}});
    ply_variant_element f{"face", {{"int", "vertex_indices", "uchar"}}, {}};
    for (const std::vector<int32_t>& face : faces) f.records.push_back({std::vector<double>(face.begin(), face.end())});
    file.elements = {v, f};
    return file;
}

namespace {

// Reads one value of the type at *at and moves past it; throws when fewer bytes are left than the
// type's size.
double take_little_endian(const std::string& bytes, size_t* at, const std::string& type) {
    const type_info& t = info_of(type);
    if (*at + t.size > bytes.size()) throw std::invalid_argument("body ends early");
    uint64_t bits = 0;
    // Bytes are gathered from the highest address down, so the first byte in the file ends up
    // lowest: 01 02 as a ushort gives 0x0201, or 513.
    for (int i = t.size - 1; i >= 0; --i) bits = bits << 8 | static_cast<uint8_t>(bytes[*at + i]);
    *at += t.size;
    if (t.is_float && t.size == 4) {
        float f;
        const uint32_t b = static_cast<uint32_t>(bits);
        std::memcpy(&f, &b, 4);
        return f;
    }
    if (t.is_float) {
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    if (!t.is_signed) return static_cast<double>(bits);
    // Signed integers are sign-extended by shifting the value to the top of the word and
    // arithmetic-shifting it back: for a char byte FF, a shift of 56 gives -1.
    const int shift = 64 - 8 * t.size;
    return static_cast<double>(static_cast<int64_t>(bits << shift) >> shift);
}

// Splits on spaces, tabs and carriage returns and drops empty words, so CRLF line ends and
// repeated blanks add no words.
std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

} // namespace

ply_variant_file ply_variant_read_little_endian(const std::string& bytes) {
    ply_variant_file file;
    std::vector<size_t> counts;
    size_t at = 0;
    for (int number = 1;; ++number) {
        const size_t end = bytes.find('\n', at);
        if (end == std::string::npos) throw std::invalid_argument("no end_header");
        const std::string line = bytes.substr(at, end - at);
        at = end + 1;
        const std::vector<std::string> words = split_words(line);
        if (number == 2 && (words.size() < 2 || words[1] != "binary_little_endian"))
            throw std::invalid_argument("not binary little-endian");
        if (number <= 2 || words.empty()) continue;
        if (words[0] == "end_header") break;
        if (words[0] == "comment" || words[0] == "obj_info") {
            // The text is taken from the raw line after its keyword and trimmed at both ends, so
            // its inner spacing stays as written.
            std::string rest = line.substr(line.find(words[0]) + words[0].size());
            rest.erase(0, rest.find_first_not_of(" \t"));
            rest.erase(rest.find_last_not_of(" \t\r") + 1);
            file.comments.push_back(rest);
        } else if (words[0] == "element") {
            file.elements.push_back({words.at(1), {}, {}});
            // std::stoull throws on a count that is not a number, and words.at throws
            // std::out_of_range on a line that is too short.
            counts.push_back(std::stoull(words.at(2)));
        } else if (words[0] == "property" && words.at(1) == "list") {
            // A list line reads "property list <count type> <item type> <name>" and is stored as
            // type, name, count type.
            file.elements.back().properties.push_back({words.at(3), words.at(4), words.at(2)});
        } else if (words[0] == "property") {
            file.elements.back().properties.push_back({words.at(1), words.at(2), ""});
        } else {
            throw std::invalid_argument("header line not understood: " + line);
        }
    }
    // The body is read element by element in header order, and each record's properties in their
    // declared order, with at starting just past end_header.
    for (size_t e = 0; e < file.elements.size(); ++e) {
        ply_variant_element& element = file.elements[e];
        for (size_t r = 0; r < counts[e]; ++r) {
            std::vector<std::vector<double>> record;
            for (const ply_variant_property& p : element.properties) {
                std::vector<double> values;
                // A list's length is read first, in its count type, and then that many items are
                // read.
                const size_t n = p.count_type.empty() ? 1 : static_cast<size_t>(take_little_endian(bytes, &at, p.count_type));
                for (size_t k = 0; k < n; ++k) values.push_back(take_little_endian(bytes, &at, p.type));
                record.push_back(std::move(values));
            }
            element.records.push_back(std::move(record));
        }
    }
    return file;
}
