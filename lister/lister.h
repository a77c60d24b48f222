// The text lister's byte source and text printer, the two reader hooks that
// the miditext command installs.
#pragma once

#include <cstdio>

// Makes `stream` (the named file or standard input, opened for raw bytes) the
// input of lister_nextByte, with no bytes read from it yet.
void lister_setInput(std::FILE *stream);

// The next byte of the input, 0 to 255, or -1 at the end or on a failed read
// (and again on every later call at the end).
int lister_nextByte();

// Writes one text as one line on standard output: bytes 0x20 to 0x7E as they
// are, every other byte as '?', then a newline. `type` is not used. The lines
// reach stdout at once when it is a terminal, else in blocks, and at the
// latest when the process exits.
void lister_printText(int type, int length, const unsigned char *data);

// Passes the lines not yet written to stdout (the process exit does this
// too).
void lister_flushText();
