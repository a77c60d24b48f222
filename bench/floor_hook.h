// The hook floor's byte source and the variable through which it is called,
// as the reader calls Mf_getc.
#pragma once

#include <cstdio>

extern std::FILE *floor_input;
extern int (*floor_getc)();
int floor_nextByte();
