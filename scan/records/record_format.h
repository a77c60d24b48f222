// The two record formats: tab-separated lines and JSON Lines.
#pragma once

#include "field_escape.h"
#include "records/number_format.h"
#include "records/output.h"
#include "time/event_time.h"
#include "decode/text_decoder.h"
#include "events/text_event.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scan {

// The most room that a record takes beyond its prefix (label and track),
// its text, its set's name and its hex digits: a record is written whole in
// the output's buffer when that and their most fit there, else in slices.
extern const std::size_t kRecordFieldsMost;

class RecordWriter {
public:
    RecordWriter(Output &out, bool json, bool hex) : out_(out), json_(json), hex_(hex) {}

    // A record too large for the output's buffer is escaped into it this
    // many text bytes at a time.
    static constexpr std::size_t kTextSlice = 1 << 12;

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
    // As write(), for a set of one byte per character (decoder.bytewise())
    // that reads every byte of the text: false, with nothing written, where
    // a byte of it decodes to U+FFFD. The bytes are tested as they are
    // decoded, at no cost of a pass of their own.
    bool writeIfRead(const TextEvent &event, const EventTime &time, TextDecoder &decoder);

private:
    // A set of one byte per character: each byte's decoded and escaped form,
    // so that a text is decoded and escaped in one pass over its bytes.
    struct ByteEscapes {
        // A byte's escaped form, padded with zeros, and in the last of the
        // eight (a byte is one character, escaped to six at most) a 1 where
        // the byte decodes to U+FFFD: the copy of a byte's form loads its
        // mark too, so that a text's test costs an `or` per byte, no load.
        static constexpr std::size_t kUnreadAt = 7;
        char text[256][8];
        unsigned char length[256];
        // The escaped form of the bytes [from, to) at `at`; returns the end.
        // Each byte is read once: the store of its form might overwrite it,
        // for all that the compiler knows.
        char *write(char *at, const unsigned char *from, const unsigned char *to) const {
            for (; from != to; ++from) {
                const unsigned char byte = *from;
                std::memcpy(at, text[byte], sizeof text[byte]);
                at += length[byte];
            }
            return at;
        }
        // The same, or null where a byte is one the set cannot read.
        char *writeRead(char *at, const unsigned char *from, const unsigned char *to) const {
            std::uint64_t any = 0;
            for (; from != to; ++from) {
                const unsigned char byte = *from;
                std::uint64_t form;
                std::memcpy(&form, text[byte], sizeof form);
                std::memcpy(at, &form, sizeof form);
                at += length[byte];
                any |= form;
            }
            unsigned char marks[sizeof any];
            std::memcpy(marks, &any, sizeof any);
            return marks[kUnreadAt] == 0 ? at : nullptr;
        }
        bool reads(const unsigned char *from, const unsigned char *to) const {
            unsigned char any = 0;
            for (; from != to; ++from) any |= static_cast<unsigned char>(text[*from][kUnreadAt]);
            return any == 0;
        }
    };
    // Inline, the common case: the decoder of the record before.
    const ByteEscapes &escapesFor(const TextDecoder &decoder) {
        return &decoder == lastDecoder_ ? *lastEscapes_ : escapesOfAnother(decoder);
    }
    const ByteEscapes &escapesOfAnother(const TextDecoder &decoder);
    // The name that JSON gives the set of the text.
    std::string_view encodingOf(const TextEvent &event, const TextDecoder &decoder) const;
    class EscapingSink;
    // The fields after the prefix, up to the text.
    char *jsonFields(char *at, const TextEvent &event, const EventTime &time);
    char *tsvFields(char *at, const TextEvent &event, const EventTime &time);
    // A record whose text writeText(at) writes whole, in the output's buffer;
    // false, with nothing written, when the buffer cannot hold it. Where
    // writeText returns null, the record is given up, with nothing written.
    // `Tsv`: a TSV record without hex digits, known when compiled (the
    // commonest, whose tests of the format then fall away).
    template <bool Tsv, typename WriteText>
    bool writeWhole(const TextEvent &event, const EventTime &time, std::size_t textMost,
                    std::string_view encoding, WriteText writeText);
    template <typename WriteText>
    bool writeWhole(const TextEvent &event, const EventTime &time, std::size_t textMost,
                    std::string_view encoding, WriteText writeText) {
        return !json_ && !hex_ ? writeWhole<true>(event, time, textMost, encoding, writeText)
                               : writeWhole<false>(event, time, textMost, encoding, writeText);
    }
    // A record too large for the buffer, its text escaped a slice at a time.
    void writeSliced(const TextEvent &event, const EventTime &time, std::string_view text,
                     std::string_view encoding);
    void writeSliced(const TextEvent &event, const EventTime &time, TextDecoder &decoder,
                     std::string_view encoding);
    void writeSliced(const TextEvent &event, const EventTime &time, const ByteEscapes &escapes,
                     std::string_view encoding);
    void startSliced(const TextEvent &event, const EventTime &time);
    void endSliced(const TextEvent &event, std::string_view encoding);
    // A text of any length escaped into the output a slice at a time.
    void writeEscapedSlices(std::string_view text);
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
    DigitGuess tickDigits_;      // the last record's, tried first
    DigitGuess secondsDigits_;   // of the whole seconds
    // Per decoder of the run (they live as long as the run): its escapes.
    std::vector<std::pair<const TextDecoder *, std::unique_ptr<ByteEscapes>>> escapes_;
    // The last one used, for a look-up without the vector's loads.
    const TextDecoder *lastDecoder_ = nullptr;
    const ByteEscapes *lastEscapes_ = nullptr;
};

}  // namespace scan
