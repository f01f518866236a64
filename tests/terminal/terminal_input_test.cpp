// Bytes a terminal sends, decoded into keys; and the keys handed to the
// keyboard model, read back from the key ring as the program reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../console/console_test_support.h"
#include "frontends/terminal/terminal_input.h"
#include "frontends/terminal/terminal_press.h"
#include "runtime/console/keyboard.h"
#include "runtime/errors/run_state.h"

namespace {

// Builds the key expected for a plain byte: the code is the byte value itself and the character
// flag is set, so character('a') equals what decoding the single byte "a" gives; the modifiers
// default to none.
terminal_key character(int32_t byte, bool ctrl = false, bool alt = false, bool shift = false) {
    return terminal_key{.code = byte, .character = true, .shift = shift, .ctrl = ctrl, .alt = alt};
}

// Builds a key whose code is a key code, such as key_code_up or 59 * 256 for the F1 case below,
// with the character flag cleared; a character and a key with the same code do not compare equal.
terminal_key key(int32_t code, bool ctrl = false, bool alt = false, bool shift = false) {
    return terminal_key{.code = code, .character = false, .shift = shift, .ctrl = ctrl, .alt = alt};
}

// Decodes on a fresh terminal_input and then flushes, so bytes still held at the end become keys
// instead of waiting; this is how a lone escape and "\x1b[" can appear in the table at all.
std::vector<terminal_key> decode(const std::string& bytes) {
    terminal_input input;
    std::vector<terminal_key> keys;
    terminal_input_decode(input, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()),
                          keys);
    terminal_input_flush(input, keys);
    return keys;
}

struct decode_case {
    const char* name;
    std::string bytes;
    std::vector<terminal_key> keys;
};

// Each case is decoded on its own, with a flush after it. For example, "\x1b[99~x" drops the
// unknown sequence but keeps the 'x'. "\x1b[1\r" shows that a control byte ends an unfinished
// sequence and is then decoded as itself.
const decode_case decode_cases[] = {
    {"letters and digits", "aZ7", {character('a'), character('Z'), character('7')}},
    {"enter, tab", "\r\t", {character(13), character(9)}},
    {"delete byte is backspace", "\x7f", {character(8)}},
    {"ctrl h is backspace", "\x08", {character(8)}},
    {"ctrl letters", std::string("\x01\x1a", 2), {character(1, true), character(26, true)}},
    {"ctrl c is ctrl break", "\x03", {key(key_code_ctrl_break, true)}},
    {"line feed is ctrl enter", "\n", {character(10, true)}},
    {"utf-8 bytes one by one", "\xc3\xa9", {character(0xC3), character(0xA9)}},
    {"lone escape", "\x1b", {character(27)}},
    {"escape then letter is alt", "\x1bx", {character('x', false, true)}},
    {"escape twice", "\x1b\x1b", {character(27), character(27)}},
    {"cursor keys", "\x1b[A\x1b[B\x1b[C\x1b[D", {key(key_code_up), key(key_code_down), key(key_code_right), key(key_code_left)}},
    {"application cursor keys", "\x1bOA\x1bOD", {key(key_code_up), key(key_code_left)}},
    {"home and end", "\x1b[H\x1b[F\x1b[1~\x1b[4~", {key(key_code_home), key(key_code_end), key(key_code_home), key(key_code_end)}},
    {"insert delete pages", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
     {key(key_code_insert), key(key_code_delete), key(key_code_page_up), key(key_code_page_down)}},
    {"f1 to f4 as ss3", "\x1bOP\x1bOS", {key(59 * 256), key(62 * 256)}},
    {"f5 to f12", "\x1b[15~\x1b[21~\x1b[23~\x1b[24~", {key(63 * 256), key(68 * 256), key(key_code_f11), key(key_code_f12)}},
    {"linux console f1", "\x1b[[A", {key(59 * 256)}},
    {"ctrl up", "\x1b[1;5A", {key(key_code_up, true)}},
    {"shift f5", "\x1b[15;2~", {key(63 * 256, false, false, true)}},
    {"alt ctrl delete", "\x1b[3;7~", {key(key_code_delete, true, true)}},
    {"shift tab", "\x1b[Z", {character(9, false, false, true)}},
    {"unknown sequence dropped", "\x1b[99~x", {character('x')}},
    {"escape bracket cut short is alt bracket", "\x1b[", {character('[', false, true)}},
    {"control byte cuts a sequence", "\x1b[1\r", {character(13)}},
};

class TerminalInputDecode : public testing::TestWithParam<decode_case> {};

TEST_P(TerminalInputDecode, GivesTheKeys) { EXPECT_EQ(decode(GetParam().bytes), GetParam().keys); }

// Test names may hold only letters, digits and underscores, so every other character becomes '_';
// "enter, tab" becomes "enter__tab". The case names must stay distinct after this, because gtest
// rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(Table, TerminalInputDecode, testing::ValuesIn(decode_cases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// ESC [ 1 ; is a valid prefix, so the first read emits nothing and leaves the input waiting, with
// no flush. The second read supplies "5C" to finish ESC[1;5C as Ctrl+Right, then 'q' comes out as
// a plain character.
TEST(TerminalInput, SequenceSplitAcrossReadsWaitsForItsEnd) {
    terminal_input input;
    std::vector<terminal_key> keys;
    const uint8_t first[] = {27, '[', '1', ';'};
    terminal_input_decode(input, first, 4, keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(terminal_input_waiting(input));
    const uint8_t second[] = {'5', 'C', 'q'};
    terminal_input_decode(input, second, 3, keys);
    EXPECT_EQ(keys, (std::vector<terminal_key>{key(key_code_right, true), character('q')}));
    EXPECT_FALSE(terminal_input_waiting(input));
}

// Without decode's flush, a lone escape stays held, because more bytes could still turn it into a
// sequence or Alt. The flush releases it as character 27 and clears the waiting state.
TEST(TerminalInput, LoneEscapeWaitsUntilFlushed) {
    terminal_input input;
    std::vector<terminal_key> keys;
    const uint8_t escape[] = {27};
    terminal_input_decode(input, escape, 1, keys);
    EXPECT_TRUE(keys.empty());
    terminal_input_flush(input, keys);
    EXPECT_EQ(keys, std::vector<terminal_key>{character(27)});
    EXPECT_FALSE(terminal_input_waiting(input));
}

// ESC [ followed by 40 digits never reaches a final byte. The decoder is expected to give up on
// its own, emitting nothing and leaving nothing waiting, even without a flush.
TEST(TerminalInput, OverlongSequenceIsDropped) {
    const std::string bytes = "\x1b[" + std::string(40, '1');
    terminal_input input;
    std::vector<terminal_key> keys;
    terminal_input_decode(input, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()),
                          keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(terminal_input_waiting(input));
}

// What the program reads (key_read) after the terminal sent the bytes.
std::string typed(const std::string& bytes) {
    // Each decoded key is pressed into the keyboard model. key_read is then drained until it
    // returns an empty string, so the result is everything queued, in order.
    for (const terminal_key& k : decode(bytes)) terminal_press_key(k);
    std::string read;
    for (;;) {
        byte_string* s = key_read();
        if (s->length == 0) break;
        // Bytes are appended by length, not as a C string, so the 0 that leads an extended key
        // stays in the result.
        read.append(reinterpret_cast<const char*>(s->bytes), static_cast<size_t>(s->length));
    }
    return read;
}

struct press_case {
    const char* name;
    std::string bytes;
    std::string read; // character codes; an extended key as 0 and its scan code
};

// Expected strings that hold a 0 are built with an explicit length, since a literal would stop at
// the 0. "\x1b" "a" is split so that 'a' is not read as a hex digit of the escape. The byte 0xE9
// is read back as that same single byte.
const press_case press_cases[] = {
    {"letters", "ab", "ab"},
    {"enter", "\r", "\r"},
    {"backspace", "\x7f", "\x08"},
    {"tab", "\t", "\t"},
    {"escape", "\x1b", "\x1b"},
    {"ctrl a", "\x01", "\x01"},
    {"ctrl z", "\x1a", "\x1a"},
    {"ctrl enter", "\n", "\n"},
    {"up", "\x1b[A", std::string("\0\x48", 2)},
    {"ctrl up", "\x1b[1;5A", std::string("\0\x8d", 2)},
    {"f1", "\x1bOP", std::string("\0\x3b", 2)},
    {"shift f5", "\x1b[15;2~", std::string("\0\x58", 2)},
    {"f12", "\x1b[24~", std::string("\0\x86", 2)},
    {"delete", "\x1b[3~", std::string("\0\x53", 2)},
    {"shift tab", "\x1b[Z", std::string("\0\x0f", 2)},
    {"alt a", "\x1b" "a", std::string("\0\x1e", 2)},
    {"byte above 127", "\xe9", "\xe9"},
};

// Combines the console_test fixture with a parameter, so each press case runs under that fixture.
class TerminalPress : public console_test, public testing::WithParamInterface<press_case> {};

// Besides what is read, the three left modifiers must not be held afterwards, so a key carrying
// Ctrl, Alt or Shift must not leave its modifier down.
TEST_P(TerminalPress, QueuesWhatTheWindowWould) {
    EXPECT_EQ(typed(GetParam().bytes), GetParam().read);
    // No modifier stays held afterwards.
    EXPECT_FALSE(key_is_held(key_code_left_ctrl));
    EXPECT_FALSE(key_is_held(key_code_left_alt));
    EXPECT_FALSE(key_is_held(key_code_left_shift));
}

INSTANTIATE_TEST_SUITE_P(Table, TerminalPress, testing::ValuesIn(press_cases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

class TerminalPressRunControl : public console_test {};

// Ctrl+C decodes to key_code_ctrl_break; pressing it sets run_state.end_requested to 1 and leaves
// the ring empty.
TEST_F(TerminalPressRunControl, CtrlCRequestsTheEndAndQueuesNothing) {
    EXPECT_EQ(typed("\x03"), "");
    EXPECT_EQ(run_state.end_requested.load(), 1);
}

TEST_F(TerminalPressRunControl, PlainKeysLeaveTheEndAlone) {
    // The expected string is built with length 4 because the Up key contributes 0 followed by
    // 0x48.
    EXPECT_EQ(typed("x\r\x1b[A"), std::string("x\r\0\x48", 4));
    EXPECT_EQ(run_state.end_requested.load(), 0);
}

} // namespace
