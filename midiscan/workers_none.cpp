// A build without worker processes (Windows): -j is 1.
#include "workers.h"

namespace scan {

bool workersAvailable() { return false; }
unsigned availableCpus() { return 1; }
int runWithWorkers(const CommandLine &, InputSequence &, unsigned, std::function<void()> &, Progress &) { return 2; }

}  // namespace scan
