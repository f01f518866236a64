// The cleaning of the VRML and Inventor texts: a line against the plain
// model of its cleaning, and whole texts split into lines as a read would
// split them, whole or handed over in pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "converter/copy_cleaning.h"
#include "copy_model.h"

namespace {

TEST(CopyCleanLine, SameAsTrimAndBothScans) {
    // Lines over an alphabet rich in spaces and commas, short and long (the
    // long ones past any sixteen-byte stretch, some past the longest done
    // with shuffles), against the scans' whole results applied in the
    // statements' order; both ways of cleaning.
    std::mt19937 random(3);
    const std::string alphabet = "    ,,ab1.-";
    for (int i = 0; i < 40000; ++i) {
        std::string line(static_cast<size_t>(i % 500 == 0 ? 1000 + random() % 100 : i % 3 == 0 ? random() % 90 : random() % 20), ' ');
        for (char& c : line) c = alphabet[random() % alphabet.size()];
        const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
        const int32_t length = static_cast<int32_t>(line.size());

        int32_t first = 0, last = length;
        while (first < last && bytes[first] == ' ') ++first;
        while (last > first && bytes[last - 1] == ' ') --last;
        std::vector<uint8_t> collapsed(line.size() + 1), expected(line.size() + 1), cleaned(line.size() + 1);
        const int32_t collapsed_length = copy_model_collapse_space_runs(bytes + first, last - first, collapsed.data());
        const int32_t expected_length = copy_model_drop_spaces_before_commas(collapsed.data(), collapsed_length, expected.data());

        // The padded way reads and writes up to sixteen bytes further.
        std::string padded_line = line + std::string(16, ' ');
        std::vector<uint8_t> padded_room(line.size() + 17);
        for (int way = 0; way < 3; ++way) {
            const copy_cleaning c =
                way == 0 ? copy_clean_line(bytes, length, cleaned.data())
                : way == 1 ? copy_clean_line_portable(bytes, length, cleaned.data())
                           : copy_clean_line_padded(reinterpret_cast<const uint8_t*>(padded_line.data()), length,
                                                    padded_room.data());
            if (way == 2) std::copy(padded_room.begin(), padded_room.begin() + c.length, cleaned.begin());
            ASSERT_EQ(std::string(cleaned.begin(), cleaned.begin() + c.length),
                      std::string(expected.begin(), expected.begin() + expected_length))
                << '"' << line << '"';
            EXPECT_EQ(c.retrimmed, collapsed_length) << '"' << line << '"';
            EXPECT_EQ(c.cut, expected_length < last - first) << '"' << line << '"';
        }
    }
}

// The model of a whole text: split where a read splits lines (13 or 10, and
// 13 10 or 10 13 as one end), each line cleaned by the model, ended by 13 10.
std::string model_clean_text(const std::string& text) {
    std::string result;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = i;
        while (end < text.size() && text[end] != 13 && text[end] != 10) ++end;
        const std::string line = text.substr(i, end - i);
        const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
        int32_t first = 0, last = static_cast<int32_t>(line.size());
        while (first < last && bytes[first] == ' ') ++first;
        while (last > first && bytes[last - 1] == ' ') --last;
        std::vector<uint8_t> collapsed(line.size() + 1), cleaned(line.size() + 1);
        const int32_t n = copy_model_collapse_space_runs(bytes + first, last - first, collapsed.data());
        const int32_t m = copy_model_drop_spaces_before_commas(collapsed.data(), n, cleaned.data());
        result.append(cleaned.begin(), cleaned.begin() + m);
        result += "\r\n";
        if (end == text.size()) break;
        const bool pair = end + 1 < text.size() && text[end] + text[end + 1] == 23 && text[end] != text[end + 1];
        i = end + (pair ? 2 : 1);
    }
    return result;
}

// copy_clean_text over the text handed in pieces of at most `piece` bytes,
// as a buffer of that size would: what a piece leaves is handed again with
// the next, and the last piece is handed as the end.
std::string clean_in_pieces(const std::string& text, size_t piece) {
    std::string result, pending;
    size_t at = 0;
    do {
        const size_t n = std::min(piece, text.size() - at);
        pending += text.substr(at, n);
        at += n;
        const bool last = at == text.size();
        std::vector<uint8_t> out(2 * pending.size() + 32);
        int32_t taken = -1;
        const int32_t written = copy_clean_text(reinterpret_cast<const uint8_t*>(pending.data()),
                                                static_cast<int32_t>(pending.size()), last, out.data(), &taken);
        result.append(out.begin(), out.begin() + written);
        pending.erase(0, static_cast<size_t>(taken));
        if (last) {
            EXPECT_EQ(pending, "") << "the end of the text left unclean";
        }
    } while (at < text.size());
    return result;
}

TEST(CopyCleanText, LinesEndWhereAReadEndsThem) {
    const struct {
        const char* what;
        std::string text, cleaned;
    } cases[] = {
        {"13 10 ends", "   a   b ,\r\n 1 ,  2 , -1,\r\n", "a b,\r\n1, 2, -1,\r\n"},
        {"10, 10 13 and a lone 13", "a  b\nc\n\rd\re\r\n", "a b\r\nc\r\nd\r\ne\r\n"},
        {"two 13s are two ends", "x\r\ry\r\n", "x\r\n\r\ny\r\n"},
        {"empty and blank lines", "\r\n   \r\n", "\r\n\r\n"},
        {"a last line without its end", "one\r\n two  ", "one\r\ntwo\r\n"},
        {"byte 26 is text", "a \x1a b\r\nc\r\n", "a \x1a b\r\nc\r\n"},
        {"other control bytes", "tab\there \x01 , x\x7f\xff\r\n", "tab\there \x01, x\x7f\xff\r\n"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clean_in_pieces(c.text, 1 << 20), c.cleaned) << c.what;
        EXPECT_EQ(model_clean_text(c.text), c.cleaned) << c.what << " (the model)";
    }
}

TEST(CopyCleanText, OnlyCompleteLinesUnlessLast) {
    // A line without its end, and a 13 that may be the first of a pair,
    // wait for more text; handed as the end, they are lines.
    const struct {
        std::string text;
        int32_t taken;
        std::string cleaned;
    } cases[] = {
        {"one\r\ntwo", 5, "one\r\n"},
        {"one\r\ntwo\r", 5, "one\r\n"},
        {"one\r\ntwo\r\n", 10, "one\r\ntwo\r\n"},
        {"no end at all", 0, ""},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out(2 * c.text.size() + 32);
        int32_t taken = -1;
        const int32_t n = copy_clean_text(reinterpret_cast<const uint8_t*>(c.text.data()),
                                          static_cast<int32_t>(c.text.size()), false, out.data(), &taken);
        EXPECT_EQ(taken, c.taken) << c.text;
        EXPECT_EQ(std::string(out.begin(), out.begin() + n), c.cleaned) << c.text;
    }
}

TEST(CopyCleanText, AnyPiecesGiveTheModelsText) {
    // Random texts of short and long lines (past the longest line cleaned
    // with shuffles) and every kind of line end, handed whole and in pieces
    // of many sizes, pieces that cut lines and line-end pairs.
    std::mt19937 random(11);
    const std::string alphabet = "    ,,ab1.-";
    const char* const ends[] = {"\r\n", "\r\n", "\r\n", "\n", "\n\r", "\r"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int lines = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < lines; ++i) {
            const size_t length = random() % 20 == 0 ? 1000 + random() % 300 : random() % 60;
            for (size_t k = 0; k < length; ++k) text += alphabet[random() % alphabet.size()];
            if (i + 1 < lines || random() % 2 == 0) text += ends[random() % 6];
        }
        const std::string expected = model_clean_text(text);
        for (const size_t piece : {size_t{1}, size_t{2}, size_t{7}, size_t{16}, size_t{100}, text.size() + 1})
            ASSERT_EQ(clean_in_pieces(text, piece), expected) << "round " << round << ", pieces of " << piece;
    }
}

// A clean text (as the OBJ and X3D writers print theirs: single spaces
// inside the lines, none at their ends or before a comma, every line ended
// by 13 10) passes copy_pass_text as copy_clean_text takes and writes it:
// cut anywhere, the same bytes taken and the same bytes out, and whole, as
// the end, all of it.
TEST(CopyPassText, TakesAndWritesAsTheCleaningDoesOfACleanText) {
    std::mt19937 random(12);
    const char* const words[] = {"v", "1.5", "-0.25", "f", "12", "-1", "3e-07,", "<Scene>", "\"/>"};
    const auto filtered = [](auto filter, const std::string& text, bool last, int32_t* taken) {
        std::vector<uint8_t> out(2 * text.size() + 32);
        const int32_t n = filter(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()),
                                 last, out.data(), taken);
        return std::string(out.begin(), out.begin() + n);
    };
    for (int round = 0; round < 40; ++round) {
        std::string text;
        const int lines = static_cast<int>(random() % 12);
        for (int i = 0; i < lines; ++i) {
            const int count = static_cast<int>(random() % 6);
            for (int k = 0; k < count; ++k) text += std::string(k > 0 ? " " : "") + words[random() % 9];
            text += "\r\n";
        }
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            const std::string part = text.substr(0, cut);
            for (const bool last : {false, true}) {
                if (last && cut != text.size()) continue;
                int32_t clean_taken = -1, pass_taken = -1;
                const std::string cleaned = filtered(copy_clean_text, part, last, &clean_taken);
                ASSERT_EQ(filtered(copy_pass_text, part, last, &pass_taken), cleaned) << "round " << round << ", cut " << cut;
                ASSERT_EQ(pass_taken, clean_taken) << "round " << round << ", cut " << cut;
            }
        }
        int32_t taken = -1;
        EXPECT_EQ(filtered(copy_pass_text, text, true, &taken), text);
        EXPECT_EQ(taken, static_cast<int32_t>(text.size()));
    }
}

} // namespace
