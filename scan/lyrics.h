// --lyrics: a file's sung words as plain lines of text.
#pragma once

#include "held_events.h"
#include "output.h"
#include "text_decoder.h"

namespace scan {

// Writes the lyrics held in `events`. A karaoke file (a text event that
// begins "@K") is sung in its text events that do not begin with '@', from
// the tracks holding an "@L" or "@T" text, or from every track when none
// does; any other file in the lyric events of the first track that has any.
// A syllable beginning with '/' starts a line, one beginning with '\' a
// paragraph; a carriage return ends the line, a line feed the paragraph.
void writeLyrics(const HeldEvents &events, TextDecoder &decoder, Output &out);

}  // namespace scan
