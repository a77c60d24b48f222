// The two record formats: tab-separated lines and JSON Lines.
#pragma once

#include "field_escape.h"
#include "number_format.h"
#include "output.h"
#include "event_time.h"
#include "text_decoder.h"
#include "text_event.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scan {


class RecordWriter {
public:
    RecordWriter(Output &out, bool json, bool hex) : out_(out), json_(json), hex_(hex) {}

    // The TSV column names line.
    void writeHeader();
    // A new input; `label` as the user named it (bytes as given).
    void startFile(std::string_view label);
    // One event, its text already decoded to UTF-8; JSON names `encoding`
    // as the set it was decoded from.
    void write(const TextEvent &event, const EventTime &time, std::string_view text,
               std::string_view encoding);
    // One event, its text decoded by `decoder` (`scratch` holds the text
    // decoded where the decoder needs room). JSON names the decoder's set,
    // or ASCII for a text with no byte above 0x7F.
    void write(const TextEvent &event, const EventTime &time, TextDecoder &decoder,
               std::string &scratch);

private:
    // A set of one byte per character: each byte's decoded and escaped form,
    // so that a text is decoded and escaped in one pass over its bytes.
    struct ByteEscapes {
        char text[256][8];
        unsigned char length[256];
    };
    const ByteEscapes &escapesFor(const TextDecoder &decoder);
    template <typename WriteText>
    void writeRecord(const TextEvent &event, const EventTime &time, std::size_t textMost,
                     std::string_view encoding, WriteText writeText);
    void startTrack(std::uint32_t track);

    Output &out_;
    bool json_;
    bool hex_;
    // No track's prefix is made yet: above every track number.
    static constexpr std::uint64_t kNoTrack = std::uint64_t{1} << 32;

    std::string label_;  // escaped once per file, with the separator after it
    // label_, the track and the separator after it, made when the track changes.
    std::string prefix_;
    std::uint64_t prefixTrack_ = kNoTrack;
    char prefixBlock_[64] = {};  // a short prefix_, for a copy of fixed size
    std::vector<char> big_;      // a record too large for the output's buffer
    DigitGuess tickDigits_;      // the last record's, tried first
    DigitGuess secondsDigits_;   // of the whole seconds
    // Per decoder of the run (they live as long as the run): its escapes.
    std::vector<std::pair<const TextDecoder *, std::unique_ptr<ByteEscapes>>> escapes_;
    // The last one used, for a look-up without the vector's loads.
    const TextDecoder *lastDecoder_ = nullptr;
    const ByteEscapes *lastEscapes_ = nullptr;
};

}  // namespace scan
