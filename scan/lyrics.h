// --lyrics: a file's sung words as plain lines of text.
#pragma once

#include "held_events.h"
#include "output.h"
#include "text_decoder.h"

#include <functional>

namespace scan {

// Writes the lyrics held in `events`. A karaoke file (a text event that
// begins "@K") is sung in its text events that do not begin with '@', from
// the tracks holding an "@L" or "@T" text, or from every track when none
// does; any other file in the lyric events of the first track that has any.
// A syllable beginning with '/' starts a line, one beginning with '\' a
// paragraph. CR LF, in one syllable or across two, ends a line. Where the
// syllables hold both a lone CR and a lone LF, a CR ends the line and an LF
// the paragraph; else each line end ends a line, and a second one in a row
// the paragraph. `heading`, when set, is called once before the first line,
// so not at all for a file without lyrics.
void writeLyrics(const HeldEvents &events, TextDecoder &decoder, Output &out,
                 const std::function<void()> &heading);

}  // namespace scan
