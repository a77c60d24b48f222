// Fuzz target: the reader against the plain reference reading of the same
// rules (reference_reader.cpp). Both must make the same hook calls, Mf_getc
// and Mf_onError included, in the same order, with the same arguments and
// data, each seeing the same Mf_bytesLeft and Mf_currentTime.
// The first input byte picks the settings: bit 0 Mf_skipLeading, bit 1
// Mf_joinSysex (as for read_file, whose seeds this target shares), bit 2 the
// command's hooks alone (Mf_onText) instead of every hook, bit 3 a chunk
// count just above its lowest value and large times when the read starts, as
// a read after one that ran far past its chunk finds them (the times must be
// 0 at once); bits 5 to 7, with the input's
// length, a block size. The
// rest is the file, read with Mf_keepRunningStatus 0 and then 1 (read_file's
// bit 4 for it is ignored), through Mf_getc and through Mf_getBlock in
// blocks of that size. From blocks, the hook calls must be the reference's
// without its getc calls, each seeing the same state and finding as many
// bytes consumed as the getc calls before it handed out.
#include "hook_trace.h"
#include "midi_reader.h"
#include "reference_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <type_traits>

namespace {

struct ReadFailed {};

const std::uint8_t *g_input = nullptr;
std::size_t g_size = 0;
std::size_t g_position = 0;  // bytes handed out
std::size_t g_blockSize = 0;  // 0: through Mf_getc
std::unique_ptr<std::uint8_t[]> g_block;
HookTrace g_trace;

// The sizes that bits 5 to 7 of the settings byte pick.
constexpr std::size_t kBlockSizes[8] = {1, 2, 3, 7, 8, 16, 64, SIZE_MAX};

void record(Hook hook, const int *arguments = nullptr, std::size_t argumentCount = 0,
            std::string_view data = {}) {
    const std::size_t consumed = g_blockSize == 0 ? 0 : g_position - Mf_blockUnread;
    g_trace.add(hook, Mf_bytesLeft, Mf_currentTime, Mf_currentTime64, arguments, argumentCount, data, consumed);
}

std::string_view bytes(int length, const unsigned char *data) {
    if (length <= 0) return {};
    return std::string_view(reinterpret_cast<const char *>(data), static_cast<std::size_t>(length));
}

int nextByte() {
    const int c = g_position < g_size ? g_input[g_position++] : -1;
    record(Hook::Mf_getc, &c, 1);
    return c;
}

// Each block a heap block of its own, freed at the next call, so that a read
// past its end or after the next call shows under AddressSanitizer.
std::size_t nextBlock(const unsigned char **block) {
    g_block.reset();
    if (g_position == g_size) return 0;
    const std::size_t size = g_size - g_position < g_blockSize ? g_size - g_position : g_blockSize;
    g_block = std::make_unique<std::uint8_t[]>(size);
    std::copy(g_input + g_position, g_input + g_position + size, g_block.get());
    g_position += size;
    *block = g_block.get();
    return size;
}

void onError(const char *message) {
    record(Hook::Mf_onError, nullptr, 0, message);
    throw ReadFailed{};
}

// The recording of a call of `hook`, for a hook of any type: each int
// argument is kept in order, and a data pointer becomes the data, as many
// bytes as the int before it says. A hook with a result returns 0.
template <Hook hook, class Result, class... Arguments>
Result recordCall(Arguments... arguments) {
    std::array<int, kMostArguments> numbers{};
    std::size_t count = 0;
    std::string_view data;
    [[maybe_unused]] const auto keep = [&numbers, &count, &data](auto argument) {
        if constexpr (std::is_same_v<decltype(argument), int>) {
            numbers[count++] = argument;
        } else if constexpr (std::is_same_v<decltype(argument), const unsigned char *>) {
            data = bytes(numbers[count - 1], argument);
        }
    };
    (keep(arguments), ...);
    record(hook, numbers.data(), count, data);
    if constexpr (!std::is_void_v<Result>) return Result{};
}

template <Hook hook, class Result, class... Arguments>
auto recorderFor(Result (*)(Arguments...)) -> Result (*)(Arguments...) {
    return recordCall<hook, Result, Arguments...>;
}

void installHooks(HookSet set) {
    // Every hook of the reader's list records its calls, or none does...
    const bool every = set == HookSet::every;
#define MF_HOOK(name, type) name = every ? recorderFor<Hook::name>(name) : nullptr;
#include "hook_list.h"
#undef MF_HOOK
    // ...but the byte source, the error hook and the text hook, which every
    // set has.
    Mf_getc = g_blockSize == 0 ? nextByte : nullptr;
    Mf_getBlock = g_blockSize == 0 ? nullptr : nextBlock;
    Mf_onError = onError;
    Mf_onText = recorderFor<Hook::Mf_onText>(Mf_onText);
}

void printCall(const char *who, std::size_t index, const HookTrace &trace) {
    if (index >= trace.size()) {
        std::fprintf(stderr, "  %-9s #%zu: (no call)\n", who, index);
        return;
    }
    const HookCall &call = trace[index];
    std::fprintf(stderr, "  %-9s #%zu: %s, bytesLeft %ld, time %ld, time64 %lld, arguments", who,
                 index, hookName(call.hook), static_cast<long>(call.bytesLeft),
                 static_cast<long>(call.currentTime), static_cast<long long>(call.currentTime64));
    for (std::size_t i = 0; i < call.argumentCount; ++i) std::fprintf(stderr, " %d", call.arguments[i]);
    const std::string_view data = trace.data(call);
    std::fprintf(stderr, ", consumed %zu, data (%zu bytes)", call.consumed, data.size());
    for (std::size_t i = 0; i < data.size() && i < 32; ++i)
        std::fprintf(stderr, " %02x", static_cast<unsigned char>(data[i]));
    std::fprintf(stderr, "\n");
}

// Shows the first call where the two disagree, and the one before it.
[[noreturn]] void disagree(const HookTrace &expected, const HookTrace &actual) {
    std::size_t first = 0;
    while (first < expected.size() && first < actual.size() && expected.same(first, actual)) ++first;
    std::fprintf(stderr, "reader and reference disagree at hook call %zu\n", first);
    if (first > 0) {
        printCall("both", first - 1, expected);
    }
    printCall("reference", first, expected);
    printCall("reader", first, actual);
    std::abort();
}

// The calls of a read through Mf_getBlock that `trace`, a read through
// Mf_getc, stands for: its getc calls dropped, and each other call marked
// with the bytes that they handed out before it.
HookTrace fromBlocks(const HookTrace &trace) {
    HookTrace calls;
    std::size_t consumed = 0;
    for (const HookCall &call : trace) {
        if (call.hook == Hook::Mf_getc) {
            if (call.arguments[0] != -1) ++consumed;
            continue;
        }
        calls.add(call, trace.data(call));
        calls.back().consumed = consumed;
    }
    return calls;
}

// One comparison of the reader with the reference on `input`, through
// Mf_getc (`blockSize` 0) or in blocks of `blockSize` bytes.
void compare(const ReferenceInput &input, std::size_t blockSize) {
    g_blockSize = blockSize;
    const HookTrace expected = blockSize == 0 ? referenceRead(input) : fromBlocks(referenceRead(input));

    Mf_skipLeading = input.skipLeading;
    Mf_joinSysex = input.joinSysex;
    Mf_keepRunningStatus = input.keepRunningStatus;
    Mf_bytesLeft = input.bytesLeft;
    Mf_currentTime = input.currentTime;
    Mf_currentTime64 = input.currentTime64;
    installHooks(input.hooks);
    g_input = input.bytes;
    g_size = input.size;
    g_position = 0;
    g_trace.clear();
    g_trace.reserve(expected.size());
    try {
        mf_readFile();
    } catch (const ReadFailed &) {
    }
    g_block.reset();
    if (g_trace != expected) disagree(expected, g_trace);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    // The seeds leave bits 5 to 7 clear: their lengths spread them over the sizes.
    const std::size_t blockSize = kBlockSizes[((data[0] >> 5) + size) & 7];
    for (const bool keep : {false, true}) {
        const ReferenceInput input{
            data + 1,
            size - 1,
            (data[0] & 0x01) != 0,
            (data[0] & 0x02) != 0,
            keep,
            (data[0] & 0x04) != 0 ? HookSet::textOnly : HookSet::every,
            (data[0] & 0x08) != 0 ? INT32_MIN + 2 : 0,
            (data[0] & 0x08) != 0 ? INT32_MAX - 5 : 0,
            (data[0] & 0x08) != 0 ? INT64_MAX - 5 : 0,
        };
        compare(input, 0);
        compare(input, blockSize);
    }
    return 0;
}
