// Every hook of the reader, one row each: MF_HOOK(name, function type), in
// the order of the public header. The one list that the reader's
// definitions, the tests' reset and the fuzz targets expand, so that a hook
// added here reaches them all. Define MF_HOOK before including this file,
// and undefine it after; it has no include guard, so that it expands again
// each time.
//
// The reader defines its hook variables from these rows (reader/hooks.cpp):
// a row whose type differs from the header's declaration does not compile.
MF_HOOK(Mf_getc, int(void))
MF_HOOK(Mf_getBlock, size_t(const unsigned char **))
MF_HOOK(Mf_onError, void(const char *))
MF_HOOK(Mf_onHeader, void(int, int, int))
MF_HOOK(Mf_onTrackStart, void(void))
MF_HOOK(Mf_onTrackEnd, void(void))
MF_HOOK(Mf_onNoteOff, void(int, int, int))
MF_HOOK(Mf_onNoteOn, void(int, int, int))
MF_HOOK(Mf_onKeyPressure, void(int, int, int))
MF_HOOK(Mf_onController, void(int, int, int))
MF_HOOK(Mf_onProgram, void(int, int))
MF_HOOK(Mf_onChannelPressure, void(int, int))
MF_HOOK(Mf_onPitchBend, void(int, int, int))
MF_HOOK(Mf_onSysex, void(int, const unsigned char *))
MF_HOOK(Mf_onEscape, void(int, const unsigned char *))
MF_HOOK(Mf_onSequenceNumber, void(int))
MF_HOOK(Mf_onText, void(int, int, const unsigned char *))
MF_HOOK(Mf_onEndOfTrack, void(void))
MF_HOOK(Mf_onTempo, void(int))
MF_HOOK(Mf_onSmpteOffset, void(int, int, int, int, int))
MF_HOOK(Mf_onTimeSignature, void(int, int, int, int))
MF_HOOK(Mf_onKeySignature, void(int, int))
MF_HOOK(Mf_onSequencerSpecific, void(int, const unsigned char *))
MF_HOOK(Mf_onOtherMeta, void(int, int, const unsigned char *))
