// The string store: string records, their byte storage, the temporaries list,
// and the operations that create, assign and release strings.
#include "runtime/strings/string_store.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/errors/errors.h"

int32_t string_temporaries_top = 0;

namespace {

// Records are made this many at a time and never given back to the heap.
constexpr int32_t records_per_chunk = 256;

// A released record keeps its byte storage for the next temporary unless the
// storage is larger than this; one long line must not stay pinned behind a
// record that will mostly hold short texts.
constexpr int32_t kept_storage_limit = 16 * 1024;

// list_slot of a record that sits on the free list.
constexpr int32_t free_record_slot = -2;

// Free records. Its room always equals the number of records ever made, so
// putting a record back never needs memory.
byte_string** free_records = nullptr;
int32_t free_count = 0;
int32_t free_room = 0;

// The temporaries list: live temporaries by slot, nullptr where one was
// released before the end of its statement. Its height is
// string_temporaries_top (string_store.h).
byte_string** temporaries = nullptr;
int32_t temporaries_room = 0;

// Storage sizes are rounded up to a multiple of 64 (at least 64) so that a
// recycled record fits the next text of a similar length.
int32_t storage_size_for(int32_t length) {
    const int64_t rounded = (static_cast<int64_t>(length) + 63) / 64 * 64;
    if (rounded == 0) return 64;
    return rounded > INT32_MAX ? length : static_cast<int32_t>(rounded);
}

// New storage of at least length bytes; the critical "Out of memory" when the
// heap has none. Sets capacity to the size obtained.
uint8_t* storage_new(int32_t length, int32_t* capacity) {
    const int32_t size = storage_size_for(length);
    auto* storage = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    if (storage == nullptr) raise_error(string_bytes_out_of_memory); // never returns
    *capacity = size;
    return storage;
}

void make_record_chunk() {
    const int64_t new_room = static_cast<int64_t>(free_room) + records_per_chunk;
    if (new_room > INT32_MAX) raise_error(string_records_out_of_memory);
    auto* room = static_cast<byte_string**>(
        std::realloc(free_records, static_cast<size_t>(new_room) * sizeof(byte_string*)));
    if (room == nullptr) raise_error(string_records_out_of_memory);
    free_records = room;
    free_room = static_cast<int32_t>(new_room);

    auto* chunk = static_cast<byte_string*>(std::malloc(records_per_chunk * sizeof(byte_string)));
    if (chunk == nullptr) raise_error(string_records_out_of_memory);
    for (int32_t i = 0; i < records_per_chunk; ++i) {
        byte_string* record = new (&chunk[i]) byte_string{};
        record->pooled = true;
        record->list_slot = free_record_slot;
        free_records[free_count++] = record;
    }
}

// A record off the free list: empty, no flags, its kept storage attached.
byte_string* record_take() {
    if (free_count == 0) make_record_chunk();
    byte_string* record = free_records[--free_count];
    record->list_slot = -1;
    return record;
}

// Puts a record back on the free list, keeping moderate storage for reuse.
void record_give_back(byte_string* record) {
    assert(record->pooled && record->list_slot != free_record_slot);
    if (record->capacity > kept_storage_limit) {
        std::free(record->storage);
        record->storage = nullptr;
        record->capacity = 0;
    }
    record->bytes = record->storage;
    record->length = 0;
    record->temporary = false;
    record->read_only = false;
    record->fixed = false;
    record->list_slot = free_record_slot;
    free_records[free_count++] = record;
}

// Makes the record's storage hold at least length bytes (content not kept)
// and points bytes at its start.
void record_reserve(byte_string* record, int32_t length) {
    if (record->capacity < length) {
        std::free(record->storage);
        record->storage = nullptr;
        record->capacity = 0;
        record->storage = storage_new(length, &record->capacity);
    }
    record->bytes = record->storage;
}

void list_push(byte_string* s) {
    if (string_temporaries_top == temporaries_room) {
        const int64_t new_room = temporaries_room == 0 ? 64 : static_cast<int64_t>(temporaries_room) * 2;
        if (new_room > INT32_MAX) raise_error(string_list_out_of_memory);
        auto* room = static_cast<byte_string**>(
            std::realloc(temporaries, static_cast<size_t>(new_room) * sizeof(byte_string*)));
        if (room == nullptr) raise_error(string_list_out_of_memory);
        temporaries = room;
        temporaries_room = static_cast<int32_t>(new_room);
    }
    s->temporary = true;
    s->list_slot = string_temporaries_top;
    temporaries[string_temporaries_top++] = s;
}

// Takes a temporary off the list. Empty slots at the top are dropped so that
// a statement that makes and consumes temporaries in a loop does not grow the
// list.
void list_remove(byte_string* s) {
    assert(s->temporary && s->list_slot >= 0 && s->list_slot < string_temporaries_top &&
           temporaries[s->list_slot] == s);
    temporaries[s->list_slot] = nullptr;
    s->list_slot = -1;
    s->temporary = false;
    while (string_temporaries_top > 0 && temporaries[string_temporaries_top - 1] == nullptr)
        --string_temporaries_top;
}

} // namespace

byte_string* string_make_temporary(int32_t length) {
    if (length < 0) length = 0;
    byte_string* s = record_take();
    record_reserve(s, length);
    s->length = length;
    list_push(s);
    return s;
}

void string_release_if_temporary(byte_string* s) {
    if (s->temporary) string_release(s);
}

byte_string* string_from_text(const char* text) {
    const size_t length = text == nullptr ? 0 : std::strlen(text);
    return string_from_bytes(text, length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length));
}

byte_string* string_from_bytes(const void* bytes, int32_t length) {
    byte_string* s = record_take();
    // The literal's bytes are used where they are; read_only keeps every
    // operation from writing through this pointer.
    s->bytes = static_cast<uint8_t*>(const_cast<void*>(bytes));
    s->length = length < 0 || bytes == nullptr ? 0 : length;
    s->read_only = true;
    list_push(s);
    return s;
}

byte_string* fixed_string_bind(uint8_t* storage, int32_t n, bool temporary) {
    byte_string* s = record_take();
    s->bytes = storage;
    s->length = n < 0 || storage == nullptr ? 0 : n;
    s->fixed = true;
    if (temporary) list_push(s);
    return s;
}

byte_string* string_new(int32_t length, bool temporary) {
    if (temporary) return string_make_temporary(length);
    if (length < 0) length = 0;
    byte_string* s = record_take();
    record_reserve(s, length);
    s->length = length;
    return s;
}

void string_release(byte_string* s) {
    if (s == nullptr) return;
    if (s->temporary) list_remove(s);
    if (s->pooled) {
        record_give_back(s);
        return;
    }
    // A record declared by its owner: a fixed string's bytes are the owner's;
    // a variable-length one gives back its storage and becomes empty.
    if (s->fixed) return;
    std::free(s->storage);
    s->storage = nullptr;
    s->capacity = 0;
    s->bytes = nullptr;
    s->length = 0;
}

byte_string* string_assign(byte_string* dest, byte_string* source) {
    if (dest == source) return dest;
    const int32_t length = source->length;

    // Fixed destination: its N bytes take the source, cut at N or padded
    // with spaces up to N.
    if (dest->fixed) {
        const int32_t copied = length < dest->length ? length : dest->length;
        if (copied > 0) std::memmove(dest->bytes, source->bytes, static_cast<size_t>(copied));
        if (dest->length > copied) std::memset(dest->bytes + copied, ' ', static_cast<size_t>(dest->length - copied));
        string_release_if_temporary(source);
        return dest;
    }

    // Variable destination, writable temporary source: the destination takes
    // the source's storage, and the source's record leaves with the
    // destination's old storage for the next temporary.
    if (string_is_writable_temporary(source)) {
        uint8_t* old_storage = dest->storage;
        const int32_t old_capacity = dest->capacity;
        dest->storage = source->storage;
        dest->capacity = source->capacity;
        dest->bytes = source->bytes;
        dest->length = length;
        source->storage = old_storage;
        source->capacity = old_capacity;
        source->bytes = old_storage;
        source->length = 0;
        string_release(source);
        return dest;
    }

    // Variable destination, any other source: an exact copy, into the
    // existing storage when it is large enough. The source may lie inside
    // the destination's storage, hence memmove, and new storage is filled
    // before the old one is freed.
    if (length <= dest->capacity) {
        if (length > 0) std::memmove(dest->storage, source->bytes, static_cast<size_t>(length));
    } else {
        int32_t capacity = 0;
        uint8_t* storage = storage_new(length, &capacity);
        std::memcpy(storage, source->bytes, static_cast<size_t>(length));
        std::free(dest->storage);
        dest->storage = storage;
        dest->capacity = capacity;
    }
    dest->bytes = dest->storage;
    dest->length = length;
    string_release_if_temporary(source);
    return dest;
}

int32_t string_records_in_use() { return free_room - free_count; }

int32_t string_temporaries_height() { return string_temporaries_top; }

void release_statement_temporaries(int32_t mark) {
    if (mark < 0) mark = 0;
    while (string_temporaries_top > mark) {
        byte_string* s = temporaries[--string_temporaries_top];
        if (s == nullptr) continue;
        s->temporary = false;
        s->list_slot = -1;
        record_give_back(s);
    }
}
