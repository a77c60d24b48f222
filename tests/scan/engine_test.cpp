// The engine through its interface: a sink that keeps what it is handed,
// inputs given as bytes, and two scanners of one process taking turns (the
// reader's hooks are process-wide, so each input must install its own).
#include "records/formatted_sink.h"
#include "records/output.h"
#include "scanner.h"
#include "smf_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// A scanner over its own captured output, with its reports kept.
struct EngineRun {
    explicit EngineRun(scan::ScanSettings settings)
        : out(-1, &text),
          sink(out, settings.format == scan::ScanSettings::Format::Json, settings.hex, settings.header),
          scanner(settings, sink, [this](std::string_view label, std::string_view message) {
              reports.append(label).append(": ").append(message) += '\n';
          }) {}
    // Scans `bytes` as the input `label`; returns what it wrote.
    std::string scan(const std::string &bytes, std::string_view label) {
        scan::InputFile in;
        in.openMemory(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
        scanner.scan(in, label, false);
        out.flush();
        std::string written;
        written.swap(text);
        return written;
    }
    std::string text;
    std::string reports;
    scan::Output out;
    scan::FormattedSink sink;
    scan::Scanner scanner;
};

scan::ScanSettings settings(bool summary, bool strict) {
    scan::ScanSettings s;
    s.types.fill(true);
    s.encoding = "latin1";
    s.summary = summary;
    s.strict = strict;
    return s;
}

std::string str(const Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(EngineTest, ScannersOfOneProcessTakeTurns) {
    // A text after a meta-event under running status: read only where
    // running status goes on across it (not with --strict).
    const std::string song = str(smf({hex("00 90 3c 40  00 ff 01 01 41  00 3c 00  00 ff 05 01 42")}));
    EngineRun records(settings(false, false));
    EngineRun summary(settings(true, true));
    const std::string firstRecords = records.scan(song, "a.mid");
    const std::string firstSummary = summary.scan(song, "a.mid");
    EXPECT_NE(std::string::npos, firstRecords.find("\tlyric\tB\n")) << firstRecords;
    EXPECT_EQ(0u, firstSummary.rfind("a.mid\tmalformed\t", 0)) << firstSummary;
    // Each reads as it read alone, whichever read last.
    EXPECT_EQ(firstRecords, records.scan(song, "a.mid"));
    EXPECT_EQ(firstSummary, summary.scan(song, "a.mid"));
    EXPECT_EQ(firstRecords, records.scan(song, "a.mid"));
    EXPECT_EQ("", records.reports);
}

TEST(EngineTest, ColumnNamesOnlyWhereTheFormHasThem) {
    const std::string song = str(smf({hex("00 ff 05 03 4c 61 20  60 ff 05 02 6c 61")}));
    for (const auto format : {scan::ScanSettings::Format::Lyrics, scan::ScanSettings::Format::Lrc,
                              scan::ScanSettings::Format::Json, scan::ScanSettings::Format::Tsv}) {
        scan::ScanSettings s = settings(false, false);
        s.format = format;
        s.header = true;
        EngineRun run(s);
        run.scanner.begin();
        const std::string written = run.scan(song, "a.mid");
        EXPECT_EQ(format == scan::ScanSettings::Format::Tsv, written.rfind("file\t", 0) == 0) << written;
    }
}

}  // namespace
