// The text printer: one line per text event, safe to show on a terminal.
#include "lister.h"
#include "midi_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdlib>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr bool isPrintable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

constexpr char shown(unsigned char c) { return isPrintable(c) ? static_cast<char>(c) : '?'; }

// The bytes of `word` (unsigned, of any width) translated all at once:
// printable ones kept, every other one '?'. Each byte's test is done in its
// own lane, with no carry into the next, so that no byte takes a branch.
template <class Word>
constexpr Word translateWord(Word word) {
    constexpr Word kOnes = static_cast<Word>(~Word{0}) / 0xFF;  // 0x01 in every byte
    constexpr Word kHigh = kOnes * 0x80;
    const Word low = word & ~kHigh;                                // each byte's low seven bits
    const Word fromSpace = (low + kOnes * (0x80 - 0x20)) & kHigh;  // low >= 0x20
    const Word isDelete = (low + kOnes) & kHigh;                   // low == 0x7F
    const Word printable = fromSpace & ~isDelete & ~word;          // and the top bit clear
    const Word keep = (printable >> 7) * 0xFF;
    return static_cast<Word>((word & keep) | (kOnes * '?' & ~keep));
}

static_assert(translateWord<uint32_t>(0x7E201F41u) == 0x7E203F41u);
static_assert(translateWord<uint32_t>(0x7F80FF3Fu) == 0x3F3F3F3Fu);

template <class Word>
void translateAt(char *out, const unsigned char *data) {
    Word word;
    std::memcpy(&word, data, sizeof word);
    word = translateWord(word);
    std::memcpy(out, &word, sizeof word);
}

// Copies `count` bytes, each non-printable one as '?', by length class, so
// that a short text, the common one, takes no branch per byte. From 16 bytes
// on, a plain loop, which the compiler turns into vector code; 8 to 15 bytes
// as two overlapping words, whose shared bytes are translated twice, to the
// same; 4 to 7 as two overlapping halves of one word, and 1 to 3 as the
// first, middle and last byte of one (for fewer than 3 bytes, some twice).
void translate(char *out, const unsigned char *data, std::size_t count) {
    if (count >= 16) {
        for (std::size_t i = 0; i < count; ++i) out[i] = shown(data[i]);
    } else if (count >= 8) {
        translateAt<uint64_t>(out, data);
        translateAt<uint64_t>(out + count - 8, data + count - 8);
    } else if (count >= 4) {
        uint32_t head;
        uint32_t tail;
        std::memcpy(&head, data, sizeof head);
        std::memcpy(&tail, data + count - 4, sizeof tail);
        const uint64_t both = translateWord(uint64_t{head} | uint64_t{tail} << 32);
        head = static_cast<uint32_t>(both);
        tail = static_cast<uint32_t>(both >> 32);
        std::memcpy(out, &head, sizeof head);
        std::memcpy(out + count - 4, &tail, sizeof tail);
    } else if (count > 0) {
        const std::size_t middle = count / 2;
        const uint32_t three = translateWord(uint32_t{data[0]} | uint32_t{data[middle]} << 8 |
                                             uint32_t{data[count - 1]} << 16);
        out[0] = static_cast<char>(three);
        out[middle] = static_cast<char>(three >> 8);
        out[count - 1] = static_cast<char>(three >> 16);
    }
}

// Lines are gathered here and passed to stdout a block at a time, so that a
// short line costs one bounds test rather than a call into stdio. The pages
// past the last line are never touched. The fuzz build gathers in a small
// block, so that its short inputs reach the block's end.
#if defined(LISTER_TEXT_BLOCK)
constexpr std::size_t kBlock = LISTER_TEXT_BLOCK;
#else
constexpr std::size_t kBlock = 1 << 16;
#endif
char pending[kBlock];
std::size_t used = 0;
// Set up on the first text: whether each line goes out at once.
bool ready = false;
bool toTerminal = false;
// Set up, and not for a terminal: a short text then only joins the block,
// on a path small enough for the reader to take inline.
bool gathering = false;
// Below this length a text takes that path.
constexpr std::size_t kShort = 16;
// A text of 1 to kWordText bytes is translated as one word of
// MF_SHORT_DATA_READABLE bytes, which the reader promises are readable.
constexpr std::size_t kWordText = MF_SHORT_DATA_READABLE - 1;
static_assert(sizeof(uint64_t) == MF_SHORT_DATA_READABLE, "a short text is one 64-bit word");
// The most bytes that the short path writes into the block: a text of 1 to
// kWordText bytes as a whole word, a longer one and its newline.
constexpr std::size_t kShortRoom = std::max<std::size_t>(MF_SHORT_DATA_READABLE, kShort);
static_assert(kShortRoom < kBlock);

// One thread writes, so stdout's lock is not taken where the C library
// offers that (msvcrt.dll, which mingw-w64 links by default, exports no
// unlocked fwrite).
void writeOut(const char *bytes, std::size_t count) {
#if defined(__GLIBC__)
    fwrite_unlocked(bytes, 1, count, stdout);
#else
    std::fwrite(bytes, 1, count, stdout);
#endif
}

void passOn() {
    writeOut(pending, used);
    used = 0;
}

// A terminal shows each line as it is written, as a line-buffered stdout
// would; anything else gets the lines when the block is full or at exit,
// whichever way the process ends (the exit handlers run before stdio's own
// flush).
[[gnu::noinline]] void setUp() {
#if defined(_WIN32)
    toTerminal = _isatty(_fileno(stdout)) != 0;
#else
    toTerminal = isatty(fileno(stdout)) != 0;
#endif
    std::atexit(lister_flushText);
    ready = true;
    gathering = !toTerminal;
}

// For a text that does not fit behind the lines gathered: passes those on,
// then the text's whole blocks, and returns the rest of the text, the last
// `count % kBlock` bytes. Kept out of line, so that a short line saves no
// registers for it.
[[gnu::noinline]] const unsigned char *passOnLong(const unsigned char *data, std::size_t count) {
    if (used > 0) passOn();
    for (; count >= kBlock; count -= kBlock, data += kBlock) {
        translate(pending, data, kBlock);
        writeOut(pending, kBlock);
    }
    return data;
}

// Any text, the first included, with the block as full as it may be.
[[gnu::noinline]] void printAny(const unsigned char *data, std::size_t count) {
    if (!ready) setUp();
    if (count >= kBlock - used) {
        data = passOnLong(data, count);
        count %= kBlock;
    }
    const std::size_t start = used;
    translate(pending + start, data, count);
    // A text-mode stream turns the newline into the platform's line end.
    pending[start + count] = '\n';
    used = start + count + 1;
    if (toTerminal) passOn();
}

}  // namespace

void lister_printText(int /*type*/, int length, const unsigned char *data) {
    const std::size_t count = length > 0 ? static_cast<std::size_t>(length) : 0;
    // In a local: the stores into the block could otherwise change it.
    const std::size_t start = used;
    if (count < kShort && start <= kBlock - kShortRoom && gathering) {
        // A text of 1 to kWordText bytes, the usual lyric syllable, is one
        // word of the reader's buffer, which holds that many readable bytes
        // for it: the bytes past the text land past its line end in the
        // block, and are overwritten by the next line. No test of the length
        // class, which varies from syllable to syllable.
        if (count - 1 < kWordText) {
            translateAt<uint64_t>(pending + start, data);
        } else {
            translate(pending + start, data, count);
        }
        pending[start + count] = '\n';
        used = start + count + 1;
        return;
    }
    printAny(data, count);
}

void lister_flushText() {
    if (used > 0) passOn();
}
