// Writes the benchmark workloads into a folder:
//   mf_bench_generate DIR [SCALE]
// dense.mid, lyrics.mid, sysex.mid, bigmeta.mid and corpus/NNNNN.mid. SCALE
// (default 1) shrinks or grows the large files and the number of corpus files;
// a corpus song stays about 20 KB. The bytes depend only on SCALE.
#include "workloads.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace {

void writeFile(const std::string &path, const bench::Bytes &bytes) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

void makeFolder(const std::string &path) {
    if (mkdir(path.c_str(), 0777) != 0) {
        struct stat info {};
        if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            std::perror(path.c_str());
            std::exit(1);
        }
    }
}

std::size_t scaled(std::size_t bytes, double scale) {
    const double value = static_cast<double>(bytes) * scale;
    return value < 4096 ? 4096 : static_cast<std::size_t>(value);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [SCALE]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const double scale = argc > 2 ? std::atof(argv[2]) : 1.0;
    if (!(scale > 0)) {
        std::fprintf(stderr, "%s: SCALE must be a positive number\n", argv[0]);
        return 2;
    }
    makeFolder(dir);
    writeFile(dir + "/dense.mid", bench::denseFile(scaled(bench::kDenseBytes, scale)));
    writeFile(dir + "/lyrics.mid", bench::lyricsFile(scaled(bench::kLyricsBytes, scale)));
    writeFile(dir + "/sysex.mid", bench::sysexFile(scaled(bench::kSysexBytes, scale)));
    writeFile(dir + "/bigmeta.mid", bench::bigmetaFile(scaled(bench::kBigmetaBytes, scale)));

    makeFolder(dir + "/corpus");
    double files = static_cast<double>(bench::kCorpusFiles) * scale;
    if (files < 10) files = 10;
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(files); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/corpus/%05u.mid", i);
        writeFile(dir + name, bench::songFile(i));
    }
    return 0;
}
