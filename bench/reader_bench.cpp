// Micro-benchmarks of the reader on an in-memory byte source, one per
// workload, in bytes per second: a change to the parser shows its effect here
// without the noise of processes, files and output.
#include "midi_reader.h"
#include "workloads.h"

#include <benchmark/benchmark.h>

namespace {

const unsigned char *position = nullptr;
const unsigned char *end = nullptr;

// Called once per byte: it starts a cache line, so that it never straddles
// two and the parser's speed does not follow where the linker puts it.
[[gnu::aligned(64)]] int memoryNextByte() { return position < end ? *position++ : -1; }

// The same bytes as blocks of 128 KiB, as miditext reads a file.
std::size_t memoryNextBlock(const unsigned char **block) {
    const auto size = static_cast<std::size_t>(end - position) < (std::size_t{1} << 17)
                          ? static_cast<std::size_t>(end - position)
                          : std::size_t{1} << 17;
    *block = position;
    position += size;
    return size;
}

// Touches every text the way a printer would, so none of it is skipped.
unsigned long textSum = 0;
void sumText(int /*type*/, int length, const unsigned char *data) {
    for (int i = 0; i < length; ++i) textSum += data[i];
    ++textSum;
}

// Through Mf_getc, or through Mf_getBlock with `blocks`.
void readWhole(benchmark::State &state, const bench::Bytes &file, bool blocks = false) {
    Mf_getc = memoryNextByte;
    Mf_getBlock = blocks ? memoryNextBlock : nullptr;
    Mf_onText = sumText;
    for (auto _ : state) {
        position = file.data();
        end = file.data() + file.size();
        mf_readFile();
        benchmark::DoNotOptimize(textSum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

// The same bytes pulled through the same hook variable with no parsing: the
// limit of the one-call-per-byte design.
void hookFloor(benchmark::State &state, const bench::Bytes &file) {
    Mf_getc = memoryNextByte;
    Mf_getBlock = nullptr;
    for (auto _ : state) {
        position = file.data();
        end = file.data() + file.size();
        unsigned long sum = 0;
        for (int c; (c = Mf_getc()) != -1;) sum += static_cast<unsigned long>(c);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

const bench::Bytes &dense() {
    static const bench::Bytes bytes = bench::denseFile(16u << 20);
    return bytes;
}
const bench::Bytes &lyrics() {
    static const bench::Bytes bytes = bench::lyricsFile(8u << 20);
    return bytes;
}
const bench::Bytes &sysex() {
    static const bench::Bytes bytes = bench::sysexFile(8u << 20);
    return bytes;
}
const bench::Bytes &bigmeta() {
    static const bench::Bytes bytes = bench::bigmetaFile(8u << 20);
    return bytes;
}
const bench::Bytes &song() {
    static const bench::Bytes bytes = bench::songFile(0);
    return bytes;
}

void BM_HookFloor(benchmark::State &state) { hookFloor(state, dense()); }
void BM_Dense(benchmark::State &state) { readWhole(state, dense()); }
void BM_Lyrics(benchmark::State &state) { readWhole(state, lyrics()); }
void BM_Sysex(benchmark::State &state) { readWhole(state, sysex()); }
void BM_Bigmeta(benchmark::State &state) { readWhole(state, bigmeta()); }
void BM_Song(benchmark::State &state) { readWhole(state, song()); }
void BM_DenseBlocks(benchmark::State &state) { readWhole(state, dense(), true); }
void BM_LyricsBlocks(benchmark::State &state) { readWhole(state, lyrics(), true); }
void BM_SysexBlocks(benchmark::State &state) { readWhole(state, sysex(), true); }
void BM_BigmetaBlocks(benchmark::State &state) { readWhole(state, bigmeta(), true); }

BENCHMARK(BM_HookFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dense)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lyrics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sysex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bigmeta)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Song)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DenseBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LyricsBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SysexBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigmetaBlocks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
