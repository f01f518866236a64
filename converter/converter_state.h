// The converter's variables: one record, one instance, used by the program
// thread only (the progress counts below excepted).
//
// Numbers follow the program's types: counts and loop variables are float32,
// file positions float64, and arithmetic on them is done in extended
// precision (long double, the 80-bit format on x86-64) and rounded to the
// field's type when stored. Every position handed to a channel goes through
// round_to_integer.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <string>

#include "ply/ply_layout.h"
#include "converter/record_extras.h"
#include "runtime/program/chained_start.h"
#include "runtime/strings/byte_string.h"

// The PLY body, the STL file and the chain file are little-endian, and values
// move between them and the fields below as their memory bytes.
static_assert(std::endian::native == std::endian::little, "the converter needs a little-endian host");
static_assert(sizeof(long double) > sizeof(double), "the converter computes in extended precision");

// How the header phase ended.
enum ply_header_end : int32_t {
    header_reading = 0,       // still collecting lines
    header_end_marker,        // the line "end_header" was read
    header_wrong_format,      // line 2 is not binary_little_endian
    header_file_empty,        // the file has no byte at all
    header_without_end_marker, // the file ended before an "end_header" line
    header_unreadable, // a header byte could not be read (the input is not open, say)
    header_line_too_long       // a line ran past header_longest_line bytes
};

// The channel the PLY input is read on (input_name), from its header to its
// last record.
inline constexpr int32_t ply_input_channel = 12;

// The longest header line the reader collects. A line is built by appending
// one byte at a time, each append copying the line so far, and in a file
// without line feeds (one of zero bytes, say) a line never ends: beyond this
// the file is refused instead of being held whole, slower with every byte.
inline constexpr int32_t header_longest_line = 65536;

// How the last conversion ended, for the front ends that report it.
enum converter_outcome : int32_t {
    converter_running = 0,
    converter_converted,      // all three files written
    converter_cannot_process, // "CAN NOT PROCESS FILE"
};

struct converter_state {
    // --- shared_block: the 43 entries a chained start restores, in order ---
    int16_t spare_01 = 0;              //  1
    double scan_index = 0;             //  2 facet write loop, copy scans
    double header_line_number = 0;     //  3 header line being collected
    double spare_04 = 0;               //  4
    double corner_vertex_1 = 0;        //  5 vertex index + 1 of the face's corners 1-3
    double corner_vertex_2 = 0;        //  6
    double corner_vertex_3 = 0;        //  7
    float spare_08 = 0;                //  8
    int32_t spare_09 = 0;              //  9
    int16_t spare_10 = 0;              // 10
    int32_t spare_11 = 0;              // 11
    double lookup_position = 0;        // 12 PLY position of a corner read again
    double read_position = 0;          // 13 1-based position of the next PLY byte
    double spare_14 = 0;               // 14
    double first_vertex_position = 0;  // 15 the byte after the header
    double stl_position = 0;           // 16 1-based position of the next STL write
    double spare_17 = 0;               // 17
    double spare_18 = 0;               // 18
    int32_t face_count = 0;            // 19 from the face element line
    fixed_string<1> byte_buffer;       // 20 one-byte read buffer
    fixed_string<80> copy_line;        // 21 kept, emptied at the start
    fixed_string<80> spare_22;         // 22
    fixed_string<80> vrml_banner;      // 23
    fixed_string<80> inventor_banner;  // 24
    fixed_string<80> stl_banner;       // 25
    float vertex_x = 0;                // 26 coordinates of the last vertex read
    float vertex_y = 0;                // 27
    float vertex_z = 0;                // 28
    float spare_29_34[6] = {};         // 29-34
    float transfer_value = 0;          // 35 4-byte transfer buffer
    int32_t spare_36 = 0;              // 36
    int32_t corner_index = 0;          // 37 last vertex index read from a face record
    int32_t spare_38 = 0;              // 38
    float normal_x = 0;                // 39 the facet's normal (facet_normal_steps)
    float normal_y = 0;                // 40
    float normal_z = 0;                // 41
    int16_t spare_42 = 0;              // 42
    fixed_string<80> spare_43;         // 43

    // --- the other variables of the program ---
    byte_string input_name;    // as typed, not trimmed
    byte_string output_base;   // trimmed at both ends
    byte_string vrml_name;     // output_base + ".wrl"
    byte_string inventor_name; // output_base + ".iv"
    byte_string stl_name;      // output_base + ".stl"
    byte_string current_text;  // last header byte
    byte_string header_text;   // the header line being collected
    byte_string token_a;       // the format word of the header's second line
    byte_string count_text;    // a face record's corner count byte
    float byte_code = 0;       // code of the last header byte
    int64_t vertex_count = 0;  // records of the vertex element, exact
    int64_t face_total = 0;    // records of the face element, exact (face_count keeps its low 32 bits)
    float vertex_counter = 0;  // loop variables
    float face_counter = 0;
    float corner_counter = 0;
    float corner_count = 0;    // corners of the current face
    int64_t corner_total = 0;  // the same, exact: the corner loop's bound
    float facet_values[13] = {}; // one STL facet: 1-3 the normal, 4-12 the corners; 0 unused

    // The body as the header declares it, and where its records are.
    ply_layout layout;
    double vertex_start = 0;     // 1-based position of the first vertex record
    double face_start = 0;       // 1-based position of the first face record
    double record_position = 0;  // start of the vertex record being read
    double list_position = 0;    // first index of the current face's list
    uint8_t value_bytes[8] = {}; // transfer buffer of one declared value
    double vertex_value[3] = {}; // the last vertex's coordinates as declared
    double fan_counter = 0;      // loop variable over a polygon's facets after its first
    int64_t facets_written = 0;  // STL facets of the faces so far
    int64_t face_number = 0;     // the face being read, from 1
    int64_t ply_length = 0;      // bytes of the PLY file
    std::string body_fault;      // the row naming what stopped the records; empty while none

    // The lists of colours and normals written (record_extras.h).
    record_extras extras;
    double extra_value[3] = {}; // the entry last read: a colour in 0..1, or a normal
    float extra_counter = 0;    // loop variable over the records of a list
    output_list extra_list = output_list_vertex_colours; // the list whose pass is under way

    // Whether records and lines that can be taken at once are (the same
    // files and variables either way; off, every statement runs one by one,
    // which tests compare against).
    bool at_once = true;

    ply_header_end header_end = header_reading;
    bool body_ended_early = false; // the file ended inside the face records
    // The file is converted as a point cloud (converter_take_point_clouds):
    // vertices and no face records.
    bool point_cloud = false;
    converter_outcome outcome = converter_running;
};

extern converter_state converter;

// The shared_block as the chained start restores it: address and byte size
// of each entry, in order.
inline constexpr int32_t converter_shared_block_count = 43;
void converter_shared_block(chained_start_entry entries[converter_shared_block_count]);

// The variable-length string variables above, in one list for whatever
// walks them all.
inline constexpr int32_t converter_string_count = 9;
std::array<byte_string*, converter_string_count> converter_strings();

// The bytes of every variable above (strings by their contents), in one
// fixed order: what two runs that must leave the same state are compared by.
std::string converter_variables_snapshot();

// Records done of records promised, for a progress display on another
// thread. Relaxed atomics: a reader only needs a recent value.
struct converter_progress_counts {
    std::atomic<int64_t> records_promised{0}; // vertex and face records the header promises
    std::atomic<int64_t> records_done{0};
};

extern converter_progress_counts converter_progress;
