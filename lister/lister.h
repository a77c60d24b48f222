// The text lister's byte source and text printer, the two reader hooks that
// the miditext command installs.
#pragma once

#include <cstddef>
#include <cstdio>

// Makes `stream` (the named file or standard input, opened for raw bytes) the
// input of lister_nextBlock, with no bytes read from it yet.
void lister_setInput(std::FILE *stream);

// The reader's block source (Mf_getBlock): points `bytes` at the next block
// of the input and returns its length, or returns 0 at the end or on a
// failed read (and again on every later call at the end). The block is
// valid until the next call.
std::size_t lister_nextBlock(const unsigned char **bytes);

// The errno of the read that ended the input, or 0 when it ended at the end
// of the stream (or has not ended).
int lister_readError();

// Writes one text as one line on standard output: bytes 0x20 to 0x7E as they
// are, every other byte as '?', then a newline. `type` is not used. `data`
// holds `length` bytes and, as the reader promises its hooks, when `length`
// is 1 to MF_SHORT_DATA_READABLE - 1, MF_SHORT_DATA_READABLE readable bytes. The lines
// reach stdout at once when it is a terminal, else in blocks, and at the
// latest when the process exits.
void lister_printText(int type, int length, const unsigned char *data);

// Passes the lines not yet written to stdout (the process exit does this
// too).
void lister_flushText();
