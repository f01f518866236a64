// The conversion driver: the notice, the two questions, the four channels,
// the phases in order, and the end.
#include "converter/converter.h"

#include <algorithm>
#include <string>

#include "converter/console_rows.h"
#include "converter/copy_cleaning.h"
#include "converter/converter_state.h"
#include "converter/output_files.h"
#include "converter/output_writer.h"
#include "converter/phases.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/run_state.h"
#include "runtime/files/byte_source.h"
#include "runtime/files/channels.h"
#include "runtime/program/chained_start.h"
#include "runtime/program/statement.h"

#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#endif

namespace {

const char vrml_banner_text[] = "Convert BINARY .ply to .wrl (vrml) . by Halvor Penka . " PLYCONV_CONTACT_EMAIL;
const char inventor_banner_text[] = "Convert BINARY .ply to .iv (Inventor) by Halvor Penka  " PLYCONV_CONTACT_EMAIL;
const char stl_banner_text[] = "Convert .ply > .stl (Stereolithography) by Halvor Penka " PLYCONV_CONTACT_EMAIL;

// The x87 unit computes with the full 64-bit significand, rounding to
// nearest; the control word is per thread, so this is done on the program
// thread.
void set_extended_precision() {
#if defined(__x86_64__) || defined(__i386__)
    fpu_control_t word;
    _FPU_GETCW(word);
    word = static_cast<fpu_control_t>((word & ~(_FPU_EXTENDED | _FPU_RC_ZERO)) | _FPU_EXTENDED | _FPU_RC_NEAREST);
    _FPU_SETCW(word);
#endif
}

// Error reports gone on from before the conversion's first file was opened.
int32_t reports_before_files = 0;

// Whether files of vertices without faces convert as point clouds.
bool point_clouds_taken = false;

// 92: an output file that is the input file itself would destroy the
// input; name it in a row. True when one does.
bool print_input_clash() {
    converter_state& s = converter;
    for (int32_t i = 0; i < output_chosen.chosen_count; ++i) {
        byte_string* name = output_chosen.chosen[i]->file_name();
        if (converter_same_file(&s.input_name, name)) {
            converter_print_row({name, string_from_text(" would overwrite the PLY input file")});
            return true;
        }
    }
    return false;
}

// 446: a point cloud has no facets, so a conversion that writes facets
// alone has nothing to write: a row says so. True when it does.
bool print_point_cloud_without_texts() {
    if (output_chosen.text_count > 0) return false;
    converter_print_row("The PLY file is a point cloud (no faces): it has no facets for an STL file");
    std::string texts;
    for (const output_writer* writer : output_writers()) {
        if (!output_takes_records_in_turn(*writer)) continue;
        texts += texts.empty() ? "" : ",";
        texts += writer->name;
    }
    const std::string row = "choose a format that holds points: " + texts;
    converter_print_row({string_from_bytes(row.data(), static_cast<int32_t>(row.size()))});
    return true;
}

// 447: a point cloud's conversion writes no facets: the facet writers'
// files, open since the start, are discarded and left out of the outputs
// (the front end says so once the conversion has ended).
void leave_out_facets() {
    if (output_chosen.facets == nullptr) return;
    for (int32_t i = 0; i < output_chosen.chosen_count; ++i)
        if (!output_takes_records_in_turn(*output_chosen.chosen[i])) output_discard(*output_chosen.chosen[i]);
    output_writers_leave_out_facets();
}

// 99: the row that says why the input was refused as it was read. True
// when it was.
bool print_input_refusal() {
    const std::string& why = byte_source_refusal();
    if (why.empty()) return false;
    // The row may quote bytes of the file.
    converter_print_row({converter_without_bell_bytes(string_from_bytes(why.data(), static_cast<int32_t>(why.size())))});
    return true;
}

// 157: the early end. False: the conversion goes no further.
bool cannot_process(const statement_runner& run) {
    run(157, [] { converter_print_row("CAN NOT PROCESS FILE"); });
    converter.outcome = converter_cannot_process;
    return false;
}

// 159: the row that names what stopped the body, then the early end.
bool print_body_fault(const statement_runner& run) {
    converter_state& s = converter;
    // The row may quote bytes of the file (an element's name).
    run(159, [&] {
        converter_print_row({converter_without_bell_bytes(
            string_from_bytes(s.body_fault.data(), static_cast<int32_t>(s.body_fault.size())))});
    });
    return cannot_process(run);
}

// 67-91: banners, notice, questions, output names.
void ask_names() {
    converter_state& s = converter;
    const statement_runner run;
    run(67, [&] { string_assign(s.vrml_banner.str(), string_from_text(vrml_banner_text)); });
    run(68, [&] { string_assign(s.inventor_banner.str(), string_from_text(inventor_banner_text)); });
    run(69, [&] { string_assign(s.stl_banner.str(), string_from_text(stl_banner_text)); });

    run(71, [] { converter_print_row({string_from_text("Software by Halvor Penka "), string_from_text(PLYCONV_CONTACT_EMAIL)}); });
    run(72, [] { converter_print_row("Input files and output files must be 8 characters prefix "); });
    run(73, [] { converter_print_row("and 3 character suffix (DOS standard). "); });
    run(74, [] { converter_print_row(" Beta software use at your own risk."); });
    run(76, [] { converter_print_empty_row(); });
    run(77, [] { converter_print_row(" This program will only read BINARY ply files "); });
    run(78, [] { converter_print_row(" it will NOT read ASCII ply files. The output will"); });
    run(79, [] { converter_print_row(" be 3 files: one VRML, one Inventor and one STL "); });
    run(80, [] { converter_print_row(" ENTER BINARY PLY (.PLY) file: "); });
    run(81, [&] { converter_ask(&s.input_name); });
    run(82, [] { converter_print_row(" Enter name of ouput 3D file (Do not put extension) "); });
    run(83, [&] { converter_ask(&s.output_base); });

    run(85, [&] { string_assign(&s.output_base, string_trim_right(string_trim_left(&s.output_base))); });
    // Every format's name, chosen or not.
    for (const output_writer* writer : output_writers()) {
        // A format writing another's file (the STL file's) has its name.
        if (writer->file_name_line == 0) continue;
        run(writer->file_name_line, [&] {
            string_assign(writer->file_name(), string_concat(&s.output_base, string_from_text(writer->extension)));
        });
    }
    run(91, [] { converter_print_empty_row(); });
}

// 92-306: the files, from the first open to the close of the texts. True
// when it got there; false after "CAN NOT PROCESS FILE", when
// the input cannot be converted.
bool convert() {
    converter_state& s = converter;
    const statement_runner run;
    reports_before_files = error_state.reports_passed;
    outputs_begin();
    if (run(92, [] { return print_input_clash(); })) return cannot_process(run);

    // The input is only ever read: a missing file is an error, not a new
    // empty file.
    run(93, [&] { channel_open_for_reading(&s.input_name, ply_input_channel); });
    // 99: an input refused as it was read (batch mode reads every variant
    // of the format, and refuses there what none of them can hold).
    if (run(99, [] { return print_input_refusal(); })) return cannot_process(run);
    // From here an end from the console cuts a conversion short, and says
    // so in the status (run_end_code). Relaxed: read by the exit sequence
    // after this thread parks.
    run_state.work_under_way.store(1, std::memory_order_relaxed);
    // The outputs, each under a temporary name and put in place once the
    // conversion is complete. The VRML and Inventor texts are printed with
    // indentation and reach their files cleaned, line by line; the lines of
    // a writer that prints them clean (lines_clean) pass the same kind of
    // filter uncleaned, so that its file is written, and a failed write
    // reported, as a cleaned text's.
    for (int32_t i = 0; i < output_chosen.chosen_count; ++i) {
        const output_writer& writer = *output_chosen.chosen[i];
        run(writer.open_line, [&] {
            output_open(writer);
            if (writer.takes == output_takes_text_lines)
                channel_filter_lines(writer.channel, writer.lines_clean ? copy_pass_text : copy_clean_text);
        });
    }
    // The echo row names the files of the formats written by default,
    // whichever are chosen: " in.ply > out.wrl & out.iv & out.stl".
    run(98, [&] {
        byte_string* items[2 + 2 * output_writers_most];
        int32_t count = 0;
        items[count++] = string_from_text(" ");
        items[count++] = &s.input_name;
        for (const output_writer* writer : output_writers()) {
            if (!writer->by_default) continue;
            items[count] = string_from_text(count == 2 ? " > " : " & ");
            items[count + 1] = writer->file_name();
            count += 2;
        }
        converter_print_row(items, count);
    });

    run(100, [&] { s.corner_index = 0; });
    run(101, [&] { s.read_position = 1; });
    run(102, [&] { string_assign(s.copy_line.str(), string_from_text("")); });
    run(103, [&] { s.header_line_number = 1; });
    run(104, [&] { s.vertex_count = 0; });
    run(105, [&] {
        s.face_count = 0;
        s.face_total = 0;
        s.facets_written = 0;
        s.body_fault.clear();
    });
    run(106, [&] { s.stl_position = 1; });

    output_writers_run(&output_writer::write_start);
    ply_read_header();

    run(153, [] { ply_print_header_fault(); });
    const bool layout_fault = !s.layout.fault.empty();
    // A header read to its end marker that declares vertices and no face
    // records: a point cloud, where those are taken.
    s.point_cloud = point_clouds_taken && !layout_fault && s.header_end == header_end_marker &&
                    s.vertex_count > 0 && s.face_total == 0;
    run(154, [&] { if (!layout_fault && s.vertex_count == 0) converter_print_row("VERTEX NOT FOUND!"); });
    run(155, [&] { if (!layout_fault && s.face_total == 0 && !s.point_cloud) converter_print_row("FACE NOT FOUND!"); });
    run(445, [&] {
        if (point_clouds_taken && !layout_fault && s.header_end == header_end_marker && s.vertex_count == 0 &&
            s.face_total == 0)
            converter_print_row("The PLY file is empty: it declares no vertices and no faces");
    });
    if (run(156, [&] { return layout_fault || s.vertex_count == 0 || (s.face_total == 0 && !s.point_cloud) ||
                              s.header_end == header_file_empty || s.header_end == header_without_end_marker ||
                              s.header_end == header_unreadable || s.header_end == header_line_too_long; }))
        return cannot_process(run);
    if (s.point_cloud && run(446, [] { return print_point_cloud_without_texts(); })) return cannot_process(run);
    if (!run(158, [] { return ply_map_body(); })) return print_body_fault(run);
    if (s.point_cloud) run(447, [] { leave_out_facets(); });

    output_writers_run(&output_writer::write_head);
    ply_read_vertices();
    if (s.extras.count == 0) {
        output_writers_run_both(&output_writer::write_vertices_end, &output_writer::write_faces_start);
    } else {
        output_writers_run(&output_writer::write_vertices_end);
        ply_read_extra_lists();
        output_writers_run(&output_writer::write_faces_start);
    }
    ply_read_faces();
    if (!s.body_fault.empty()) return print_body_fault(run);
    run(290, [] { ply_check_body_end(); });
    if (!s.body_fault.empty()) return print_body_fault(run);
    output_writers_run(&output_writer::write_body_end);

    run(304, [] { channel_close(ply_input_channel); });
    for (int32_t i = 0; i < output_chosen.chosen_count; ++i) {
        const output_writer& writer = *output_chosen.chosen[i];
        if (writer.close_line != 0) run(writer.close_line, [&] { channel_close(writer.channel); });
    }
    return true;
}

// The last row when nothing was written (or not everything), and why.
void print_not_written() {
    const int32_t put = outputs_in_place();
    if (converter.outcome == converter_cannot_process) {
        converter_print_row("Nothing was written: the PLY file cannot be converted");
        return;
    }
    std::string why = "runtime error " + std::to_string(error_state.last_passed_number) + " at line " +
                      std::to_string(error_state.last_passed_line);
    if (error_state.last_passed_cause != nullptr) why += std::string(" (") + error_state.last_passed_cause + ")";
    converter_print_row({string_from_text(put == 0 ? "Nothing was written: " : "Not every file was written: "),
                         string_from_bytes(why.data(), static_cast<int32_t>(why.size()))});
}

// 368-369: the outputs are put in place when the conversion got to its end
// without an error on the way; otherwise what it made goes, and a row says
// that nothing was written, and why.
void finish_files(bool completed) {
    const statement_runner run;
    if (completed && error_state.reports_passed == reports_before_files) {
        run(368, [] { outputs_put_in_place(); });
        if (outputs_in_place() == output_chosen.chosen_count) {
            converter.outcome = converter_converted;
            return;
        }
    }
    run(369, [] {
        outputs_discard();
        print_not_written();
    });
}

} // namespace

converter_exit converter_exit_status() {
    const bool errors_met = error_state.reports_passed != reports_before_files;
    switch (converter.outcome) {
    case converter_converted:
        return errors_met ? converter_exit_runtime_error : converter_exit_converted;
    case converter_cannot_process:
        return errors_met ? converter_exit_runtime_error : converter_exit_cannot_process;
    default:
        return converter_exit_runtime_error;
    }
}

void converter_take_point_clouds(bool on) { point_clouds_taken = on; }

void converter_run() {
    // A run that ends from an error report, or with a critical error, has
    // not written its files.
    error_end_exit_code = converter_exit_runtime_error;
    critical_exit_code = converter_exit_runtime_error;
    set_extended_precision();
    install_arithmetic_fault_handler();
    chained_start_entry shared_block[converter_shared_block_count];
    converter_shared_block(shared_block);
    chained_start_restore(shared_block, converter_shared_block_count);

    // A point cloud's conversion leaves the facet writers out of its own
    // choice; the next conversion (of a process that makes more) starts
    // from the choice as made.
    const output_choice chosen = output_chosen;
    ask_names();
    finish_files(convert());
    output_chosen = chosen;
    run_state.work_under_way.store(0, std::memory_order_relaxed);
}

void converter_main() {
    converter_run();
    // Unless a signal has set its own. Relaxed: read by the exit sequence
    // after this thread has parked (the release of the parked bit orders it).
    int32_t unset = 0;
    run_state.exit_code.compare_exchange_strong(unset, converter_exit_status(), std::memory_order_relaxed);
    const statement_runner run;
    run(370, [] { end_program(370); });
    park_program_thread(); // not reached: end_program never returns
}
