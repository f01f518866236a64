// The runs of record statements taken at once: in memory, where nothing in
// them can fail or wait (no runtime error or event waits, the bytes they
// read are held, the rooms they write have space), several statements done
// in one go. Each leaves the files and variables as its statements do and
// uses their pieces (record_pieces.h, text_record_lines.h); where a run
// cannot be taken so, its statements run one by one. An event set
// meanwhile is seen at the first statement end after the run. The AtOnce
// and DeclaredLayout tests (tests/reliability) compare whole conversions
// with the runs and statement by statement.
//
// The runs, and what each buys: the build without it over the build with
// them all, converting the 1M-face sphere to wrl,iv,stl (bench/weigh_runs.py;
// processor time, medians of 5 to 11 rounds alternated, and instructions).
// A run that bought less than 5% went, its statements now run one by one.
//
// | run                                                    | CPU time | instructions |
// |--------------------------------------------------------|---------:|-------------:|
// | records in batches: the records of a pass taken with   |     1.99 |         2.20 |
// |   one executor in memory (record_batch_most)           |          |              |
// | the corners of a face with its line's end, each text's |     1.08 |         1.14 |
// |   line put in one move (record_corners_at_once)        |          |              |
// | a facet: its three vertex records read from memory,    |     1.21 |         1.11 |
// |   its normal and STL statements without a look at the  |          |              |
// |   event flag between them (record_facet_at_once)       |          |              |
// | a facet's twelve STL values in one put                 |     1.29 |         1.14 |
// |   (record_stl_values_at_once)                          |          |              |
//
// Gone: a list record's three reads at once (1.04 of the CPU time, 1.026 of
// the instructions, on the sphere with normals and colours), its entry line
// put on every text at once (0.98, 1.009), and earlier a vertex record's
// reads with its line (0.98 to 1.06, 1.026).
//
// Not runs but shared pieces of the executor in memory (record_io_held.h):
// the VRML and Inventor line of a vertex or a list entry, and the corner
// item, made once for every text that takes it; a short text put as
// sixteen bytes.
#pragma once

#include <cstdint>
#include <cstring>

#include "converter/converter_state.h"
#include "converter/facet_math.h"
#include "converter/output_writer.h"
#include "converter/record_io_held.h"
#include "converter/record_io_quiet.h"
#include "converter/record_pieces.h"
#include "converter/text_record_lines.h"
#include "runtime/strings/number_text.h"

// The runs, each a bit of PLYCONV_RECORD_RUNS_LEFT_OUT: a build for
// weighing them (bench/weigh_runs.py) leaves out those whose bits it sets;
// every other build takes them all.
enum record_run : uint32_t {
    record_run_batches = 1,
    record_run_corners = 2,
    record_run_facet = 4,
    record_run_stl_values = 8,
};
#ifndef PLYCONV_RECORD_RUNS_LEFT_OUT
#define PLYCONV_RECORD_RUNS_LEFT_OUT 0
#endif
constexpr bool record_run_taken(record_run run) { return (PLYCONV_RECORD_RUNS_LEFT_OUT & run) == 0; }

// Records in batches: the most records of one pass taken with one executor
// in memory (ply_records.cpp) before the file layer is told what was done,
// out of the `most` the pass has left.
constexpr int64_t record_batch_most(int64_t most) { return record_run_taken(record_run_batches) ? most : 1; }

// 284-287 at once (the STL values' run): the `left` passes of the loop of a
// facet's twelve values put into the STL room in one move, where the Io
// takes them so; the variables left as the last pass leaves them. False,
// nothing done, where it does not (the statement-by-statement executor
// never does).
template <class Io>
bool record_stl_values_at_once(Io& io, int64_t left) {
    if constexpr (!record_run_taken(record_run_stl_values)) return false;
    converter_state& s = converter;
    float* const v = s.facet_values;
    const int32_t first = round_to_integer(s.scan_index);
    if (!io.put_stl_values(s.stl_position, &v[first], static_cast<int32_t>(left))) return false;
    s.transfer_value = v[first + left - 1];
    s.stl_position = s.stl_position + 4.0 * static_cast<double>(left);
    return true;
}

// 247-289 at once (the facet run; proven equal to the statements by
// AtOnce.* and DeclaredLayout.ConvertsAlikeInMemoryAndStatementByStatement
// in tests/reliability), where nothing in them can fail or wait (nothing waits,
// the three vertex records are held and the STL room has the facet's
// bytes): the nine coordinates read from the three
// vertex records in memory and taken as the statements take them, the
// variables left as corner 3's statements leave them, then the normal's and
// the STL file's statements (normal_and_stl, given record_io_quiet), each
// run as its body alone. False, nothing done, where the facet cannot be
// taken so.
template <class NormalAndStl>
bool record_facet_at_once(record_io_held& io, NormalAndStl&& normal_and_stl) {
    converter_state& s = converter;
    const ply_vertex_fields& f = s.layout.vertex;
    const double corner_x[3] = {record_corner_position(s.corner_vertex_1), record_corner_position(s.corner_vertex_2),
                                record_corner_position(s.corner_vertex_3)};
    const int32_t x_to_first = f.coordinates_first - f.offset[0];
    const double record_first[3] = {corner_x[0] + x_to_first, corner_x[1] + x_to_first, corner_x[2] + x_to_first};
    if (!record_run_taken(record_run_facet) || output_chosen.facets->takes != output_takes_facets || !io.quiet() ||
        !io.stl_room_has(s.stl_position, stl_facet_bytes))
        return false;
    const uint8_t* records[3];
    for (int32_t c = 0; c < 3; ++c)
        if ((records[c] = io.held_bytes(record_first[c], f.coordinates_bytes)) == nullptr) return false;
    float* const v = s.facet_values;
    float* const targets[3] = {&s.vertex_x, &s.vertex_y, &s.vertex_z};
    for (int32_t c = 0; c < 3; ++c) {
        record_take_coordinates_from(records[c], targets);
        v[4 + 3 * c] = s.vertex_x;
        v[5 + 3 * c] = s.vertex_y;
        v[6 + 3 * c] = s.vertex_z;
    }
    s.lookup_position = record_next_coordinate(record_next_coordinate(corner_x[2], 1), 2);
    io.took(s.lookup_position, ply_type_size(f.type[2]));
    const record_io_quiet quiet{io};
    normal_and_stl(quiet);
    return true;
}

// The most corners a face may have for record_corners_at_once.
inline constexpr int64_t record_corners_at_once_most = 32;

// The bytes of the own face lines of the writers that make their own, all
// together, that the corners' run makes on the stack; a face whose lines
// are longer is taken statement by statement.
inline constexpr int32_t record_own_face_lines_most = 4096;

// The face lines of the writers that make their own, made by the corners'
// run before it takes the corners, one after the other in bytes.
struct record_own_face_lines {
    char bytes[record_own_face_lines_most];
    int32_t start[output_text_writers_most + 1];
};

// The own lines of the face whose corners are index[0 .. corners), made as
// their statements make them (each corner's text with corner_counter at its
// place, which is given back), into own; whether every text has room for
// its line (the VRML and Inventor line of length bytes, or its own) and
// every writer of records room for its bytes where they continue its room.
// Out of line: never called with the VRML and Inventor lines alone, it
// would only crowd the records taken in memory.
[[gnu::noinline]] inline bool record_make_own_face_lines(record_io_held& io, const int32_t* index, int64_t corners,
                                                         int32_t length, record_own_face_lines* own) {
    converter_state& s = converter;
    int32_t used = 0;
    const float counter = s.corner_counter;
    const auto refuse = [&] {
        s.corner_counter = counter;
        return false;
    };
    for (int32_t t = 0; t < output_chosen.text_count; ++t) {
        own->start[t] = used;
        if (!io.own_line(t)) {
            if (!io.text_has_room(t, length)) return refuse();
            continue;
        }
        const output_writer& writer = *output_chosen.text[t];
        if (writer.put_vertex != nullptr) {
            // A writer of records puts the face's bytes itself, after the
            // texts' lines, where they all go into its room.
            if (writer.face_bytes_at == nullptr) return refuse();
            int64_t position = 0;
            int32_t bytes = 0;
            writer.face_bytes_at(&position, &bytes);
            if (!io.record_room_has(t, position, bytes)) return refuse();
            continue;
        }
        for (int32_t k = 0; k <= corners; ++k) {
            if (used + output_line_text_most + 2 > record_own_face_lines_most) return refuse();
            if (k == corners) {
                const int32_t n = writer.face_end_text(own->bytes + used);
                if (n >= 0) {
                    used += n;
                    own->bytes[used++] = 13;
                    own->bytes[used++] = 10;
                }
                break;
            }
            s.corner_counter = static_cast<float>(k + 1);
            const int32_t n = writer.corner_text(index[k], own->bytes + used);
            if (n > 0) used += n;
        }
        if (!io.text_has_room(t, used - own->start[t])) return refuse();
    }
    own->start[output_chosen.text_count] = used;
    s.corner_counter = counter;
    return true;
}

// Each text's line of the face, made by record_make_own_face_lines and the
// VRML and Inventor line of length bytes, put into its room; then each
// writer of records puts the face's bytes (corner_counter at each corner's
// place for its corners, as its statements have it, and given back).
[[gnu::noinline]] inline void record_put_own_face_lines(record_io_held& io, const int32_t* index, int64_t corners,
                                                        const char* line, int32_t length,
                                                        const record_own_face_lines& own) {
    converter_state& s = converter;
    const float counter_after = s.corner_counter;
    for (int32_t t = 0; t < output_chosen.text_count; ++t) {
        const output_writer& writer = *output_chosen.text[t];
        if (writer.put_vertex != nullptr) {
            for (int32_t k = 0; k < corners; ++k) {
                s.corner_counter = static_cast<float>(k + 1);
                writer.put_corner(index[k]);
            }
            s.corner_counter = counter_after;
            writer.put_face_end();
        } else if (io.own_line(t)) {
            io.put_on_text(t, own.bytes + own.start[t], own.start[t + 1] - own.start[t]);
        } else {
            io.put_on_text(t, line, length);
        }
    }
}

// 234-244 at once (the corners' run; proven equal to the statements by
// AtOnce.* and DeclaredLayout.ConvertsAlikeInMemoryAndStatementByStatement
// in tests/reliability), for a face of at most record_corners_at_once_most
// corners whose indices are held and all name vertices, where nothing waits
// and every text has room for the face's line (a writer of records room for
// its bytes, where they continue its room): the corners read and taken as
// their statements take them, then the face's line put on every text in one
// move: the line of the VRML and Inventor items made once for the texts
// that take it, each other writer's own line of corner texts and end made
// by that writer; last, a writer of records puts the face's bytes, all into
// its room. False, nothing done, where the corners cannot be taken so (the
// statements then find any fault).
inline bool record_corners_at_once(record_io_held& io, ply_type item_type) {
    converter_state& s = converter;
    const int64_t corners = s.corner_total;
    const int32_t item_size = ply_type_size(item_type);
    if (!record_run_taken(record_run_corners) || corners > record_corners_at_once_most || !io.quiet()) return false;
    const uint8_t* list = corners > 0 ? io.held_bytes(s.read_position, static_cast<int32_t>(corners) * item_size)
                                      : nullptr;
    if (corners > 0 && list == nullptr) return false;
    int32_t index[record_corners_at_once_most];
    char line[record_corners_at_once_most * text_corner_item_longest + text_face_end_length];
    int32_t length = 0;
    for (int32_t k = 0; k < corners; ++k) {
        const int64_t value = ply_decode_integer(item_type, list + k * item_size);
        if (value < 0 || value >= s.vertex_count) return false;
        index[k] = static_cast<int32_t>(value);
        length += text_corner_item(index[k], line + length);
    }
    std::memcpy(line + length, text_face_end_text, text_face_end_length);
    length += text_face_end_length;

    // Every text takes the VRML and Inventor line, or some make their own.
    record_own_face_lines own;
    if (!output_chosen.own_lines ? !io.texts_have_room(length)
                                 : !record_make_own_face_lines(io, index, corners, length, &own))
        return false;

    double* const kept[3] = {&s.corner_vertex_1, &s.corner_vertex_2, &s.corner_vertex_3};
    s.corner_counter = 1;
    for (int32_t k = 0; k < corners; ++k) {
        record_value_from(list + k * item_size, item_type);
        s.corner_index = index[k];
        io.took(s.read_position, item_size);
        s.read_position = s.read_position + item_size;
        if (k < 3) *kept[k] = facet_corner_vertex(s.corner_index);
        s.corner_counter = static_cast<float>(k + 2);
    }
    if (!output_chosen.own_lines)
        io.put_on_texts(line, length);
    else
        record_put_own_face_lines(io, index, corners, line, length, own);
    return true;
}
