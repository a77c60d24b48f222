// Every hook, setting and caller-visible state variable, empty or zero at
// process start (constant-initialised: no work at start-up).
#include "midi_reader.h"

extern "C" {

// mf_readFile turns to this source only when Mf_getBlock is empty; with neither installed it fails
// with mf_errNoGetc before taking a byte.
int (*Mf_getc)(void) = nullptr;
void (*Mf_onError)(const char *) = nullptr;
void (*Mf_onHeader)(int, int, int) = nullptr;
void (*Mf_onTrackStart)(void) = nullptr;
void (*Mf_onTrackEnd)(void) = nullptr;

// mf_twoDataHooks and mf_oneDataHooks hold the addresses of these channel variables, not their
// values, so changing a hook needs no table rebuilt.
void (*Mf_onNoteOff)(int, int, int) = nullptr;
void (*Mf_onNoteOn)(int, int, int) = nullptr;
void (*Mf_onKeyPressure)(int, int, int) = nullptr;
void (*Mf_onController)(int, int, int) = nullptr;
void (*Mf_onProgram)(int, int) = nullptr;
void (*Mf_onChannelPressure)(int, int) = nullptr;
void (*Mf_onPitchBend)(int, int, int) = nullptr;

void (*Mf_onSysex)(int, const unsigned char *) = nullptr;
void (*Mf_onEscape)(int, const unsigned char *) = nullptr;

void (*Mf_onSequenceNumber)(int) = nullptr;
void (*Mf_onText)(int, int, const unsigned char *) = nullptr;
void (*Mf_onEndOfTrack)(void) = nullptr;
// Data bytes 07 A1 20 arrive as 500000.
void (*Mf_onTempo)(int) = nullptr;
void (*Mf_onSmpteOffset)(int, int, int, int, int) = nullptr;
void (*Mf_onTimeSignature)(int, int, int, int) = nullptr;
void (*Mf_onKeySignature)(int, int) = nullptr;
void (*Mf_onSequencerSpecific)(int, const unsigned char *) = nullptr;
void (*Mf_onOtherMeta)(int, int, const unsigned char *) = nullptr;

int Mf_skipLeading = 0;
int Mf_joinSysex = 0;
int Mf_keepRunningStatus = 0;

// With a header length of 8, this is 2 when Mf_onHeader runs, after three 16-bit fields;
// mf_readHeader then takes and drops those 2 bytes.
int32_t Mf_bytesLeft = 0;
int32_t Mf_currentTime = 0;
int64_t Mf_currentTime64 = 0;

}  // extern "C"
