// The hook floor's byte source and the variable through which it is called,
// as the reader calls Mf_getc, and the count it stores after every byte, as
// the reader stores its chunk count to Mf_bytesLeft.
#pragma once

#include <cstdint>
#include <cstdio>

extern std::FILE *floor_input;
extern int (*floor_getc)();
extern std::uint32_t floor_bytesLeft;
int floor_nextByte();
