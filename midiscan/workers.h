// -j: worker processes that read the inputs while this one walks and lists
// them and writes what they give, in the inputs' order, byte for byte what
// one process writes. The reader's hooks are process-wide, so more cores
// mean more processes. POSIX only: on Windows -j is 1.
#pragma once

#include "inputs.h"
#include "options.h"
#include "progress.h"

#include <functional>

namespace scan {

// Whether this build runs workers (fork).
bool workersAvailable();
// The CPUs this process may run on.
unsigned availableCpus();

// Runs the scan of `inputs` with `jobs` workers; returns the exit status.
int runWithWorkers(const CommandLine &line, InputSequence &sequence, unsigned jobs,
                   std::function<void()> &beforeListRead, Progress &progress);

}  // namespace scan
