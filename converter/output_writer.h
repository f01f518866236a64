// The output formats: one writer per format, each a row of the table in
// output_writers.cpp, and the set of them a conversion writes.
//
// A writer is its file's name, extension and channel, the numbered
// statements of its fixed parts (head, the end of the vertex list, the
// start of the face list, the end of the body) and what it takes of the
// records. The driver (converter_main.cpp) runs the fixed parts of every
// chosen writer in the table's order; the record statements
// (record_vertex_steps.h, record_face_steps.h) give each chosen writer what
// it takes of every record:
//
// - a text writer takes the mesh as lines: every vertex as its line of
//   three fields ("x y z,") and every face as its line of corner items
//   ("i , j , k , -1,"), printed with indentation on its channel, which
//   cleans each line on the way to the file (copy_cleaning.h), or lines it
//   makes itself and prints clean (lines_clean: passed uncleaned);
// - a facet writer takes the STL facets: every face of n corners as n - 2
//   triangles with their normal, 50 bytes each at a position of its file,
//   or (a writer of facet lines) each as the text it makes of it.
//
// Between the vertex list and the face list a text writer also takes the
// lists of colours and normals the PLY file has (record_extras.h), each
// between its own start and end, one entry line per vertex record (or per
// face record for the colours of faces) printed by a statement of its own.
//
// A new format is a new file that defines its writer and a row in the
// table (doc/writers.md shows one).
//
// Thread safety: program thread only; output_writers_choose before the
// conversion starts.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/strings/byte_string.h"

// The lists of values a text writer may take between its vertex and face
// lists: the colours of the vertices or of the faces, the normals of the
// vertices.
enum output_list : int32_t {
    output_list_vertex_colours,
    output_list_face_colours,
    output_list_normals,
};

enum output_writer_takes : int32_t {
    output_takes_text_lines,  // vertex lines and face lines (output mode, lines cleaned)
    output_takes_facets,      // STL facets as their 50 bytes at positions (binary mode)
    output_takes_facet_lines, // STL facets as lines of text it makes (output mode, printed as made)
    output_takes_records,     // the records in turn like a text writer, as bytes it puts at positions (binary mode)
};

struct output_writer {
    const char* name;      // as --formats names it: "wrl"
    const char* extension; // added to the output base: ".wrl"
    bool by_default;       // written when no --formats is given
    int32_t channel;       // the channel it writes on, its own
    output_writer_takes takes;
    // A text writer whose every line is printed clean already (no space at
    // either end, no run of two inside, none before a comma, ended by 13
    // 10): its channel's line filter passes them uncleaned (copy_pass_text)
    // and they reach the file as printed. False for a writer whose lines
    // the filter cleans (the VRML and Inventor lines, printed with
    // indentation) and for the others.
    bool lines_clean;
    int32_t open_line;  // the statement that opens its file
    int32_t close_line; // the statement that closes it after the body; 0: closed as it is put in place
    // The statements of a text writer's record lines: a vertex line, a
    // corner item, a face line's end.
    int32_t vertex_line_line, corner_line, face_end_line;
    // Where the output base and extension are joined (converter_state).
    byte_string* (*file_name)();
    int32_t file_name_line;
    // The fixed parts, each a run of numbered statements on its channel;
    // nullptr where the writer has none.
    void (*write_start)();        // before the PLY header is read
    void (*write_head)();         // once the body's layout is known, before the vertices
    void (*write_vertices_end)(); // after the last vertex
    void (*write_faces_start)();  // after the vertex list's end and the lists, before the faces
    void (*write_body_end)();     // after the last face
    // A text writer's lists of colours and normals: the statements before
    // and after a list's entries, and the statement of one entry line;
    // nullptr and 0 for a writer that takes none.
    void (*write_list_start)(output_list list);
    void (*write_list_end)(output_list list);
    int32_t list_entry_line;
    // A writer of facet lines: the statement that prints a facet, and the
    // text of one facet made from the facet's values (facet_values: 1-3 its
    // normal, 4-12 its corners) into text (output_facet_text_most bytes of
    // room), its length returned; nullptr and 0 for the other writers.
    int32_t facet_line;
    int32_t (*facet_text)(const float* values, char* text);
    // A text writer's own record lines, each made into text
    // (output_line_text_most bytes of room) without its line end, its
    // length returned (-1: no line); nullptr for a writer that takes the
    // lines of the VRML and Inventor texts. A vertex's line from the
    // float32 coordinates last read (vertex_x, y, z); a corner's item of a
    // face line (corner_counter its place, from 1); the end of a face line;
    // a list's entry from extra_value.
    int32_t (*vertex_text)(char* text);
    int32_t (*corner_text)(int32_t index, char* text);
    int32_t (*face_end_text)(char* text);
    int32_t (*list_entry_text)(output_list list, char* text);
    // A writer of records (output_takes_records) puts the bytes of each
    // record itself, at the positions of its file, in the statements of the
    // text writers' lines: a vertex from vertex_x, y, z (and vertex_value);
    // a corner (corner_counter its place, from 1); a face's end; a list's
    // entry from extra_value. nullptr for the other writers.
    void (*put_vertex)();
    void (*put_corner)(int32_t index);
    void (*put_face_end)();
    void (*put_list_entry)(output_list list);
    // Whether the writer's line or record of a vertex (list -1) or of a
    // list's entry (list) reads the PLY file (through the channel
    // operations) in this conversion, as a line that carries a vertex's
    // colours does; nullptr where none does. Only lines and records made
    // without a read are moved in memory (record_io_held.h).
    bool (*record_reads_ply)(int32_t list);
    // A writer of records: where the bytes it puts for the face record last
    // read (its corners and its end) lie, all in one stretch of its file:
    // their first position and their count. nullptr where they may not lie
    // so (a face's corners are then never taken at once with it).
    void (*face_bytes_at)(int64_t* position, int32_t* count);
};

// Whether a writer takes the records in turn with the text writers: a text
// writer or a writer of records.
inline bool output_takes_records_in_turn(const output_writer& writer) {
    return writer.takes == output_takes_text_lines || writer.takes == output_takes_records;
}

// Whether a writer makes its record lines (or puts its records) itself,
// rather than taking the lines of the VRML and Inventor texts.
inline bool output_makes_own_records(const output_writer& writer) {
    return writer.vertex_text != nullptr || writer.put_vertex != nullptr;
}

// The most bytes of a writer's own record line.
inline constexpr int32_t output_line_text_most = 256;

// The most bytes of one facet's text.
inline constexpr int32_t output_facet_text_most = 1024;

// The writers of the formats, each defined in its own file.
extern const output_writer vrml_writer;     // vrml_writer.cpp
extern const output_writer inventor_writer; // inventor_writer.cpp
extern const output_writer stl_writer;      // stl_writer.cpp
extern const output_writer stl_ascii_writer; // stl_ascii_writer.cpp
extern const output_writer obj_writer;       // obj_writer.cpp
extern const output_writer x3d_writer;       // x3d_writer.cpp
extern const output_writer ply_writer;       // ply_writer.cpp

// The most rows the table of formats may have.
inline constexpr int32_t output_writers_most = 16;

// The table of formats: every writer, in the order their statements run.
// Its first rows are the formats above; a writer defined elsewhere (a test's)
// is added as a row after them (output_writers_add).
struct output_writer_table {
    const output_writer* rows[output_writers_most] = {};
    int32_t count = 0;
    const output_writer* const* begin() const { return rows; }
    const output_writer* const* end() const { return rows + count; }
};
const output_writer_table& output_writers();

// Adds a writer as the table's last row: a format of its own, chosen by its
// name like the others. False, the table unchanged, when the table is full
// or a row has its name, extension or channel. Before any conversion (at
// the start of the process: a static initializer may call it).
bool output_writers_add(const output_writer* writer);

// The place of a writer in the table.
int32_t output_writers_place(const output_writer& writer);

// The most text writers a conversion may have.
inline constexpr int32_t output_text_writers_most = output_writers_most;

// The writers a conversion writes: a subset of the table in its order.
struct output_choice {
    const output_writer* chosen[output_writers_most] = {};
    int32_t chosen_count = 0;
    // The chosen text writers (and writer of records), in order, and the facet writer (or none: a
    // list never picks two formats of one extension, and only the STL
    // formats take facets).
    const output_writer* text[output_text_writers_most] = {};
    int32_t text_count = 0;
    const output_writer* facets = nullptr;
    // Whether a chosen text writer makes its own record lines.
    bool own_lines = false;
};
// The writers of the conversion: those the table writes by default until
// output_writers_choose.
extern output_choice output_chosen;

// The writers a comma-separated list of names picks ("wrl,stl"): each name
// once at most, at least one, no two writing files of one extension, in the
// table's order whatever the list's.
// False, with complaint set to a line that says what is wrong, when the
// list names anything else.
bool output_writers_parse(const std::string& list, output_choice* choice, std::string* complaint);

// Makes the writers a list picks (output_writers_parse) those a conversion
// writes. Those written by default when never called. False, the choice unchanged, when
// the list is refused.
bool output_writers_choose(const std::string& list, std::string* complaint);

// Leaves the facet writers out of the writers a conversion writes (a point
// cloud has no facets); the text writers stay, in order.
void output_writers_leave_out_facets();

// The comma-separated names of every format, for messages: "wrl,iv,stl".
std::string output_writers_names();

// The comma-separated names of the formats written by default.
std::string output_writers_default_names();

// Runs a fixed part of every chosen writer, in order.
void output_writers_run(void (*output_writer::*part)());

// Runs two fixed parts of every chosen writer, in order: both of one writer
// before the next writer's (the end of the vertex list and the start of the
// face list where no list stands between them).
void output_writers_run_both(void (*output_writer::*first)(), void (*output_writer::*then)());

// Runs the start or the end of a list on every chosen writer that has one,
// in order.
void output_writers_run_list(void (*output_writer::*part)(output_list), output_list list);
