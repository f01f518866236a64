// Every PLY variant read through the byte source with variants on (batch
// mode): the copy each is turned into, byte for byte; the equality of the
// outputs of one mesh stored in every variant; the refusals, each with its
// cause naming the file and nothing written; the stream judged by its first
// bytes; the reserve of free space every copy keeps.
#include <fcntl.h>

#include <chrono>
#include <random>
#include <thread>

#include "batch_runner.h"
#include "channel_fixture.h"
#include "ply_fixture.h"
#include "ply_variants.h"
#include "runtime/errors/run_state.h"
#include "runtime/files/byte_source.h"
#include "runtime/files/input_pulls.h"

namespace {

class PlyVariants : public ChannelTest {
protected:
    void SetUp() override {
        ChannelTest::SetUp();
        // Turned on after the base set-up, so each test here reads ASCII, big-endian and gzip
        // inputs as rewritten copies unless it switches this off itself.
        byte_source_read_variants(true);
    }
    void TearDown() override {
        byte_source_read_variants(false);
        // Clears any stop request a test raised, as the FIFO test does, so it cannot stop the
        // copies of the tests that follow.
        run_state.stop_program.store(0);
        ChannelTest::TearDown();
    }

    // What the channel reads of the named input, whole.
    std::string read_through_channel(const std::string& name) {
        // Channel 12 is used for every read here. On a failed open the pending error is taken,
        // which clears it, and "(error)" is returned, so the comparison fails without the error
        // reaching the next step.
        channel_open_for_reading(str(name), 12);
        if (take_error() != 0) return "(error)";
        // The length is that of whatever the channel is bound to, which for a variant is the
        // rewritten copy rather than the input. For an empty result no read is made.
        const int64_t length = channel_length(12);
        std::string bytes(static_cast<size_t>(length), '\0');
        if (length > 0) channel_read_raw(12, 0, bytes.data(), static_cast<int32_t>(length));
        // Closed before returning, so channel 12 is free for the next call in the same test.
        channel_close(12);
        return bytes;
    }
};

// The four corners of a unit tetrahedron and four triangles over them, shared by the copy cases,
// the refusal cases and the warning test.
const std::vector<vertex3> tetra_vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const std::vector<face_corners> tetra_faces = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};

// The copy of a rewritten input: the classic layout, no comments.
std::string rewritten_tetrahedron() {
    // The expected copy is binary little-endian with no comment line, and each face is a uchar
    // count followed by int indices.
    return ply_lines({"ply", "format binary_little_endian 1.0", "element vertex 4", "property float x",
                      "property float y", "property float z", "element face 4", "property list uchar int vertex_indices",
                      "end_header"}) +
           ply_vertices(tetra_vertices) + ply_faces(tetra_faces);
}

// One input and the exact bytes the channel must read for it, both from a file and from a pipe.
struct copy_case {
    const char* name;
    std::string input;
    std::string copy; // what the channel reads
};

// Each vertex line here is six characters long, so the first 24 characters are the four vertex
// records alone. The refusal cases reuse them in front of a faulty face line.
const std::string tetra_ascii_body = "0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n";

// Values as C's number readers take them, blanks of any kind, CRLF line
// ends and blank lines.
const std::string tetra_ascii_loose_body = "\r\n 0.0\t0e-3 +0e5 \r\n1e0 0 0x0p0\n\n  \n.0 10e-1 0\r\n0 0 1.\n"
                                           "3 0 2 1\n3\t0\t1\t3\n3 0 3 2\r\n 3 1 2 3";

// The same header for every variant except its format. It carries a comment line, which the
// rewritten copy drops.
std::string tetra_header(const std::string& format) {
    return ply_lines({"ply", "format " + format + " 1.0", "comment c", "element vertex 4", "property float x",
                      "property float y", "property float z", "element face 4", "property list uchar int vertex_indices",
                      "end_header"});
}

// Reverses the bytes of one little-endian value, so le_int32(1), bytes 01 00 00 00, becomes 00 00
// 00 01. Given several values it would also swap their order, so it is called once per value.
std::string big_endian(std::string little) {
    std::reverse(little.begin(), little.end());
    return little;
}

// Builds the tetrahedron body in big-endian. Each coordinate has its four bytes reversed; each
// face is a one-byte count, which has no byte order, followed by its reversed int32 indices.
std::string tetra_big_endian_body() {
    std::string body;
    for (const vertex3& v : tetra_vertices)
        for (float f : v) body += big_endian(le_float(f));
    for (const face_corners& face : tetra_faces) {
        body += static_cast<char>(face.size());
        for (int32_t i : face) body += big_endian(le_int32(i));
    }
    return body;
}

// In the strip case, the values 0 1 2 3 -1 4 5 3 0 0 give (0,1,2) and (2,1,3), then (4,5,3),
// (3,5,0) and (3,0,0); the last is dropped for its repeated 0, leaving four faces. In the
// cut-short case, 14 body bytes hold three whole floats, so the copy is the rewritten one without
// its faces and its 48 vertex bytes (4 × 3 × 4), plus the 12 bytes of one vertex.
const copy_case copy_cases[] = {
    {"Ascii", tetra_header("ascii") + tetra_ascii_body, rewritten_tetrahedron()},
    {"AsciiLoose", tetra_header("ascii") + tetra_ascii_loose_body, rewritten_tetrahedron()},
    {"BigEndian", tetra_header("binary_big_endian") + tetra_big_endian_body(), rewritten_tetrahedron()},
    {"GzipOfAscii", ply_variant_gzip(tetra_header("ascii") + tetra_ascii_body), rewritten_tetrahedron()},
    // gzip of a little-endian file: inflated as it is, comments and all.
    {"GzipOfLittleEndian", ply_variant_gzip(ply_tetrahedron()), ply_tetrahedron()},
    // Two gzip members one after the other, as gzip -dc reads them.
    {"GzipInTwoMembers",
     ply_variant_gzip(tetra_header("ascii")) + ply_variant_gzip(tetra_ascii_body), rewritten_tetrahedron()},
    // Headers as tools write them: CRLF, obj_info, comments among the
    // properties, sized type names, vertex_index, faces before vertices.
    {"AsciiHeaderAsToolsWriteIt",
     "ply\r\nformat ascii 1.0\r\nobj_info made by hand\r\nelement face 1\r\ncomment between\r\n"
     "property list uint8 int32 vertex_index\r\nelement vertex 3\r\nproperty float32 x\r\nproperty float32 y\r\n"
     "comment among the properties\r\nproperty float32 z\r\nend_header\r\n3 0 1 2\r\n0 0 0\r\n1 0 0\r\n0 1 0\r\n",
     ply_lines({"ply", "format binary_little_endian 1.0", "element face 1", "property list uchar int vertex_index",
                "element vertex 3", "property float x", "property float y", "property float z", "end_header"}) +
         ply_faces({{0, 1, 2}}) + ply_vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})},
    // Every scalar type stored in its own bytes.
    {"AsciiEveryType",
     ply_lines({"ply", "format ascii 1.0", "element thing 1", "property char a", "property uchar b", "property short c",
                "property ushort d", "property int e", "property uint f", "property float g", "property double h",
                "property list ushort char l", "end_header", "-128 255 -32768 65535 -2147483648 4294967295 0.1 0.1 2 -1 127"}),
     ply_lines({"ply", "format binary_little_endian 1.0", "element thing 1", "property char a", "property uchar b",
                "property short c", "property ushort d", "property int e", "property uint f", "property float g",
                "property double h", "property list ushort char l", "end_header"}) +
         std::string("\x80\xff\x00\x80\xff\xff\x00\x00\x00\x80\xff\xff\xff\xff", 14) + le_float(0.1f) +
         std::string("\x9a\x99\x99\x99\x99\x99\xb9\x3f", 8) + std::string("\x02\x00\xff\x7f", 4)},
    // A point cloud: vertices alone, copied whole.
    {"AsciiPointCloud",
     ply_lines({"ply", "format ascii 1.0", "element vertex 2", "property double x", "property double y",
                "property double z", "property uchar red", "end_header", "1 2 3 4", "5 6 7 8"}),
     ply_lines({"ply", "format binary_little_endian 1.0", "element vertex 2", "property double x", "property double y",
                "property double z", "property uchar red", "end_header"}) +
         std::string("\0\0\0\0\0\0\xf0\x3f\0\0\0\0\0\0\0\x40\0\0\0\0\0\0\x08\x40\x04", 25) +
         std::string("\0\0\0\0\0\0\x14\x40\0\0\0\0\0\0\x18\x40\0\0\0\0\0\0\x1c\x40\x08", 25)},
    // Triangle strips: (a, b, c), (c, b, d), ...; -1 starts a new strip; a
    // triangle with two equal corners is left out.
    {"StripsBecomeTriangles",
     ply_lines({"ply", "format ascii 1.0", "element vertex 6", "property float x", "property float y",
                "property float z", "element tristrips 1", "property list int int vertex_indices", "end_header",
                "0 0 0", "1 0 0", "0 1 0", "1 1 0", "0 0 1", "1 0 1", "10 0 1 2 3 -1 4 5 3 0 0"}),
     ply_lines({"ply", "format binary_little_endian 1.0", "element vertex 6", "property float x", "property float y",
                "property float z", "element face 00000000000000000004", "property list uchar int vertex_indices",
                "end_header"}) +
         ply_vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}}) +
         ply_faces({{0, 1, 2}, {2, 1, 3}, {4, 5, 3}, {3, 5, 0}})},
    // A little-endian file with strips is rewritten too.
    {"LittleEndianStrips",
     ply_lines({"ply", "format binary_little_endian 1.0", "element vertex 3", "property float x", "property float y",
                "property float z", "element tristrips 1", "property list uchar int vertex_indices", "end_header"}) +
         ply_vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) + ply_faces({{0, 1, 2}}),
     ply_lines({"ply", "format binary_little_endian 1.0", "element vertex 3", "property float x", "property float y",
                "property float z", "element face 00000000000000000001", "property list uchar int vertex_indices",
                "end_header"}) +
         ply_vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) + ply_faces({{0, 1, 2}})},
    // A little-endian file whose first line is in capitals (the converter
    // warns and reads on): from a pipe too it is copied as it is.
    {"UpperCaseFirstLine", "PLY\n" + ply_tetrahedron().substr(4), "PLY\n" + ply_tetrahedron().substr(4)},
    // A big-endian body that ends early is copied as far as its values are whole.
    {"BigEndianCutShort", tetra_header("binary_big_endian") + tetra_big_endian_body().substr(0, 14),
     rewritten_tetrahedron().substr(0, rewritten_tetrahedron().size() - ply_faces(tetra_faces).size() - 48 + 12)},
};

// Lets googletest print a parameter by its case name rather than by its bytes.
void PrintTo(const copy_case& c, std::ostream* out) { *out << c.name; }

class VariantCopy : public PlyVariants, public testing::WithParamInterface<copy_case> {};

// Each case is read twice, once from a regular file and once from a pipe, and both reads must give
// the same copy.
TEST_P(VariantCopy, FromAFileAndFromAPipeTheChannelReadsTheRewrittenCopy) {
    write_file("in.ply", GetParam().input);
    EXPECT_EQ(read_through_channel("in.ply"), GetParam().copy);

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The writer thread fills the pipe while the channel reads it. Writing everything from this
    // thread first could block once the pipe's buffer is full, since nothing would be reading yet.
    std::thread writer([fd = ends[1], bytes = GetParam().input] {
        for (size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
            // Stops on an error or a closed reading end instead of retrying forever.
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        ::close(fd);
    });
    // The read end is reached by its /proc path, so the input comes to the channel as a pipe and
    // not as a regular file.
    const std::string copy = read_through_channel("/proc/self/fd/" + std::to_string(ends[0]));
    // Joined only after the read, which ends once the writer has closed its end.
    writer.join();
    ::close(ends[0]);
    EXPECT_EQ(copy, GetParam().copy);
}

// Names each instance after its case, so a failure shows as, for example, the GzipInTwoMembers
// case.
INSTANTIATE_TEST_SUITE_P(Cases, VariantCopy, testing::ValuesIn(copy_cases),
                         [](const testing::TestParamInfo<copy_case>& info) { return std::string(info.param.name); });

TEST_F(PlyVariants, ALittleEndianFileIsReadWhereItLiesAndOnlyInBatchModeAreOthersRewritten) {
    write_file("in.ply", ply_tetrahedron());
    channel_open_for_reading(str("in.ply"), 12);
    ASSERT_EQ(take_error(), 0);
    // The channel is on the file itself: a byte changed there is read.
    std::string changed = ply_tetrahedron();
    // The last byte is changed only after the open. Reading it back as 'Z' shows the channel reads
    // the file where it lies, not a copy made when it was opened.
    changed.back() = 'Z';
    write_file("in.ply", changed);
    char last = 0;
    // Reads at the index of the last byte, which is size − 1.
    channel_read_raw(12, static_cast<int32_t>(changed.size() - 1), &last, 1);
    EXPECT_EQ(last, 'Z');
    channel_close(12);

    // Without variants (the window, the terminal), an ASCII file is read as it is.
    byte_source_read_variants(false);
    const std::string ascii = tetra_header("ascii") + tetra_ascii_body;
    write_file("ascii.ply", ascii);
    EXPECT_EQ(read_through_channel("ascii.ply"), ascii);
}

TEST_F(PlyVariants, AStreamThatBeginsAsNoPlyFileIsRefusedBeforeItIsCopied) {
    // Refused for what it holds, not for a fault of the system: no runtime
    // error, the channel left unopened, the refusal saying why.
    channel_open_for_reading(str("/dev/zero"), 12);
    // A refusal is reported through byte_source_refusal, not as a pending runtime error.
    EXPECT_FALSE(error_is_pending());
    // /dev/zero begins with zero bytes, shown here as the first eight in hex, so it starts neither
    // with "ply" nor like gzip data.
    EXPECT_EQ(byte_source_refusal(),
              "neither a PLY file nor gzip data: it begins with 00 00 00 00 00 00 00 00, not with \"ply\"");
    // The lowest free channel is still 1, which shows channel 12 was left unbound.
    EXPECT_EQ(channel_next_free(), 1);
}

TEST_F(PlyVariants, ACopyStopsBeforeItLeavesItsFileSystemBelowTheReserve) {
    // 5% of the file system, at most 1 GiB.
    EXPECT_EQ(input_copy_reserve(100LL << 30), 1LL << 30);
    EXPECT_EQ(input_copy_reserve(10LL << 30), 512LL << 20);
    // These are static so the lambdas below, which capture nothing, can reach them.
    static int64_t total, free_bytes, written;
    for (const int64_t file_system : {100LL << 30, 10LL << 30}) {
        SCOPED_TRACE(file_system);
        // 100 KiB free beyond the reserve: a copy of 64 KiB is made, one of
        // a few megabytes stops with the cause.
        total = file_system;
        // Free space starts 100 KiB above the reserve; for 10 GiB that is 512 MiB plus 100 KiB.
        free_bytes = input_copy_reserve(file_system) + (100 << 10);
        written = 0;
        // Free space is reported as shrinking by each byte written through write_at, so the copy
        // sees the room it has already used.
        handle_os.free_space = [](int64_t, int64_t* f, int64_t* t) {
            *f = free_bytes - written;
            *t = total;
            return handle_ok;
        };
        handle_os.write_at = [](int64_t h, int64_t position, const void* source, int32_t count, int32_t* done) {
            written += count;
            // Counts the bytes, then writes them through the default call so the copy is really
            // made.
            return handle_os_default().write_at(h, position, source, count, done);
        };
        // About 60 KiB of blank lines, which the loose case shows are allowed, give a large input
        // whose copy is small and well inside the 100 KiB.
        const std::string small = tetra_header("ascii") + std::string(60 << 10, '\n') + tetra_ascii_body;
        write_file("small.ply", small);
        EXPECT_EQ(read_through_channel("small.ply"), rewritten_tetrahedron());
        // Reset so the large copy is measured against the full 100 KiB again.
        written = 0;
        std::string large = ply_lines({"ply", "format ascii 1.0", "element vertex 100000", "property double x",
                                       "property double y", "property double z", "end_header"});
        // 100000 vertices of three doubles need a copy of about 2.4 MB (100000 × 24 bytes), far
        // beyond the 100 KiB free.
        for (int i = 0; i < 100000; ++i) large += "1 2 3\n";
        write_file("large.ply", large);
        channel_open_for_reading(str("large.ply"), 12);
        EXPECT_NE(std::string(error_state.error_cause).find("the copy of large.ply was stopped: it would leave less "
                                                            "than 5% (or 1 GiB) of the file system of"),
                  std::string::npos)
            << error_state.error_cause;
        // The stopped copy ends the open with runtime error 75, the number that goes with the stop
        // cause.
        EXPECT_EQ(take_error(), 75);
        // The copy stopped before writing past the room above the reserve.
        EXPECT_LE(written, 100 << 10);
        // Restores the default system calls before the next file-system size is tried.
        handle_os = handle_os_default();
    }
}

TEST_F(PlyVariants, TheEndOfTheProgramStopsAVariantCopyWithoutAnError) {
    // With a FIFO, the open waits for a writer, and the writer can hold back the rest of the body.
    ASSERT_EQ(::mkfifo("in.fifo", 0600), 0);
    std::thread writer([] {
        // Blocks until the channel opens the FIFO for reading.
        const int fd = ::open("in.fifo", O_WRONLY);
        // Sends the header and one of the four declared vertices, and nothing more.
        const std::string start = tetra_header("ascii") + "0 0 0\n";
        EXPECT_EQ(::write(fd, start.data(), start.size()), static_cast<ssize_t>(start.size()));
        // The rest never comes: the program ends meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The stop request arrives while the copy waits for more data. The writer keeps its end
        // open another 300 ms, so the copy ends through the stop, not at end of file.
        run_state.stop_program.store(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::close(fd);
    });
    // Returns once the copy has stopped, which the writer's stop request brings about.
    channel_open_for_reading(str("in.fifo"), 12);
    writer.join();
    // Stopping because the program ends is not counted as an error.
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(channel_next_free(), 1); // nothing bound
}

// The batch run of a file that cannot be read: status 2, one line on
// standard error with the cause, naming the file, and nothing written.
struct refusal_case {
    const char* name;
    std::string ply;
    std::string cause;
};

// The tetrahedron's ASCII header followed by the given body.
std::string ascii_tetra_with_body(const std::string& body) { return tetra_header("ascii") + body; }

// Each case holds a PLY input that batch mode cannot process, and the text its error line must
// contain.
const refusal_case refusal_cases[] = {
    {"TooFewValues", ascii_tetra_with_body("0 0 0\n1 0\n0 1 0\n0 0 1\n"),
     "element vertex, record 2, property z: no value on the line"},
    {"NotANumber", ascii_tetra_with_body("0 0 0\n1 0 zero\n"), "element vertex, record 2, property z: \"zero\" is not a number"},
    {"NegativeListCount", ascii_tetra_with_body(tetra_ascii_body.substr(0, 24) + "-3 0 1 2\n"),
     "element face, record 1, property vertex_indices: list count -3 is negative"},
    {"ListCountLargerThanTheLine", ascii_tetra_with_body(tetra_ascii_body.substr(0, 24) + "4 0 1 2\n"),
     "element face, record 1, property vertex_indices: list count 4 is larger than the line"},
    {"NumberTooLargeForItsType",
     ply_lines({"ply", "format ascii 1.0", "element vertex 1", "property float x", "property float y",
                "property float z", "end_header", "0 1e39 0"}),
     "element vertex, record 1, property y: 1e39 does not fit a float"},
    {"IndexTooLargeForInt", ascii_tetra_with_body(tetra_ascii_body.substr(0, 24) + "3 0 1 2147483648\n"),
     "element face, record 1, property vertex_indices: 2147483648 does not fit its type int"},
    {"NulByteInTheBody", ascii_tetra_with_body(std::string("0 0 0\n1 \0 0\n", 12)),
     "element vertex, record 2, property y: NUL byte in the ASCII body"},
    {"FileEndsBeforeItsRecords", ascii_tetra_with_body("0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n"),
     "element face, record 2: the file ends before this record (4 declared)"},
    {"GzipCutShort", ply_variant_gzip(tetra_header("ascii") + tetra_ascii_body).substr(0, 60),
     "gzip data cut short: unexpected end of file"},
    {"GzipDamaged", [] {
         std::string bytes = ply_variant_gzip(tetra_header("ascii") + tetra_ascii_body);
         bytes[bytes.size() - 3] ^= 0x55; // the length in the trailer
         return bytes;
     }(),
     "damaged gzip data: incorrect length check"},
    {"GzipOfNoPlyFile", ply_variant_gzip(std::string(1 << 20, '\0')),
     "the gzip data holds no PLY file: it begins with 00 00 00 00 00 00 00 00, not with \"ply\""},
    {"StripIndexOutsideTheVertices",
     ply_lines({"ply", "format ascii 1.0", "element vertex 3", "property float x", "property float y",
                "property float z", "element tristrips 1", "property list int int vertex_indices", "end_header", "0 0 0",
                "1 0 0", "0 1 0", "4 0 1 2 3"}),
     "element tristrips, record 1, property vertex_indices: strip index 3 is outside the vertex list (3 vertices)"},
    {"StripsBesideFaces",
     ply_lines({"ply", "format ascii 1.0", "element vertex 3", "property float x", "property float y",
                "property float z", "element face 0", "property list uchar int vertex_indices", "element tristrips 0",
                "property list int int vertex_indices", "end_header", "0 0 0", "1 0 0", "0 1 0"}),
     "the header declares both a face and a tristrips element"},
    {"BigEndianNegativeListCount",
     ply_lines({"ply", "format binary_big_endian 1.0", "element vertex 1", "property float x", "property float y",
                "property float z", "element face 1", "property list int int vertex_indices", "end_header"}) +
         std::string(12, '\0') + std::string(4, '\xff'),
     "element face, record 1, property vertex_indices: list count -1 is negative"},
    {"AsciiHeaderWithAFault",
     ply_lines({"ply", "format ascii 1.0", "element vertex 3", "property float x", "property list uchar float y",
                "property float z", "end_header"}),
     "header: Vertex element has list property y: vertices must have one size"},
};

void PrintTo(const refusal_case& c, std::ostream* out) { *out << c.name; }

// Not the channel fixture: each run gets its own temp_folder and runs the converter as a separate
// program.
class VariantRefusal : public testing::TestWithParam<refusal_case> {};

TEST_P(VariantRefusal, EndsWithTheCauseNamingTheFileAndWritesNothing) {
    temp_folder folder;
    folder.write("in.ply", GetParam().ply);
    // Runs the converter in batch mode on in.ply, with "out" as the base name for the outputs.
    const batch_result run = run_batch(folder, "in.ply", "out");
    // Cannot be processed, as a header that cannot be read: status 3, the
    // cause on the file's one line.
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    // Standard error must hold exactly one line.
    const std::vector<std::string> lines = lines_of(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    // rfind from position 0 matches only at the start, so this checks the line's prefix.
    EXPECT_EQ(lines[0].rfind("plyconv: in.ply: CAN NOT PROCESS FILE: ", 0), 0u) << lines[0];
    // The cause may stand anywhere after the prefix.
    EXPECT_NE(lines[0].find(GetParam().cause), std::string::npos) << lines[0];
    // Only the input is left in the folder: no output file, whole or partial.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"in.ply"});
}

INSTANTIATE_TEST_SUITE_P(Cases, VariantRefusal, testing::ValuesIn(refusal_cases),
                         [](const testing::TestParamInfo<refusal_case>& info) { return std::string(info.param.name); });

TEST(VariantWarning, ValuesBeyondTheDeclaredOnesGiveOneLineForTheFile) {
    temp_folder folder;
    std::string body = tetra_ascii_body;
    // Texture numbers on every face line, as some tools write them.
    std::string faces = "3 0 2 1 6 0 0 1 1 0 0\n3 0 1 3 6 0 0 1 1 0 0\n3 0 3 2 6 0 0 1 1 0 0\n3 1 2 3 6 0 0 1 1 0 0\n";
    // body.substr(0, 24) is the four vertex lines, followed here by the face lines with extras.
    folder.write("in.ply", tetra_header("ascii") + body.substr(0, 24) + faces);
    // The same mesh without extras, used as the reference for the outputs.
    folder.write("plain.ply", ply_file(tetra_vertices, tetra_faces));
    const batch_result run = run_batch(folder, "in.ply", "out");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // There is one warning line for the whole file, even though all four face lines carry extras,
    // and it names the first place found.
    EXPECT_EQ(run.err,
              "plyconv: in.ply: values after the declared ones are ignored (first at element face, record 1)\n");
    ASSERT_EQ(run_batch(folder, "plain.ply", "plain").status, 0);
    // The ignored values leave every output byte for byte the same as for the plain file.
    for (const char* extension : {".wrl", ".iv", ".stl"})
        EXPECT_EQ(folder.read(std::string("out") + extension), folder.read(std::string("plain") + extension));
}

// Random meshes with extra properties (colours, normals, a face flag),
// written in every variant: all convert to the bytes of the binary
// little-endian one, from a file and from standard input.
TEST(VariantEquality, RandomMeshesInEveryVariantGiveTheSameOutputs) {
    // A fixed seed gives the same six meshes on every run.
    std::mt19937 random(29);
    for (int mesh = 0; mesh < 6; ++mesh) {
        SCOPED_TRACE(mesh);
        // Each mesh has between 3 and 42 vertices.
        const int vertices = 3 + static_cast<int>(random() % 40);
        ply_variant_file file;
        file.comments = {"random mesh " + std::to_string(mesh)};
        // y is a double on odd meshes and a float otherwise; z uses the sized type name float32.
        ply_variant_element v{"vertex",
                              {{"float", "x", ""}, {mesh % 2 ? "double" : "float", "y", ""}, {"float32", "z", ""},
                               {"uchar", "red", ""}, {"uchar", "green", ""}, {"uchar", "blue", ""}, {"float", "nx", ""},
                               {"float", "ny", ""}, {"float", "nz", ""}},
                              {}};
        std::uniform_real_distribution<double> coordinate(-1000, 1000);
        for (int i = 0; i < vertices; ++i) {
            std::vector<std::vector<double>> record;
            // Values for float properties are rounded through float first, so the ASCII text and
            // the binary bytes carry the same value. On odd meshes the double y keeps its full
            // precision.
            for (int k = 0; k < 3; ++k) record.push_back({k == 1 && mesh % 2 ? coordinate(random) : double(float(coordinate(random)))});
            for (int k = 0; k < 3; ++k) record.push_back({double(random() % 256)});
            // Normals lie in −1 to 1 and are rounded through float for the same reason.
            for (int k = 0; k < 3; ++k) record.push_back({double(float(coordinate(random) / 1000))});
            v.records.push_back(record);
        }
        // Faces have a list of int indices with a uchar count, plus a short flag that the outputs
        // do not use.
        ply_variant_element f{"face", {{"int", "vertex_indices", "uchar"}, {"short", "flag", ""}}, {}};
        const int faces = 1 + static_cast<int>(random() % 30);
        for (int i = 0; i < faces; ++i) {
            // Each face has 3 to 6 corners, each index below the vertex count.
            std::vector<double> corners(3 + random() % 4);
            for (double& c : corners) c = random() % vertices;
            // Flags range from −300 to 299, which fits a short.
            f.records.push_back({corners, {double(int(random() % 600) - 300)}});
        }
        // Meshes 2 and 5 store their faces before their vertices and end their lines with CRLF.
        file.elements = mesh % 3 == 2 ? std::vector<ply_variant_element>{f, v} : std::vector<ply_variant_element>{v, f};
        if (mesh % 3 == 2) file.line_end = "\r\n";

        temp_folder folder;
        // The little-endian file is the reference, and its outputs are what every other variant
        // must match.
        const std::string little = ply_variant_bytes(file, ply_variant_little_endian);
        folder.write("little.ply", little);
        const batch_result reference = run_batch(folder, "little.ply", "little");
        ASSERT_EQ(reference.status, 0) << reference.out << reference.err;
        const std::string ascii = ply_variant_bytes(file, ply_variant_ascii);
        const std::pair<std::string, std::string> variants[] = {
            {"ascii", ascii},
            {"big", ply_variant_bytes(file, ply_variant_big_endian)},
            {"gzip", ply_variant_gzip(little)},
            {"gzip_ascii", ply_variant_gzip(ascii)},
            {"gzip_big", ply_variant_gzip(ply_variant_bytes(file, ply_variant_big_endian))},
        };
        for (const auto& [variant, bytes] : variants) {
            SCOPED_TRACE(variant);
            folder.write(variant + ".ply", bytes);
            const batch_result run = run_batch(folder, variant + ".ply", variant);
            ASSERT_EQ(run.status, 0) << run.out << run.err;
            // No variant may produce any warning.
            EXPECT_EQ(run.err, "");
            // The same bytes given on standard input.
            const batch_result piped =
                run_command(folder, {"sh", "-c", std::string(PLYCONV_PROGRAM) + " --batch -q - " + variant + "_in < " + variant + ".ply"});
            ASSERT_EQ(piped.status, 0) << piped.out << piped.err;
            for (const char* extension : {".wrl", ".iv", ".stl"}) {
                // Both the file run and the piped run must match the reference output for each of
                // the three formats.
                EXPECT_EQ(folder.read(variant + extension), folder.read(std::string("little") + extension)) << extension;
                EXPECT_EQ(folder.read(variant + "_in" + extension), folder.read(std::string("little") + extension))
                    << extension;
            }
        }
    }
}

} // namespace
