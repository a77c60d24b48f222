/*
 * midi_reader.h - a hook-driven reader of Standard MIDI Files.
 *
 * The reader pulls the file one byte at a time through Mf_getc, walks the
 * header chunk and every track chunk that the header announces, and hands
 * each decoded item to the hook installed for it.
 *
 * Rules shared by every hook:
 *  - Each hook is a process-wide function pointer, empty (null) at process
 *    start. The caller installs the hooks it wants before mf_readFile; the
 *    reader never assigns one.
 *  - Mf_getc is required and tested once, when mf_readFile starts. Every other
 *    hook is optional and tested just before each call: an item whose hook is
 *    empty is still read in full, and dropped.
 *  - Hooks are called synchronously on the reading thread; each returns before
 *    the reader asks for the next byte. No hook result is used, except the
 *    byte that Mf_getc returns.
 *  - The time of an event is no argument: read Mf_currentTime, which holds the
 *    event's absolute time in ticks (the sum of the track's delta times so
 *    far, a 32-bit sum that wraps).
 *  - A `data` argument points into the reader's message buffer: `length`
 *    bytes in file order, no terminator, valid only during the call (the next
 *    event overwrites them, and growing the buffer moves them). Copy what you
 *    keep. When `length` is 0 the pointer may be null: read nothing through it.
 *  - Data bytes are passed as read, 0 to 255, never sign-extended or masked.
 *  - A hook, Mf_onError included, may leave the reader by throwing a C++
 *    exception (or, from C, by longjmp). The reader holds nothing across a
 *    hook call that this would leak or corrupt: the exception reaches the
 *    caller of mf_readFile, and a later mf_readFile reads its file correctly.
 *  - The reader is not re-entrant: one read at a time in a process.
 *
 * Failures are never returned. On malformed input, a missing byte source or
 * a heap that cannot grow the message buffer, the reader offers a fixed
 * message text (one per kind of failure, no line end; they are listed in the
 * reader's source, reader/failure.h) to Mf_onError and then ends the process
 * with exit status 1 (after standard output has been flushed by the normal
 * process exit), unless the error hook leaves by an exception.
 */
#ifndef MIDI_READER_H
#define MIDI_READER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Byte source and error ------------------------------------------- */

/* Required. Returns the next input byte as 0 to 255, or -1 once the input has
   ended. Called exactly once per byte the reader consumes, in input order: no
   read-ahead, nothing after the last announced track. After it returns -1 the
   read fails and it is not called again. */
extern int (*Mf_getc)(void);

/* Called at most once per read, just before the process ends with status 1
   (unless the hook leaves by an exception, see above). `message`
   carries no line end and is valid only during the call. */
extern void (*Mf_onError)(const char *message);

/* ---- Header ---------------------------------------------------------- */

/* Once per read, after the header's three fields and before any further
   header bytes are skipped. Each value is the plain 16-bit field, 0 to 65535:
   a division with its top bit set is passed as it stands. */
extern void (*Mf_onHeader)(int format, int trackCount, int division);

/* ---- Tracks ---------------------------------------------------------- */

/* After a track's tag and length are read: Mf_bytesLeft holds the length,
   Mf_currentTime is 0, no event has been read. */
extern void (*Mf_onTrackStart)(void);

/* After the track's last event, once Mf_bytesLeft is no longer above 0. Not
   called for a track whose read fails. */
extern void (*Mf_onTrackEnd)(void);

/* ---- Channel messages (channel 0 to 15, data bytes as read) ---------- */
/* Running status lasts only while the last status byte was a channel
   status: a data byte right after a meta-event, a system-exclusive message
   or an escape packet fails the read as an "unexpected byte", and one before
   a track's first status byte as "unexpected running status". */

/* Status 0x8n. */
extern void (*Mf_onNoteOff)(int channel, int key, int velocity);
/* Status 0x9n. A velocity of 0 is passed as a note on: the reader does not
   turn it into a note off. */
extern void (*Mf_onNoteOn)(int channel, int key, int velocity);
/* Status 0xAn. */
extern void (*Mf_onKeyPressure)(int channel, int key, int pressure);
/* Status 0xBn. */
extern void (*Mf_onController)(int channel, int controller, int value);
/* Status 0xCn. */
extern void (*Mf_onProgram)(int channel, int program);
/* Status 0xDn. */
extern void (*Mf_onChannelPressure)(int channel, int pressure);
/* Status 0xEn. The two 7-bit halves are passed apart, low first. */
extern void (*Mf_onPitchBend)(int channel, int low, int high);

/* ---- System exclusive and escapes ------------------------------------ */

/* A complete system-exclusive message; data[0] is 0xF0. With Mf_joinSysex
   set, a message split over continuation packets arrives here once, joined:
   0xF0, then the data of every packet in order, without the packets' own 0xF7
   status bytes. */
extern void (*Mf_onSysex)(int length, const unsigned char *data);

/* A 0xF7 packet while no continuation is pending; the data are the packet's
   bytes without the 0xF7 that begins it. */
extern void (*Mf_onEscape)(int length, const unsigned char *data);

/* ---- Meta-events ----------------------------------------------------- */
/* The fixed-layout hooks below read a fixed count of leading data bytes; a
   byte that a short event does not hold is passed as 0, and bytes beyond the
   count are ignored. */

/* Type 0x00: first data byte * 256 + second, 0 to 65535. */
extern void (*Mf_onSequenceNumber)(int number);
/* Types 0x01 to 0x0F, all fifteen (text, copyright, track name, instrument,
   lyric, marker, cue point, and the rest). */
extern void (*Mf_onText)(int type, int length, const unsigned char *data);
/* Type 0x2F. It does not end the track: only the chunk's byte count does, and
   events behind it are still read. */
extern void (*Mf_onEndOfTrack)(void);
/* Type 0x51: the first three data bytes as a 24-bit big-endian number,
   microseconds per quarter note. */
extern void (*Mf_onTempo)(int microsecondsPerQuarter);
/* Type 0x54: the first five data bytes in file order. */
extern void (*Mf_onSmpteOffset)(int hours, int minutes, int seconds, int frames,
                                int fractionalFrames);
/* Type 0x58: the first four data bytes in file order; the denominator is a
   power of two. */
extern void (*Mf_onTimeSignature)(int numerator, int denominatorPower,
                                  int clocksPerClick, int thirtySecondsPerQuarter);
/* Type 0x59: the first two data bytes, each 0 to 255 (one flat arrives as
   255). */
extern void (*Mf_onKeySignature)(int sharpsFlats, int minor);
/* Type 0x7F. */
extern void (*Mf_onSequencerSpecific)(int length, const unsigned char *data);
/* Every other meta type. */
extern void (*Mf_onOtherMeta)(int type, int length, const unsigned char *data);

/* ---- Settings (0 at process start; set before mf_readFile) ----------- */

/* Nonzero: bytes ahead of the header tag "MThd" are skipped until it is
   found. Track tags are never skipped to. */
extern int Mf_skipLeading;
/* Nonzero: a 0xF0 message that does not end in 0xF7 waits for its 0xF7
   continuation packets and is delivered joined, once a packet ends in 0xF7;
   an empty 0xF7 packet completes it too. While it waits, an event that is
   not a 0xF7 packet fails the read; a message still waiting when its track
   chunk ends is dropped, with no call and no error. */
extern int Mf_joinSysex;

/* ---- State that hooks may read ---------------------------------------- */

/* Bytes left in the current chunk, counted down by every byte read after
   the chunk's tag: the tags, and the bytes skipped ahead of the header tag,
   are not counted. It may fall below zero: when an event runs past the
   chunk's end (the event is still read whole), after a header length below
   6, or for a chunk length with its top bit set, which reads as negative.
   It stops at INT32_MIN rather than wrapping round. */
extern int32_t Mf_bytesLeft;
/* Absolute time of the current event in ticks. */
extern int32_t Mf_currentTime;

/* ---- Entry ------------------------------------------------------------ */

/* Reads one file through Mf_getc. Returns only after the header and every
   announced track have been read; nothing after them is read. On a failure
   it does not return: the message goes to Mf_onError and the process ends
   with status 1, unless the error hook leaves by an exception, which then
   reaches the caller of mf_readFile. */
void mf_readFile(void);

#ifdef __cplusplus
}
#endif

#endif /* MIDI_READER_H */
