// Every hook, setting and caller-visible state variable, empty or zero at
// process start (constant-initialised: no work at start-up).
#include "midi_reader.h"

#include <type_traits>

extern "C" {

#define MF_HOOK(name, type) std::add_pointer_t<type> name = nullptr;
#include "hook_list.h"
#undef MF_HOOK

int Mf_skipLeading = 0;
int Mf_joinSysex = 0;
int Mf_keepRunningStatus = 0;

size_t Mf_blockUnread = 0;
int32_t Mf_bytesLeft = 0;
int32_t Mf_currentTime = 0;
int64_t Mf_currentTime64 = 0;

}  // extern "C"
