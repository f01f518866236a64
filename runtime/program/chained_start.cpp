// Chained start: restoring the state another program handed over in a chain
// file.
#include "runtime/program/chained_start.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/console/text_screen.h"
#include "runtime/errors/errors.h"
#include "runtime/files/channels.h"
#include "runtime/files/handle_layer.h"
#include "runtime/files/handle_os.h"
#include "runtime/program/startup.h"

namespace {

// The end of a chained start's command line: the 20-byte tag, then the
// 12-byte name "chain", three letters or digits, ".tmp".
const std::string chain_tag = "(unique-tag:=/@*$+-)";
constexpr size_t name_bytes = 12;
constexpr size_t tag_and_name_bytes = 20 + name_bytes;

bool is_letter_or_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "chain", three letters or digits, ".tmp": no wildcard, no separator, no
// other folder can hide in it.
bool is_chain_file_name(const std::string& name) {
    return name.size() == name_bytes && name.compare(0, 5, "chain") == 0 && is_letter_or_digit(name[5]) &&
           is_letter_or_digit(name[6]) && is_letter_or_digit(name[7]) && name.compare(8, 4, ".tmp") == 0;
}

// Display-state record tags.
enum display_tag : int32_t {
    tag_screen_mode = 256,
    tag_new_image = 257,
    tag_text_size = 258,
    tag_font = 259,
    tag_page = 260,
    tag_pages_in_use = 261,
    tag_palette = 262,
};

constexpr int32_t page_descriptor_bytes = 176;
constexpr int32_t palette_entries = 256;

// The file as read so far: channel_get at the current position for the
// header and the entries, channel_read_raw at a tracked 0-based offset for
// the display records, so that a record's bytes can be passed over.
struct chain_reader {
    int32_t channel = 0;
    int64_t offset = 0;
    bool lost = false; // a record whose size cannot be known: the rest cannot be found
};

void get(chain_reader& r, void* destination, int32_t bytes) {
    byte_region region;
    channel_get(r.channel, 0, byte_region_make(destination, bytes, &region), false);
    if (bytes > 0) r.offset += bytes;
}

int32_t get_int32(chain_reader& r) {
    int32_t value = 0;
    get(r, &value, 4);
    return value;
}

void read_raw(chain_reader& r, void* destination, int32_t bytes) {
    if (r.offset + bytes > INT32_MAX) {
        r.lost = true;
        return;
    }
    channel_read_raw(r.channel, static_cast<int32_t>(r.offset), destination, bytes);
    r.offset += bytes;
}

int32_t read_raw_int32(chain_reader& r) {
    int32_t value = 0;
    read_raw(r, &value, 4);
    return value;
}

// Passes over bytes without reading them: the next read seeks past them.
void skip(chain_reader& r, int64_t bytes) { r.offset += bytes; }

// The page a 260 record restores, as the records before it made it.
struct page_shape {
    bool text = true; // a text page of 2-byte cells; any other mode's size is not known here
    int64_t columns = 80;
    int64_t rows = 25;
};

// Reads the display-state records and applies what the text screen has: the
// cells of page 0 of an 80x25 text page and the palette. The tag after the
// last record ends the section.
void restore_display(chain_reader& r) {
    page_shape page;
    int32_t tag = read_raw_int32(r);
    if (tag == tag_screen_mode) {
        page = {read_raw_int32(r) == 0, 80, 25};
        tag = read_raw_int32(r);
        if (tag == tag_text_size) {
            page.columns = read_raw_int32(r);
            page.rows = read_raw_int32(r);
            tag = read_raw_int32(r);
        }
    }
    if (tag == tag_new_image) {
        const int32_t mode = read_raw_int32(r);
        const int32_t width = read_raw_int32(r);
        const int32_t height = read_raw_int32(r);
        page = {mode == 0, width, height};
        tag = read_raw_int32(r);
    }
    if (tag == tag_font) {
        (void)read_raw_int32(r); // the text screen has one font
        tag = read_raw_int32(r);
    }
    while (tag == tag_page && !r.lost) {
        const int32_t number = read_raw_int32(r);
        if (!page.text || page.columns <= 0 || page.rows <= 0) {
            r.lost = true;
            return;
        }
        const int64_t content_bytes = page.columns * page.rows * 2;
        const bool shown_text_page = number == 0 && page.columns == screen.columns && page.rows == screen.rows;
        if (shown_text_page && screen.cells != nullptr)
            read_raw(r, screen.cells, static_cast<int32_t>(content_bytes));
        else
            skip(r, content_bytes);
        skip(r, page_descriptor_bytes); // belongs to display features the text screen does not have
        tag = read_raw_int32(r);
    }
    if (r.lost) return;
    if (tag == tag_pages_in_use) {
        (void)read_raw_int32(r); // the text screen writes to and shows page 0 only
        (void)read_raw_int32(r);
        tag = read_raw_int32(r);
    }
    if (tag == tag_palette) {
        uint32_t palette[palette_entries];
        read_raw(r, palette, sizeof palette);
        if (!r.lost && !error_is_pending()) std::memcpy(screen.palette, palette, sizeof palette);
        tag = read_raw_int32(r);
    }
    // tag: the end of the section (writers put 511 there).
}

// The entries, each behind a flag 1 and a 64-bit size word, in order; the
// first other flag ends them.
void restore_entries(chain_reader& r, const chained_start_entry* entries, int32_t count) {
    int32_t flag = get_int32(r);
    for (int32_t i = 0; i < count && flag == 1; ++i) {
        int64_t size_in_bits = 0;
        get(r, &size_in_bits, 8);
        get(r, entries[i].address, entries[i].size);
        flag = get_int32(r);
    }
}

} // namespace

chained_start_form chained_start_check(const std::string& c, std::string* why) {
    const size_t tag_at = c.rfind(chain_tag);
    if (tag_at == std::string::npos) return chained_start_absent;
    const auto malformed = [why](const char* reason) {
        if (why != nullptr) *why = reason;
        return chained_start_malformed;
    };
    if (c.size() - tag_at != tag_and_name_bytes)
        return malformed("a chained start's tag must be followed by the chain file's name, at the end of the "
                         "command line");
    if (!is_chain_file_name(c.substr(tag_at + chain_tag.size())))
        return malformed("a chain file's name is \"chain\", three letters or digits, and \".tmp\"");
    if (tag_at > 0 && c[tag_at - 1] != ' ')
        return malformed("a chained start's tag must begin an argument of its own");
    // A FIFO, a socket or a device of that name is no chain file: the open
    // of a FIFO would wait for a writer for ever. It is refused by its kind,
    // never opened. (A folder is refused by the open itself; a missing file
    // is reported by the restore.)
    handle_name_info info;
    if (handle_look_up(c.substr(tag_at + chain_tag.size()), true, &info) == handle_ok &&
        info.kind == handle_kind_other)
        return malformed("a chain file must be a regular file, not a FIFO, a socket or a device");
    return chained_start_named;
}

void chained_start_restore(const chained_start_entry* entries, int32_t count) {
    std::string& c = command_line_text;
    if (chained_start_check(c, nullptr) != chained_start_named) return;

    const int32_t mark = string_temporaries_height();
    const std::string file_name = c.substr(c.size() - name_bytes);
    byte_string* name = string_from_bytes(file_name.data(), static_cast<int32_t>(name_bytes));

    // Read only: a chain file that is missing is reported, never made.
    chain_reader r;
    r.channel = channel_next_free();
    channel_open_for_reading(name, r.channel);

    // The path buffer: at most chained_start_path_limit bytes and a 0.
    char path[chained_start_path_limit + 1] = {};
    (void)get_int32(r); // the format word
    const int32_t path_length = get_int32(r);
    const bool path_refused = path_length > chained_start_path_limit;
    if (!path_refused) {
        get(r, path, path_length); // a negative length reads nothing
        restore_display(r);
        if (!r.lost) restore_entries(r, entries, count);
    }

    channel_close(r.channel);
    // The one file named, by its exact name; not while an error is pending
    // (then it was not read).
    if (!error_is_pending()) {
        if (const handle_status status = handle_delete(file_name); status != handle_ok)
            raise_error(status == handle_access_refused ? error_file_already_open : error_file_not_found);
    }
    // The path takes the file names' separators: a backslash is a slash too.
    // Nothing read (the file could not be opened): no change.
    if (!path_refused && path[0] != 0)
        (void)handle_os.change_directory(
            handle_os_name(reinterpret_cast<const uint8_t*>(path), chained_start_path_limit).c_str());

    c.resize(c.size() - tag_and_name_bytes);
    if (!c.empty()) c.pop_back(); // the space before the tag
    release_statement_temporaries(mark);
}
