// The engine through its interface: a sink that keeps what it is handed,
// inputs given as bytes, and two scanners of one process taking turns (the
// reader's hooks are process-wide, so each input must install its own).
#include "records/formatted_sink.h"
#include "records/output.h"
#include "scanner.h"
#include "smf_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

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
        return scanIn(in, label);
    }
    // The same, read from the file at `path`.
    std::string scanFile(const std::filesystem::path &path) {
        scan::InputFile in;
        EXPECT_EQ(0, in.open(path)) << path;
        return scanIn(in, path.filename().string());
    }
    std::string scanIn(scan::InputFile &in, std::string_view label) {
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

// A file's records wait for its end while a later tempo event may change
// their times, and are written as they are read once none is left: both ways
// give the same records, whatever the file holds.
std::string recordsOf(const std::string &song, std::size_t streamAfter, const char *encoding) {
    scan::ScanSettings s = settings(false, false);
    s.encoding = encoding;
    s.streamAfter = streamAfter;
    EngineRun run(s);
    return run.scan(song, "a.mid") + run.reports;
}

Bytes texts(int type, int count, std::string_view word) {
    Bytes events;
    for (int i = 0; i < count; ++i) events = events + text(48, type, word);
    return events;
}

TEST(EngineTest, RecordsWrittenAsReadAreThoseHeldToTheEnd) {
    const Bytes voice = text(0, 3, "Voice") + texts(5, 6, "la ");
    // Past auto's sample: windows-1252 texts, then one only UTF-8 reads.
    Bytes manyWords = texts(5, 80, std::string(4000, 'a') + "\xE9t\xE9");
    manyWords = manyWords + text(0, 5, "caf\xC3\xA9");
    // The same in UTF-8 (a set of more than a byte a character, which the
    // sink does not test), then one that windows-1252 reads.
    const Bytes manyUtf8 = texts(5, 80, std::string(4000, 'a') + "\xC3\xA9t\xC3\xA9") + text(0, 5, "caf\xE9");
    const struct {
        const char *name;
        Bytes bytes;
    } files[] = {
        {"a tempo in the last track, before the texts' ticks",
         smf({tempo(0, 500000) + text(0, 3, "Song"), voice, tempo(60, 250000)})},
        {"the tempo in the first track alone", smf({tempo(0, 500000) + text(0, 1, "x"), voice, voice})},
        {"FF 51 in a text, which is no tempo event",
         smf({tempo(0, 500000), voice + text(0, 1, "\xFF\x51\x03"), voice + tempo(0, 400000)})},
        {"tempo changes between the texts of one track",
         mthd(0, 1, 96) + mtrk(voice + tempo(10, 300000) + voice + tempo(10, 200000) + voice)},
        {"a tempo event run back before a text by a negative delta",
         smf({text(96, 1, "x") + hex("8f ff ff ff 40 ff 51 03 07 a1 20") + voice})},
        {"a file cut in its second track", [&] {
             Bytes whole = smf({tempo(0, 500000), voice + voice});
             whole.resize(whole.size() - 10);
             return whole;
         }()},
        {"texts past auto's sample", smf({tempo(0, 600000), manyWords, tempo(5, 250000)})},
        {"texts past auto's sample, no tempo after them", smf({tempo(0, 600000), manyWords})},
        {"texts past auto's sample of UTF-8", smf({tempo(0, 600000), manyUtf8})},
        // 65 texts of 4003 bytes fill the sample: the next, the first that
        // windows-1252 cannot read (0x81), is the one that settles it.
        {"the text that settles auto, which the set chosen cannot read",
         smf({tempo(0, 600000), texts(5, 65, std::string(4000, 'a') + "\xE9t\xE9") +
                                    texts(5, 5, std::string(4000, 'a') + "\xE3\x81\x82")})},
    };
    for (const auto &file : files) {
        for (const char *encoding : {"latin1", "auto"}) {
            SCOPED_TRACE(std::string(file.name) + ", " + encoding);
            const std::string song = str(file.bytes);
            const std::string held = recordsOf(song, SIZE_MAX, encoding);
            EXPECT_EQ(held, recordsOf(song, 0, encoding));
            EXPECT_EQ(held, recordsOf(song, 100, encoding));
        }
    }
    // The later track's tempo times the texts after its tick: 60 ticks at
    // 0.5 s and 84 at 0.25 s a quarter note of 96.
    const std::string held = recordsOf(str(files[0].bytes), 0, "latin1");
    EXPECT_NE(std::string::npos, held.find("\t1\t144\t0.531250\tlyric\tla \n")) << held;
}

// (Windows' code pages read every byte, their undefined ones as C1
// controls: there no text is unreadable in the set chosen.)
#if !defined(_WIN32)
// A sink that keeps the texts it is handed, decoded, and leaves the test of
// their bytes to the scanner (no textIfRead of its own), as the Python
// module's does.
class DecodedTexts final : public scan::Sink {
public:
    void startFile(std::string_view) override {}
    void text(const scan::TextEvent &event, const scan::EventTime &, scan::TextDecoder &decoder) override {
        texts.emplace_back();
        decoder.decode(event.data, event.length, texts.back());
    }
    void summary(std::string_view, const scan::FileSummary &) override {}
    scan::Output &lyrics() override { return out_; }
    bool flush() override { return true; }
    bool failed() const override { return false; }
    std::vector<std::string> texts;

private:
    std::string written_;
    scan::Output out_{-1, &written_};
};

TEST(EngineTest, ASinkThatDoesNotTestTheBytesIsHandedEveryTextPastTheSample) {
    // Past auto's sample: texts of a set of one byte per character, then
    // one that only UTF-8 reads.
    const std::string song =
        str(smf({texts(5, 80, std::string(4000, 'a') + "\xE9t\xE9") + text(0, 5, "\xE3\x81\x82")}));
    for (std::size_t streamAfter : {SIZE_MAX, std::size_t{0}}) {
        SCOPED_TRACE(streamAfter);
        scan::ScanSettings s = settings(false, false);
        s.encoding = "auto";
        s.streamAfter = streamAfter;
        DecodedTexts sink;
        scan::Scanner scanner(s, sink, [](std::string_view, std::string_view) {});
        scan::InputFile in;
        in.openMemory(reinterpret_cast<const unsigned char *>(song.data()), song.size());
        scanner.scan(in, "a.mid", false);
        ASSERT_EQ(81u, sink.texts.size());
        for (std::size_t i = 0; i < 80; ++i) ASSERT_EQ(std::string(4000, 'a') + "été", sink.texts[i]) << i;
        EXPECT_EQ("あ", sink.texts[80]);
    }
}

// auto's sample is read in the set chosen on it, a text that the set cannot
// read among them too: only a text past the sample goes to another set.
TEST(EngineTest, ATextInAutosSampleIsReadInTheSetChosen) {
    const std::string song =
        str(smf({texts(5, 6, "caf\xE9 cr\xE8me d\xE9j\xE0") + text(0, 5, "\x81\xE9t\xE9") + texts(5, 2, "na\xEFve")}));
    for (std::size_t streamAfter : {SIZE_MAX, std::size_t{0}}) {
        SCOPED_TRACE(streamAfter);
        scan::ScanSettings s = settings(false, false);
        s.encoding = "auto";
        s.format = scan::ScanSettings::Format::Json;
        s.streamAfter = streamAfter;
        EngineRun run(s);
        const std::string records = run.scan(song, "a.mid");
        EXPECT_NE(std::string::npos, records.find("\"text\":\"\xEF\xBF\xBD\xC3\xA9t\xC3\xA9\",\"encoding\":\"windows-1252\""))
            << records;
    }
}
#endif

// Read from a regular file, the pairs are counted in blocks: a tempo event
// whose FF 51 straddles two of them still counts, so the texts before it
// wait for it.
TEST(EngineTest, TempoCountedAcrossTheBlocksOfAFile) {
    const auto path = std::filesystem::temp_directory_path() / "midiscan_engine_tempo_blocks.mid";
    for (const std::size_t at : {std::size_t{65535}, std::size_t{65536}, std::size_t{65534}}) {
        // The padding text sets where the last track's tempo event falls.
        std::size_t padding = 40000;
        Bytes song;
        for (int round = 0; round < 2; ++round) {
            song = smf({tempo(0, 500000), text(0, 1, std::string(padding, 'p')) + texts(5, 8000, "la "),
                        tempo(1, 250000)});
            std::size_t pair = song.size();
            for (std::size_t i = 0; i + 1 < song.size(); ++i)
                if (song[i] == 0xFF && song[i + 1] == 0x51) pair = i;
            padding += at - pair;
        }
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(song.data()),
                                                    static_cast<std::streamsize>(song.size()));
        scan::ScanSettings s = settings(false, false);
        s.streamAfter = 0;
        EngineRun fromFile(s);
        EngineRun fromMemory(s);
        const std::string expected = fromMemory.scan(str(song), path.filename().string());
        EXPECT_EQ(expected, fromFile.scanFile(path)) << "FF 51 at " << at;
        EXPECT_NE(std::string::npos, expected.find("\t1\t384000\t1000.002604\tlyric\tla \n"));
    }
    std::filesystem::remove(path);
}

// The tempo count reads the input again from its start, beside the reader:
// all of a file in memory or a regular file (past the block read so far,
// which stays the reader's), nothing of a pipe.
TEST(EngineTest, AnInputReadAgainFromItsStart) {
    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
    const auto again = [](scan::InputFile &in, std::string &got) {
        got.clear();
        return in.rereadWhole([&](const unsigned char *data, std::size_t length) {
            got.append(reinterpret_cast<const char *>(data), length);
        });
    };
    std::string got;
    scan::InputFile memory;
    memory.openMemory(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    EXPECT_TRUE(again(memory, got));
    EXPECT_EQ(bytes, got);

    const auto path = std::filesystem::temp_directory_path() / "midiscan_engine_reread.bin";
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    scan::InputFile file;
    ASSERT_EQ(0, file.open(path));
    ASSERT_TRUE(file.refill());
    const scan::ByteWindow window = file.unread();
    const std::string block(reinterpret_cast<const char *>(window.at), static_cast<std::size_t>(window.end - window.at));
#if defined(_WIN32)
    EXPECT_FALSE(again(file, got));
#else
    EXPECT_TRUE(again(file, got));
    EXPECT_EQ(bytes, got);
#endif
    EXPECT_EQ(window.at, file.unread().at);
    EXPECT_EQ(block, std::string(reinterpret_cast<const char *>(file.unread().at),
                                 static_cast<std::size_t>(file.unread().end - file.unread().at)));
    file.close();
    std::filesystem::remove(path);

#if !defined(_WIN32)
    int ends[2];
    ASSERT_EQ(0, ::pipe(ends));
    ASSERT_EQ(4, ::write(ends[1], "MThd", 4));
    ::close(ends[1]);
    scan::InputFile pipe;
    pipe.adopt(ends[0]);
    EXPECT_FALSE(again(pipe, got));
#endif
}

// Every real file's records alike, written as read as soon as they may be
// and held to the end.
TEST(EngineTest, CorpusRecordsWrittenAsReadAreThoseHeld) {
    const std::filesystem::path corpus = MF_CORPUS_DIR;
    if (corpus.empty() || !std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus";
    std::size_t files = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(corpus)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().extension().string();
        if (name != ".mid" && name != ".kar" && name != ".MID" && name != ".KAR") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string song((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const char *encoding : {"latin1", "auto"}) {
            if (recordsOf(song, SIZE_MAX, encoding) != recordsOf(song, 0, encoding))
                ADD_FAILURE() << entry.path() << " " << encoding;
        }
        ++files;
    }
    EXPECT_GT(files, 0u);
}

}  // namespace
