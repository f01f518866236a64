// The executor that runs the record statements (record_vertex_steps.h,
// record_face_steps.h, record_extras_steps.h) one by one through the
// statement protocol, every byte through the channel operations, and so
// every runtime error as those raise it. The executor in memory
// (record_io_held.h) must leave the files and variables as this one does;
// the tests compare whole conversions done each way.
#pragma once

#include <cstdint>

#include "converter/output_writer.h"
#include "converter/record_own_lines.h"
#include "converter/text_record_lines.h"
#include "runtime/program/statement.h"

struct record_io_channels {
    statement_runner run;

    template <class Body>
    auto step(int32_t line, Body&& body) const {
        return run(line, body);
    }
    template <class Body>
    auto operator()(int32_t line, Body&& body) const {
        return run(line, body);
    }

    // Bytes of the PLY file at a 1-based position.
    void get(double position, void* bytes, int32_t count) const;
    // Bytes of the facet writer's file at a 1-based position.
    void put_stl(double position, const void* bytes, int32_t count) const;
    // Statement by statement: never several values in one go.
    bool put_stl_values(double, const float*, int32_t) const { return false; }
    // The record lines on text writer `text` (its place in
    // output_chosen.text): its own, or those of the VRML and Inventor texts.
    void print_vertex_line(int32_t text) const {
        const output_writer& writer = *output_chosen.text[text];
        if (output_makes_own_records(writer)) return record_print_own_vertex_line(writer);
        text_print_vertex_line(writer.channel);
    }
    void print_corner(int32_t text, int32_t index) const {
        const output_writer& writer = *output_chosen.text[text];
        if (output_makes_own_records(writer)) return record_print_own_corner(writer, index);
        text_print_corner(writer.channel, index);
    }
    void print_face_end(int32_t text) const {
        const output_writer& writer = *output_chosen.text[text];
        if (output_makes_own_records(writer)) return record_print_own_face_end(writer);
        text_print_face_end(writer.channel);
    }
    // The entry line of a list of colours or normals (record_extras.h).
    void print_extra_line(int32_t text) const {
        const output_writer& writer = *output_chosen.text[text];
        if (output_makes_own_records(writer)) return record_print_own_extra_line(writer);
        text_print_extra_line(writer.channel);
    }
    void print_facet() const { record_print_facet(); }
};
