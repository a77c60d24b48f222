// The text printer in this process, its output captured in a scratch file:
// the short path that writes a whole word (or a short text and its newline)
// into the block of gathered lines, at every room from 1 to 20 bytes before
// the block's end, for every length that takes it. A room test that is off
// overflows the block, which AddressSanitizer reports.
#include "lister.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The printer's block: lines are gathered until the next one would not fit.
constexpr std::size_t kGathered = std::size_t{1} << 16;

// The texts to print, and what the gathered block holds after each, as the
// printer fills it: a line that does not fit passes the block on first.
struct Listing {
    std::vector<std::string> texts;
    std::size_t used = 0;

    void add(std::size_t length) {
        const std::size_t line = length + 1;
        if (line > kGathered - used) used = 0;
        used += line;
        std::string text(length, '\0');
        // Printable and non-printable bytes at every place.
        for (std::size_t i = 0; i < length; ++i)
            text[i] = "\x1f\x20\x41\x7e\x7f\x80\xff"[(texts.size() + i) % 7];
        texts.push_back(text);
    }

    // Adds lines of 2 to 16 bytes until the block holds `target` bytes.
    void fillTo(std::size_t target) {
        while (used != target) {
            const std::size_t gap = target - used;
            if (used > target || gap == 1 || gap >= 18) {
                add(15);
            } else if (gap == 17) {
                add(7);
            } else {
                add(gap - 1);
            }
        }
    }
};

std::string shown(const std::string &text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out += byte >= 0x20 && byte <= 0x7E ? c : '?';
    }
    return out + "\n";
}

// Prints every text with standard output on a scratch file and returns what
// reached it. Each text lies in a buffer with room behind it, as the reader's
// buffer has for a short one.
std::string printCaptured(const std::vector<std::string> &texts) {
    std::FILE *scratch = std::tmpfile();
    EXPECT_NE(nullptr, scratch);
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(fileno(scratch), STDOUT_FILENO);
    std::vector<unsigned char> data;
    for (const std::string &text : texts) {
        data.assign(text.begin(), text.end());
        data.resize(text.size() + 16);
        lister_printText(1, static_cast<int>(text.size()), data.data());
    }
    lister_flushText();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string out;
    std::rewind(scratch);
    char block[1 << 16];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, scratch)) > 0;) out.append(block, got);
    std::fclose(scratch);
    return out;
}

TEST(TextPrinterTest, ShortTextsAtEveryRoomBeforeTheBlocksEnd) {
    Listing listing;
    for (std::size_t length = 1; length <= 15; ++length) {
        for (std::size_t room = 1; room <= 20; ++room) {
            listing.fillTo(kGathered - room);
            listing.add(length);
        }
    }
    std::string expected;
    for (const std::string &text : listing.texts) expected += shown(text);
    const std::string out = printCaptured(listing.texts);
    EXPECT_EQ(expected.size(), out.size());
    EXPECT_TRUE(expected == out);
}

}  // namespace
