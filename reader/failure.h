// Every failure of the reader: its texts, and the one path that gives them.
// The tests build their expected texts from these too.
#pragma once

// Reading with no byte source installed. "mf.h()" names no function of this
// library: the text is the reader's fixed message for this mistake, kept
// letter for letter as it reads because callers match it.
inline constexpr char mf_errNoGetc[] = "mf.h() called without setting Mf_getc";
inline constexpr char mf_errNoTracks[] = "No tracks!";
inline constexpr char mf_errEofTagPrefix[] = "EOF while expecting ";  // then the tag
inline constexpr char mf_errTagPrefix[] = "expecting ";               // then the tag
inline constexpr char mf_errPrematureEof[] = "premature EOF";
inline constexpr char mf_errNoContinuation[] = "didn't find expected continuation of a sysex";
inline constexpr char mf_errRunningStatus[] = "unexpected running status";
inline constexpr char mf_errBadBytePrefix[] = "unexpected byte: 0x";  // then two lowercase hex digits
inline constexpr char mf_errOutOfMemory[] = "out of memory";

// A text built from parts. It is held by value, so that it outlives the
// frame that built it for as long as the failure call needs it.
struct mf_FailureText {
    char chars[32];
};

// The prefix followed by the four characters of `tag`.
mf_FailureText mf_tagFailureText(const char *prefix, const char *tag);
// The bad-byte prefix followed by `byte` (its low 8 bits) in two lowercase
// hexadecimal digits.
mf_FailureText mf_badByteText(int byte);

// Offers `text` to Mf_onError, then ends the process with status 1. Returns
// only by an exception thrown from the error hook.
[[noreturn]] void mf_fail(const char *text);
[[noreturn]] void mf_failOnTag(const char *prefix, const char *tag);
// A byte that begins no event.
[[noreturn]] void mf_badByte(int byte);
