// The yardstick of bench/run_bench.py: the least work that makes plyconv's
// three outputs of a classic-layout mesh (three float32 coordinates per
// vertex; faces as an 8-bit corner count and int32 indices), byte for byte.
//
// It does what plyconv must not: the whole file is mapped into memory and
// read from there, every vertex line and face line is made once, with a
// fixed four-decimal formatter, and put on the .wrl and the .iv file alike,
// while a second thread writes the STL facets from the vertices in memory.
// Its memory grows with the mesh; its time is what reading the input and
// writing the outputs costs with no statements, no channels and no flat
// memory. It is no part of the program.
//
//   least_work INPUT.ply OUTBASE
//
// Exit status 0 when written, 1 when the file is not in the classic layout
// or a value does not fit the fixed formatter (the bench then has no
// yardstick for it), 2 when a file cannot be read or written.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef PLYCONV_CONTACT_EMAIL
#define PLYCONV_CONTACT_EMAIL "plyconv@example.org"
#endif

namespace {

[[noreturn]] void fail(int status, const std::string& why) {
    std::fprintf(stderr, "least_work: %s\n", why.c_str());
    std::exit(status);
}

// The whole input, mapped: read by the page cache, never copied.
std::string_view map_whole(const char* path) {
    const int fd = ::open(path, O_RDONLY);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0) fail(2, std::string("cannot open ") + path);
    if (info.st_size == 0) fail(1, "an empty file");
    void* bytes = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (bytes == MAP_FAILED) fail(2, std::string("cannot map ") + path);
    ::close(fd);
    return {static_cast<const char*>(bytes), static_cast<size_t>(info.st_size)};
}

// An output file written through one buffer of its own.
struct output {
    std::string path;
    int fd = -1;
    std::unique_ptr<char[]> buffer{new char[1 << 20]};
    size_t used = 0;
};

void output_open(output* out, const std::string& path) {
    out->path = path;
    out->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out->fd < 0) fail(2, "cannot create " + path);
}

void output_flush(output* out) {
    size_t done = 0;
    while (done < out->used) {
        const ssize_t n = ::write(out->fd, out->buffer.get() + done, out->used - done);
        if (n <= 0) fail(2, "cannot write " + out->path);
        done += static_cast<size_t>(n);
    }
    out->used = 0;
}

// Room for at least `bytes` more in the buffer.
char* output_room(output* out, size_t bytes) {
    if (out->used + bytes > (1 << 20)) output_flush(out);
    return out->buffer.get() + out->used;
}

void output_put(output* out, std::string_view text) {
    std::memcpy(output_room(out, text.size()), text.data(), text.size());
    out->used += text.size();
}

void output_close(output* out) {
    output_flush(out);
    if (::close(out->fd) != 0) fail(2, "cannot write " + out->path);
}

// The header lines of the classic layout, and nothing else.
struct mesh {
    uint32_t vertices = 0, faces = 0;
    const char* body = nullptr;
    size_t body_size = 0;
};

mesh read_header(std::string_view file) {
    const std::string head(file.substr(0, 4096));
    const size_t end = head.find("end_header\n");
    if (end == std::string::npos) fail(1, "no end_header line");
    mesh m;
    unsigned long v = 0, f = 0;
    const size_t vertex = head.find("element vertex ");
    const size_t face = head.find("element face ");
    if (vertex == std::string::npos || face == std::string::npos || face < vertex) fail(1, "not the classic layout");
    v = std::strtoul(head.c_str() + vertex + 15, nullptr, 10);
    f = std::strtoul(head.c_str() + face + 13, nullptr, 10);
    const std::string vertex_part = head.substr(vertex, face - vertex);
    const std::string face_part = head.substr(face, end - face);
    if (head.find("format binary_little_endian 1.0\n") == std::string::npos ||
        vertex_part.find("property float x\nproperty float y\nproperty float z\n") == std::string::npos ||
        std::count(vertex_part.begin(), vertex_part.end(), '\n') != 4 ||
        face_part.find("property list uchar int vertex_indices\n") == std::string::npos ||
        std::count(face_part.begin(), face_part.end(), '\n') != 2)
        fail(1, "not the classic layout");
    m.vertices = static_cast<uint32_t>(v);
    m.faces = static_cast<uint32_t>(f);
    m.body = file.data() + end + 11;
    m.body_size = file.size() - (end + 11);
    if (m.body_size < size_t{12} * m.vertices) fail(1, "the file ends inside the vertices");
    return m;
}

// The decimal digits of n.
char* put_unsigned(uint64_t n, char* out) {
    char reversed[20];
    int length = 0;
    do {
        reversed[length++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (length > 0) *out++ = reversed[--length];
    return out;
}

// A float32 as plyconv's texts show it: |value| * 10^4 rounded half away
// from zero (exact: the product of a 24-bit significand and 10^4 fits the
// 64 bits of a long double's), "-" for a set sign bit, four decimals.
char* put_coordinate(float value, char* out) {
    const long double scaled = std::fabs(static_cast<long double>(value)) * 10000.0L;
    if (!(scaled < 1e12L)) fail(1, "a coordinate too wide for the fixed formatter");
    const uint64_t q = static_cast<uint64_t>(std::roundl(scaled));
    if (std::signbit(value)) *out++ = '-';
    out = put_unsigned(q / 10000, out);
    const unsigned decimals = static_cast<unsigned>(q % 10000);
    out[0] = '.';
    out[1] = static_cast<char>('0' + decimals / 1000);
    out[2] = static_cast<char>('0' + decimals / 100 % 10);
    out[3] = static_cast<char>('0' + decimals / 10 % 10);
    out[4] = static_cast<char>('0' + decimals % 10);
    return out + 5;
}

char* put_integer(int32_t value, char* out) {
    if (value < 0) *out++ = '-';
    return put_unsigned(value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value), out);
}

float float_at(const char* bytes) {
    float value;
    std::memcpy(&value, bytes, 4);
    return value;
}

int32_t int_at(const char* bytes) {
    int32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

// The point lines and then the face lines, each line made once and put
// on both texts.
void put_on_both(output* wrl, output* iv, const char* line, size_t length) {
    std::memcpy(output_room(wrl, length), line, length);
    wrl->used += length;
    std::memcpy(output_room(iv, length), line, length);
    iv->used += length;
}

void write_points(const mesh& m, output* wrl, output* iv) {
    char line[128];
    for (uint32_t i = 0; i < m.vertices; ++i) {
        const char* v = m.body + size_t{12} * i;
        char* out = put_coordinate(float_at(v), line);
        *out++ = ' ';
        out = put_coordinate(float_at(v + 4), out);
        *out++ = ' ';
        out = put_coordinate(float_at(v + 8), out);
        std::memcpy(out, ",\r\n", 3);
        put_on_both(wrl, iv, line, static_cast<size_t>(out + 3 - line));
    }
}

void write_faces(const std::vector<const char*>& face_at, output* wrl, output* iv) {
    std::unique_ptr<char[]> line(new char[14 * 257]);
    for (const char* face : face_at) {
        const int corners = static_cast<uint8_t>(*face);
        char* out = line.get();
        for (int c = 0; c < corners; ++c) {
            out = put_integer(int_at(face + 1 + 4 * c), out);
            std::memcpy(out, ", ", 2);
            out += 2;
        }
        std::memcpy(out, "-1,\r\n", 5);
        put_on_both(wrl, iv, line.get(), static_cast<size_t>(out + 5 - line.get()));
    }
}

float cross_term(float a, float b, float c, float d) {
    return static_cast<float>(static_cast<long double>(a) * b - static_cast<long double>(c) * d);
}

// The STL file: every face fanned from its first corner, the normal's
// products in extended precision as plyconv forms them.
void write_stl(const mesh& m, const std::vector<const char*>& face_at, output* stl) {
    std::string banner = "Convert .ply > .stl (Stereolithography) by Halvor Penka " PLYCONV_CONTACT_EMAIL;
    banner.resize(80, ' ');
    output_put(stl, banner);
    output_put(stl, std::string_view("\0\0\0\0", 4)); // the count, put at byte 80 at the end
    uint32_t facets = 0;
    for (const char* face : face_at) {
        const int corners = static_cast<uint8_t>(*face);
        for (int c = 2; c < corners; ++c) {
            const int32_t index[3] = {int_at(face + 1), int_at(face + 1 + 4 * (c - 1)), int_at(face + 1 + 4 * c)};
            float p[3][3];
            for (int k = 0; k < 3; ++k) {
                if (index[k] < 0 || static_cast<uint32_t>(index[k]) >= m.vertices) fail(1, "a corner names no vertex");
                for (int a = 0; a < 3; ++a) p[k][a] = float_at(m.body + size_t{12} * index[k] + 4 * a);
            }
            const float d = p[0][0] - p[2][0], e = p[0][1] - p[2][1], f = p[0][2] - p[2][2];
            const float g = p[1][0] - p[2][0], h = p[1][1] - p[2][1], l = p[1][2] - p[2][2];
            const float record[12] = {cross_term(e, l, h, f), cross_term(f, g, d, l), cross_term(d, h, e, g),
                                      p[0][0], p[0][1], p[0][2], p[1][0], p[1][1], p[1][2], p[2][0], p[2][1], p[2][2]};
            char* out = output_room(stl, 50);
            std::memcpy(out, record, sizeof record);
            out[48] = out[49] = 0;
            stl->used += 50;
            ++facets;
        }
    }
    output_flush(stl);
    if (::pwrite(stl->fd, &facets, 4, 80) != 4) fail(2, "cannot write " + stl->path);
    output_close(stl);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) fail(2, "usage: least_work INPUT.ply OUTBASE");
    const std::string_view file = map_whole(argv[1]);
    const mesh m = read_header(file);
    // Where each face record starts: the records are of varying length.
    std::vector<const char*> face_at(m.faces);
    const char* at = m.body + size_t{12} * m.vertices;
    const char* end = m.body + m.body_size;
    for (uint32_t i = 0; i < m.faces; ++i) {
        if (at >= end || at + 1 + 4 * static_cast<uint8_t>(*at) > end) fail(1, "the file ends inside the faces");
        face_at[i] = at;
        at += 1 + 4 * static_cast<uint8_t>(*at);
    }
    const std::string base = argv[2];
    std::thread stl_thread([&] {
        output stl;
        output_open(&stl, base + ".stl");
        write_stl(m, face_at, &stl);
    });
    output wrl, iv;
    output_open(&wrl, base + ".wrl");
    output_open(&iv, base + ".iv");
    output_put(&wrl, "#VRML V2.0 utf8\r\n# Convert BINARY .ply to .wrl (vrml) . by Halvor Penka . " PLYCONV_CONTACT_EMAIL
                     "\r\n\r\nGroup {\r\nchildren [\r\nShape {\r\nappearance\r\nAppearance {\r\nmaterial\r\n"
                     "Material {\r\ndiffuseColor 0.6 0.6 0.5\r\nspecularColor 0.8 0.8 0.9\r\n}\r\n}\r\n"
                     "geometry\r\nIndexedFaceSet {\r\ncoord\r\nCoordinate {\r\npoint [\r\n");
    output_put(&iv, "#Inventor V2.0 ascii\r\n# Convert BINARY .ply to .iv (Inventor) by Halvor Penka " PLYCONV_CONTACT_EMAIL
                    "\r\n\r\nSeparator {\r\nLightModel { model PHONG }\r\nShapeHints { creaseAngle 0.5 }\r\n"
                    "Coordinate3 {\r\npoint [\r\n");
    write_points(m, &wrl, &iv);
    output_put(&wrl, "0 0 0\r\n]\r\n}\r\nsolid FALSE\r\ncreaseAngle 0.5\r\ncoordIndex [\r\n");
    output_put(&iv, "0 0 0\r\n]\r\n}\r\nIndexedFaceSet {\r\ncoordIndex [\r\n");
    write_faces(face_at, &wrl, &iv);
    output_put(&wrl, "]\r\n}\r\n}\r\n]\r\n}\r\n");
    output_put(&iv, "]\r\n}\r\n}\r\n");
    output_close(&wrl);
    output_close(&iv);
    stl_thread.join();
    return 0;
}
