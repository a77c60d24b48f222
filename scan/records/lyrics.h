// --lyrics and --lrc: a file's sung words as plain lines of text, or as LRC
// lines with their times.
#pragma once

#include "events/held_events.h"
#include "records/output.h"
#include "time/tempo_map.h"
#include "decode/text_decoder.h"

#include <functional>

namespace scan {

struct LyricsStyle {
    // --lyrics, --lrc and --lrc=words: no times, each line's, each syllable's.
    enum class Times { None, Lines, Syllables };
    Times times = Times::None;
    // The file's tempo map, for the times.
    const TempoMap *tempo = nullptr;
    // Called once before the file's first line, when set; so not at all for
    // a file without lyrics.
    std::function<void()> heading;
};

// Writes the lyrics held in `events`. A karaoke file (a text event that
// begins "@K") is sung in its text events that do not begin with '@', from
// the tracks holding an "@L" or "@T" text, or from every track when none
// does; any other file in the lyric events of the first track that has any.
// A syllable beginning with '/' starts a line, one beginning with '\' a
// paragraph. CR LF, in one syllable or across two, ends a line. Where the
// syllables hold both a lone CR and a lone LF, a CR ends the line and an LF
// the paragraph; else each line end ends a line, and a second one in a row
// the paragraph.
//
// With times, the lines are LRC: "[ti:TITLE]" first (the karaoke "@T" text,
// else the first track's name), then each line as "[mm:ss.xx]TEXT", at the
// time of its first syllable; with each syllable's time, "<mm:ss.xx>" goes
// before each syllable's first character other than a space. A file that
// defines no time gets its lines without times.
void writeLyrics(const HeldEvents &events, TextDecoder &decoder, const LyricsStyle &style, Output &out);

}  // namespace scan
