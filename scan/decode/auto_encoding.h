// `-e auto`: the character set of one file's texts, chosen from the texts
// themselves (README.md here tells how). UTF-8 when every text is valid
// UTF-8; UTF-16 when every text above ASCII starts with its byte-order mark;
// ISO-2022-JP when the texts shift into JIS X 0208 and read in it; else the
// set in which the file's texts, weighed together, are likeliest writing of
// a language that the set serves (language_score.h), among the sets that
// MIDI files are written in, with the detector's guess and the user's
// preferred sets weighed in. The texts are held (by the scanner) only up to
// the sample size: a file with more is settled on its first texts.
#pragma once

#include "decode/charset_detector.h"
#include "events/held_events.h"
#include "decode/text_decoder.h"
#include "events/text_event.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace scan {

class AutoEncoding {
public:
    // `preferred`: the sets the user names as likeliest, first first.
    explicit AutoEncoding(std::vector<std::string> preferred = {});
    ~AutoEncoding();
    AutoEncoding(const AutoEncoding &) = delete;
    AutoEncoding &operator=(const AutoEncoding &) = delete;

    // The most text bytes of a file that are held before the set is settled.
    static constexpr std::size_t kSampleSize = std::size_t{1} << 18;

    // A new file: nothing is known of its texts.
    void startFile();
    bool settled() const { return chosen_ != nullptr; }
    // Notes `event`, a text that is to be held; false when holding it would
    // take the held texts past the sample size: then settle(), with the
    // event among the texts, and write it and the rest as they are read.
    bool admit(const TextEvent &event);
    // Chooses the set from the held texts and `also` (a text not held, or
    // null). Settled already, it keeps the set it chose.
    TextDecoder &settle(const HeldEvents &held, const TextEvent *also = nullptr);
    // The set chosen: settle() comes first.
    TextDecoder &chosen() { return *chosen_; }
    // For a text past the sample, once settled: the set chosen when it reads
    // the text (no byte sequence invalid in it), else the set that reads this
    // text best.
    TextDecoder &readerOf(const TextEvent &event) {
        // Inline, the common case: a bytewise set that reads every byte.
        if (invalidFor_ == chosen_ && chosenBytewise_) {
            unsigned char invalid = 0;
            for (std::size_t i = 0; i < event.length; ++i) invalid |= invalid_[event.data[i]];
            if (invalid == 0) return *chosen_;
        }
        return readerOfOther(event);
    }

private:
    struct Candidate;
    struct Resolved;
    void note(const TextEvent &event);
    TextDecoder *decoderFor(const std::string &name);
    // `toRead`: only a set that reads every byte of that text is chosen;
    // where none does, the set chosen before stays.
    TextDecoder &choose(const std::string &sample, const std::string &ascii, const TextEvent *toRead = nullptr);
    TextDecoder &readerOfOther(const TextEvent &event);
    // Whether `decoder` reads every byte of the text.
    bool reads(TextDecoder &decoder, const TextEvent &event);

    std::vector<std::string> preferred_;
    CharsetDetector detector_;
    // The decoder of each set tried so far, opened once per run.
    std::vector<std::pair<std::string, std::unique_ptr<TextDecoder>>> decoders_;
    std::vector<std::unique_ptr<Resolved>> resolved_;  // each set's languages, once per run
    TextDecoder *chosen_ = nullptr;
    std::string scratch_;  // readerOf()'s decoding, kept for its room
    // Of the set `invalidFor_`: whether it is bytewise, the bytes it cannot
    // read (1) there, and whether it is UTF-8.
    std::array<unsigned char, 256> invalid_{};
    bool chosenBytewise_ = false;
    bool chosenUtf8_ = false;
    const TextDecoder *invalidFor_ = nullptr;
    std::size_t heldBytes_ = 0;
    bool allUtf8_ = true;
    bool allUtf16_ = true;   // every text above ASCII starts with UTF-16's mark
    bool anyAbove7F_ = false;
    bool anyShift_ = false;  // an ISO-2022-JP shift into JIS X 0208
};

}  // namespace scan
