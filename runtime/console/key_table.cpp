// The key table of the standard 101-key layout, one row per key, with the
// character and scan codes of the IBM PC keyboard BIOS. The case of letters
// and the shifted symbols come from the window already (the operating
// system applies Shift and Caps Lock), so a character's Shift column is the
// character itself; Ctrl and Alt give the BIOS codes of the key that
// produces it. Alt+Tab, Alt+Enter and Alt+Escape queue nothing: the system
// keeps them (Alt+Enter switches the full-screen mode).
#include "runtime/console/key_table.h"

namespace {

constexpr int32_t ext(int32_t scan) { return scan * 256; } // an extended key
constexpr int32_t nothing = 0;

} // namespace

const key_table_row key_table[] = {
    // row, scan, {none, Shift, Ctrl, Alt}
    // Letters: Ctrl gives 1-26, Alt the extended scan code.
    {'a', 30, {'a', 'a', 1, ext(30)}},
    {'b', 48, {'b', 'b', 2, ext(48)}},
    {'c', 46, {'c', 'c', 3, ext(46)}},
    {'d', 32, {'d', 'd', 4, ext(32)}},
    {'e', 18, {'e', 'e', 5, ext(18)}},
    {'f', 33, {'f', 'f', 6, ext(33)}},
    {'g', 34, {'g', 'g', 7, ext(34)}},
    {'h', 35, {'h', 'h', 8, ext(35)}},
    {'i', 23, {'i', 'i', 9, ext(23)}},
    {'j', 36, {'j', 'j', 10, ext(36)}},
    {'k', 37, {'k', 'k', 11, ext(37)}},
    {'l', 38, {'l', 'l', 12, ext(38)}},
    {'m', 50, {'m', 'm', 13, ext(50)}},
    {'n', 49, {'n', 'n', 14, ext(49)}},
    {'o', 24, {'o', 'o', 15, ext(24)}},
    {'p', 25, {'p', 'p', 16, ext(25)}},
    {'q', 16, {'q', 'q', 17, ext(16)}},
    {'r', 19, {'r', 'r', 18, ext(19)}},
    {'s', 31, {'s', 's', 19, ext(31)}},
    {'t', 20, {'t', 't', 20, ext(20)}},
    {'u', 22, {'u', 'u', 21, ext(22)}},
    {'v', 47, {'v', 'v', 22, ext(47)}},
    {'w', 17, {'w', 'w', 23, ext(17)}},
    {'x', 45, {'x', 'x', 24, ext(45)}},
    {'y', 21, {'y', 'y', 25, ext(21)}},
    {'z', 44, {'z', 'z', 26, ext(44)}},
    {'A', 30, {'A', 'A', 1, ext(30)}},
    {'B', 48, {'B', 'B', 2, ext(48)}},
    {'C', 46, {'C', 'C', 3, ext(46)}},
    {'D', 32, {'D', 'D', 4, ext(32)}},
    {'E', 18, {'E', 'E', 5, ext(18)}},
    {'F', 33, {'F', 'F', 6, ext(33)}},
    {'G', 34, {'G', 'G', 7, ext(34)}},
    {'H', 35, {'H', 'H', 8, ext(35)}},
    {'I', 23, {'I', 'I', 9, ext(23)}},
    {'J', 36, {'J', 'J', 10, ext(36)}},
    {'K', 37, {'K', 'K', 11, ext(37)}},
    {'L', 38, {'L', 'L', 12, ext(38)}},
    {'M', 50, {'M', 'M', 13, ext(50)}},
    {'N', 49, {'N', 'N', 14, ext(49)}},
    {'O', 24, {'O', 'O', 15, ext(24)}},
    {'P', 25, {'P', 'P', 16, ext(25)}},
    {'Q', 16, {'Q', 'Q', 17, ext(16)}},
    {'R', 19, {'R', 'R', 18, ext(19)}},
    {'S', 31, {'S', 'S', 19, ext(31)}},
    {'T', 20, {'T', 'T', 20, ext(20)}},
    {'U', 22, {'U', 'U', 21, ext(22)}},
    {'V', 47, {'V', 'V', 22, ext(47)}},
    {'W', 17, {'W', 'W', 23, ext(17)}},
    {'X', 45, {'X', 'X', 24, ext(45)}},
    {'Y', 21, {'Y', 'Y', 25, ext(21)}},
    {'Z', 44, {'Z', 'Z', 26, ext(44)}},
    // Digits and the symbols on the same keys.
    {'1', 2, {'1', '1', nothing, ext(120)}},
    {'!', 2, {'!', '!', nothing, ext(120)}},
    {'2', 3, {'2', '2', ext(3), ext(121)}},
    {'@', 3, {'@', '@', ext(3), ext(121)}},
    {'3', 4, {'3', '3', nothing, ext(122)}},
    {'#', 4, {'#', '#', nothing, ext(122)}},
    {'4', 5, {'4', '4', nothing, ext(123)}},
    {'$', 5, {'$', '$', nothing, ext(123)}},
    {'5', 6, {'5', '5', nothing, ext(124)}},
    {'%', 6, {'%', '%', nothing, ext(124)}},
    {'6', 7, {'6', '6', 30, ext(125)}},
    {'^', 7, {'^', '^', 30, ext(125)}},
    {'7', 8, {'7', '7', nothing, ext(126)}},
    {'&', 8, {'&', '&', nothing, ext(126)}},
    {'8', 9, {'8', '8', nothing, ext(127)}},
    {'*', 9, {'*', '*', nothing, ext(127)}},
    {'9', 10, {'9', '9', nothing, ext(128)}},
    {'(', 10, {'(', '(', nothing, ext(128)}},
    {'0', 11, {'0', '0', nothing, ext(129)}},
    {')', 11, {')', ')', nothing, ext(129)}},
    // Punctuation.
    {'-', 12, {'-', '-', 31, ext(130)}},
    {'_', 12, {'_', '_', 31, ext(130)}},
    {'=', 13, {'=', '=', nothing, ext(131)}},
    {'+', 13, {'+', '+', nothing, ext(131)}},
    {'[', 26, {'[', '[', 27, ext(26)}},
    {'{', 26, {'{', '{', 27, ext(26)}},
    {']', 27, {']', ']', 29, ext(27)}},
    {'}', 27, {'}', '}', 29, ext(27)}},
    {';', 39, {';', ';', nothing, ext(39)}},
    {':', 39, {':', ':', nothing, ext(39)}},
    {'\'', 40, {'\'', '\'', nothing, ext(40)}},
    {'"', 40, {'"', '"', nothing, ext(40)}},
    {'`', 41, {'`', '`', nothing, ext(41)}},
    {'~', 41, {'~', '~', nothing, ext(41)}},
    {'\\', 43, {'\\', '\\', 28, ext(43)}},
    {'|', 43, {'|', '|', 28, ext(43)}},
    {',', 51, {',', ',', nothing, ext(51)}},
    {'<', 51, {'<', '<', nothing, ext(51)}},
    {'.', 52, {'.', '.', nothing, ext(52)}},
    {'>', 52, {'>', '>', nothing, ext(52)}},
    {'/', 53, {'/', '/', nothing, ext(53)}},
    {'?', 53, {'?', '?', nothing, ext(53)}},
    {' ', 57, {' ', ' ', ' ', ' '}},
    // Editing keys that deliver a character.
    {8, 14, {8, 8, 127, ext(14)}},             // Backspace
    {9, 15, {9, ext(15), ext(148), nothing}},  // Tab
    {13, 28, {13, 13, 10, nothing}},           // Enter
    {27, 1, {27, 27, 27, nothing}},            // Escape
    // Extended keys: row scan code + 256.
    {256 + 59, 59, {ext(59), ext(84), ext(94), ext(104)}},     // F1
    {256 + 60, 60, {ext(60), ext(85), ext(95), ext(105)}},     // F2
    {256 + 61, 61, {ext(61), ext(86), ext(96), ext(106)}},     // F3
    {256 + 62, 62, {ext(62), ext(87), ext(97), ext(107)}},     // F4
    {256 + 63, 63, {ext(63), ext(88), ext(98), ext(108)}},     // F5
    {256 + 64, 64, {ext(64), ext(89), ext(99), ext(109)}},     // F6
    {256 + 65, 65, {ext(65), ext(90), ext(100), ext(110)}},    // F7
    {256 + 66, 66, {ext(66), ext(91), ext(101), ext(111)}},    // F8
    {256 + 67, 67, {ext(67), ext(92), ext(102), ext(112)}},    // F9
    {256 + 68, 68, {ext(68), ext(93), ext(103), ext(113)}},    // F10
    {256 + 133, 133, {ext(133), ext(135), ext(137), ext(139)}}, // F11
    {256 + 134, 134, {ext(134), ext(136), ext(138), ext(140)}}, // F12
    {256 + 71, 71, {ext(71), ext(71), ext(119), ext(151)}},    // Home
    {256 + 72, 72, {ext(72), ext(72), ext(141), ext(152)}},    // Up
    {256 + 73, 73, {ext(73), ext(73), ext(132), ext(153)}},    // Page Up
    {256 + 75, 75, {ext(75), ext(75), ext(115), ext(155)}},    // Left
    {256 + 77, 77, {ext(77), ext(77), ext(116), ext(157)}},    // Right
    {256 + 79, 79, {ext(79), ext(79), ext(117), ext(159)}},    // End
    {256 + 80, 80, {ext(80), ext(80), ext(145), ext(160)}},    // Down
    {256 + 81, 81, {ext(81), ext(81), ext(118), ext(161)}},    // Page Down
    {256 + 82, 82, {ext(82), ext(82), ext(146), ext(162)}},    // Insert
    {256 + 83, 83, {ext(83), ext(83), ext(147), ext(163)}},    // Delete
};

const int32_t key_table_size = static_cast<int32_t>(sizeof key_table / sizeof key_table[0]);

const key_table_row* key_table_find(int32_t row) {
    for (const key_table_row& r : key_table)
        if (r.row == row) return &r;
    return nullptr;
}

int32_t key_table_lookup(int32_t code, key_column column) {
    int32_t row = -1;
    if (code >= 1 && code <= 255) {
        row = code;
    } else if (code >= 256 && code <= 255 * 256 && code % 256 == 0) {
        row = key_table_extended_row + code / 256;
    } else {
        return -1; // modifier, lock and window-message codes have no row
    }
    const key_table_row* r = key_table_find(row);
    if (r == nullptr) {
        // Other control codes and the bytes 128-255 go in unchanged.
        return row < key_table_extended_row ? row : -1;
    }
    const int32_t entry = r->entry[column];
    if (entry == nothing) return -1;
    if (entry < 256) return entry | r->scan << 8;
    return (entry / 256) << 8; // character 0, scan code entry / 256
}
