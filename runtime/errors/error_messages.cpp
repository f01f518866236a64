// The texts of the numbered runtime errors and of the critical errors.
#include "runtime/errors/error_messages.h"

namespace {

// Pairs a numbered error with its text; the table is searched in a straight line, so the order of
// entries decides nothing but which of two equal numbers wins.
struct numbered_text {
    int32_t number;
    const char* text;
};

// error_message scans this from the front and returns the first match, so if two entries ever
// shared a number the later one would never be shown.
constexpr numbered_text messages[] = {
    {error_next_without_for, "NEXT without FOR"},
    {error_syntax_error, "Syntax error"},
    {error_return_without_gosub, "RETURN without GOSUB"},
    {error_out_of_data, "Out of DATA"},
    {error_illegal_function_call, "Illegal function call"},
    {error_overflow, "Overflow"},
    {error_out_of_memory, "Out of memory"},
    {error_label_not_defined, "Label not defined"},
    {error_subscript_out_of_range, "Subscript out of range"},
    {error_duplicate_definition, "Duplicate definition"},
    {error_illegal_in_direct_mode, "Illegal in direct mode"},
    {error_type_mismatch, "Type mismatch"},
    {error_out_of_string_space, "Out of string space"},
    {error_string_formula_too_complex, "String formula too complex"},
    {error_cannot_continue, "Cannot continue"},
    {error_function_not_defined, "Function not defined"},
    {error_no_resume, "No RESUME"},
    {error_resume_without_error, "RESUME without error"},
    {error_device_timeout, "Device timeout"},
    {error_device_fault, "Device fault"},
    {error_for_without_next, "FOR without NEXT"},
    {error_out_of_paper, "Out of paper"},
    {error_while_without_wend, "WHILE without WEND"},
    {error_wend_without_while, "WEND without WHILE"},
    {error_duplicate_label, "Duplicate label"},
    {error_subprogram_not_defined, "Subprogram not defined"},
    {error_argument_count_mismatch, "Argument-count mismatch"},
    {error_array_not_defined, "Array not defined"},
    {error_variable_required, "Variable required"},
    {error_field_overflow, "FIELD overflow"},
    {error_internal_error, "Internal error"},
    {error_bad_file_name_or_number, "Bad file name or number"},
    {error_file_not_found, "File not found"},
    {error_bad_file_mode, "Bad file mode"},
    {error_file_already_open, "File already open"},
    {error_field_statement_active, "FIELD statement active"},
    {error_device_io_error, "Device I/O error"},
    {error_file_already_exists, "File already exists"},
    {error_bad_record_length, "Bad record length"},
    {error_disk_full, "Disk full"},
    {error_input_past_end_of_file, "Input past end of file"},
    {error_bad_record_number, "Bad record number"},
    {error_bad_file_name, "Bad file name"},
    {error_too_many_files, "Too many files"},
    {error_device_unavailable, "Device unavailable"},
    {error_communication_buffer_overflow, "Communication-buffer overflow"},
    {error_permission_denied, "Permission denied"},
    {error_disk_not_ready, "Disk not ready"},
    {error_disk_media_error, "Disk-media error"},
    {error_feature_unavailable, "Feature unavailable"},
    {error_rename_across_disks, "Rename across disks"},
    {error_path_file_access_error, "Path/File access error"},
    {error_path_not_found, "Path not found"},
    {error_invalid_handle, "Invalid handle"},
    {error_memory_region_out_of_range, "Memory region out of range"},
    {error_invalid_size, "Invalid size"},
    {error_source_memory_region_out_of_range, "Source memory region out of range"},
    {error_destination_memory_region_out_of_range, "Destination memory region out of range"},
    {error_source_and_destination_memory_regions_out_of_range, "Source and destination memory regions out of range"},
    {error_source_memory_freed, "Source memory has been freed"},
    {error_destination_memory_freed, "Destination memory has been freed"},
    {error_memory_already_freed, "Memory already freed"},
    {error_memory_freed, "Memory has been freed"},
    {error_memory_not_initialized, "Memory not initialized"},
    {error_source_memory_not_initialized, "Source memory not initialized"},
    {error_destination_memory_not_initialized, "Destination memory not initialized"},
    {error_source_and_destination_memory_not_initialized, "Source and destination memory not initialized"},
    {error_source_and_destination_memory_freed, "Source and destination memory have been freed"},
};

// Critical errors: box text and caption. The captions of 508-518 are
// "Critical Error #8" to "#18"; they are spelled out so that nothing has to
// be built when memory is gone.
struct critical_entry {
    // The key raise_error looks up: any number found here ends the process through the critical
    // box instead of becoming a pending error.
    int32_t number;
    // The box text; several numbers share one (the dynamic-library pair, every out-of-memory
    // entry).
    const char* text;
    // The box title, spelled out whole for each entry so that no caption has to be built with a
    // number when memory is exhausted.
    const char* caption;
};

// Every text and caption is a string literal with static storage, so a lookup hands out pointers
// that stay valid for the life of the process and allocates nothing.
constexpr critical_entry criticals[] = {
    {error_division_by_zero, "Division by zero", "Critical Error"},
    {error_out_of_stack_space, "Out of stack space", "Critical Error"},
    {error_out_of_memory_1, "Out of memory", "Critical Error #1"},
    {error_dynamic_library_not_found, "Cannot find dynamic library file", "Critical Error"},
    {error_dynamic_library_sub_missing, "Sub/Function does not exist in dynamic library", "Critical Error"},
    {error_dynamic_library_function_missing, "Sub/Function does not exist in dynamic library", "Critical Error"},
    {error_function_unavailable, "Function unavailable in KORVI", "Critical Error"},
    {error_path_or_file_name_illegal, "Paths/Filename illegal in KORVI", "Critical Error"},
    {error_gl_command_outside_gl_sub, "_GL command called outside of SUB _GL's scope", "Critical Error"},
    {error_end_within_gl_sub, "END/SYSTEM called within SUB _GL's scope", "Critical Error"},
    {error_out_of_memory_2, "Out of memory", "Critical Error #2"},
    {error_out_of_memory_3, "Out of memory", "Critical Error #3"},
    {error_out_of_memory_4, "Out of memory", "Critical Error #4"},
    {error_out_of_memory_5, "Out of memory", "Critical Error #5"},
    {error_out_of_memory_6, "Out of memory", "Critical Error #6"},
    {error_out_of_memory_7, "Out of memory", "Critical Error #7"},
    {error_out_of_memory_8, "Out of memory", "Critical Error #8"},
    {error_out_of_memory_9, "Out of memory", "Critical Error #9"},
    {error_out_of_memory_10, "Out of memory", "Critical Error #10"},
    {error_out_of_memory_11, "Out of memory", "Critical Error #11"},
    {error_out_of_memory_12, "Out of memory", "Critical Error #12"},
    {error_out_of_memory_13, "Out of memory", "Critical Error #13"},
    {error_out_of_memory_14, "Out of memory", "Critical Error #14"},
    {error_out_of_memory_15, "Out of memory", "Critical Error #15"},
    {error_out_of_memory_16, "Out of memory", "Critical Error #16"},
    {error_out_of_memory_17, "Out of memory", "Critical Error #17"},
    {error_out_of_memory_18, "Out of memory", "Critical Error #18"},
};

} // namespace

// Linear scan over the numbered table; the returned pointer is a literal, never freed by the
// caller.
const char* error_message(int32_t n) {
    for (const numbered_text& m : messages)
        if (m.number == n) return m.text;
    // Any number not in the table (0, negatives, critical numbers, unknown codes) gets this
    // fallback, e.g. error_message(0) returns it.
    return "Unprintable error";
}

// Computed from the array size at compile time, so adding an entry raises the count by one without
// other changes; the fallback text is not an entry and is not counted.
int32_t error_message_count() { return static_cast<int32_t>(sizeof messages / sizeof messages[0]); }

// Derived from critical_error_text so the two can never disagree. Only the criticals table counts:
// the memory-region errors that report_error ends on are judged there by their number range, not
// here.
bool error_is_critical(int32_t n) { return critical_error_text(n) != nullptr; }

// raise_error calls this first; a nullptr answer is what sends a number down the ordinary
// pending-error path.
const char* critical_error_text(int32_t n) {
    // First match wins; with no duplicates in the table each number has exactly one text.
    for (const critical_entry& c : criticals)
        if (c.number == n) return c.text;
    // Not a critical error: callers must check for nullptr before using the text.
    return nullptr;
}

// Scanned separately from the text, but both lookups stop at the same first matching entry, so
// text and caption of one number always belong together.
const char* critical_error_caption(int32_t n) {
    for (const critical_entry& c : criticals)
        if (c.number == n) return c.caption;
    // Only reached for a number with no critical entry; raise_error never asks for a caption in
    // that case.
    return nullptr;
}
