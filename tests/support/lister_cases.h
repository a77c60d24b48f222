// The miditext command's cases: a file, the standard output that the command
// must write for it and its exit status. tests/lister/lister_test.cpp runs
// each from a named file and from standard input; fuzz/make_seeds.cpp writes
// the files out as fuzz seeds.
#pragma once

#include "smf_bytes.h"

#include <initializer_list>
#include <string>
#include <vector>

struct ListerCase {
    const char *name;
    Bytes input;
    std::string out;
    int status;
};

// The platform's text line end, as standard output writes it.
extern const char *const kLineEnd;

// Each text followed by the platform's line end.
std::string lines(std::initializer_list<std::string> texts);

extern const std::vector<ListerCase> kListerCases;
