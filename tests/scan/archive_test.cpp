// Archives read in place: each kind against the same files as a folder,
// damaged archives, a member far larger than memory, archives in folders
// and lists.
#include "archive_writer.h"
#include "case_name.h"
#include "run_midiscan.h"
#include "smf_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

Bytes file(int format, int division, std::initializer_list<Bytes> tracks) {
    Bytes out = mthd(format, static_cast<int>(tracks.size()), division);
    for (const Bytes &t : tracks) out = out + mtrk(t + endOfTrack());
    return out;
}

// Every occurrence of `from` in `text` replaced by `to`.
std::string replaced(std::string text, const std::string &from, const std::string &to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A few files that a folder walk chooses, in its order, and what it leaves.
std::vector<Member> songs() {
    std::string karaoke;
    {
        std::ifstream in(MF_KARAOKE_EXAMPLE, std::ios::binary);
        karaoke.assign(std::istreambuf_iterator<char>(in), {});
    }
    return {
        {"A.MID", str(file(1, 96, {text(0, 3, "upper")}))},
        {"b.mid", str(file(1, 96, {text(0, 3, "beta") + tempo(0, 250000) + text(96, 5, "lyric")}))},
        {"broken.mid", str(mthd(1, 1, 96) + mtrk(hex("00 ff 03 05 41")))},
        {"karaoke.kar", karaoke},
        {"sub/c.midi", str(file(0, 480, {text(0, 1, "in a folder")}))},
        {"sub/deeper/d.smf", str(file(1, 96, {text(0, 6, "marker")}))},
    };
}

class ArchiveKindTest : public ::testing::TestWithParam<ArchiveKind> {};

// Each kind gives the records, summaries and lyrics of the same files as a
// folder, named ARCHIVE/MEMBER as if it were one; what a walk leaves (other
// names, an archive inside the archive) is left here too; "./" before a
// member's path is no part of its name.
TEST_P(ArchiveKindTest, ReadsAsItsFolder) {
    const ArchiveKind &kind = GetParam();
    const std::string dir = scratchDir() + "/as-folder/" + kind.name;
    std::vector<Member> members;
    for (const Member &song : songs()) {
        writeScratchFile("as-folder/" + std::string(kind.name) + "/" + song.name, song.bytes);
        members.push_back(song);
    }
    members[0].name = "./" + members[0].name;
    members.push_back({"notes.txt", "not a song"});
    members.push_back({"inner.tar", str(file(1, 96, {text(0, 1, "never read")}))});
    const std::string archive = scratchDir() + "/as-folder/songs" + kind.suffix;
    writeArchive(archive, kind, members);
    for (const std::vector<std::string> &mode : std::vector<std::vector<std::string>>{
             {}, {"--summary"}, {"--json", "--hex"}, {"--lyrics"}, {"--lrc=words"}, {"--summary", "--json"}}) {
        std::vector<std::string> folderArgs = mode;
        folderArgs.push_back(dir);
        std::vector<std::string> archiveArgs = mode;
        archiveArgs.push_back(archive);
        const CommandResult folder = runMidiscan(folderArgs);
        const CommandResult packed = runMidiscan(archiveArgs);
        EXPECT_EQ(replaced(folder.out, dir, archive), packed.out) << mode.size();
        EXPECT_EQ(replaced(folder.err, dir, archive), packed.err);
        EXPECT_EQ(1, folder.status);
        EXPECT_EQ(1, packed.status);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ArchiveKindTest, ::testing::ValuesIn(archiveKinds()),
                         [](const auto &kindInfo) { return std::string(kindInfo.param.name); });

// The real-world corpus packed as users find collections, member order
// that of the folder's walk: the same output in every mode, names aside.
TEST(ArchiveCorpusTest, PackedCorpusReadsAsTheFolder) {
    const fs::path corpus(MF_CORPUS_DIR);
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << MF_CORPUS_DIR;
    const std::string root = corpus.string();
    const CommandResult walked = runMidiscan({"--summary", root});
    std::vector<Member> members;
    for (const std::string &line : lines(walked.out)) {
        const std::string path = line.substr(0, line.find('\t'));
        ASSERT_EQ(0u, path.find(root + "/"));
        std::ifstream in(path, std::ios::binary);
        members.push_back({path.substr(root.size() + 1), std::string(std::istreambuf_iterator<char>(in), {})});
    }
    ASSERT_GT(members.size(), 1000u);
    // The folder's output of each mode, read once; every kind in two modes,
    // tar.gz in all four.
    const std::vector<std::vector<std::string>> modes = {{"--summary"}, {}, {"--lyrics"}, {"--lrc"}};
    std::vector<CommandResult> folder;
    for (const std::vector<std::string> &mode : modes) {
        std::vector<std::string> args = mode;
        args.push_back(root);
        folder.push_back(runMidiscan(args));
    }
    for (const char *name : {"tar_gz", "tar_xz", "tar_zst", "zip"}) {
        const auto kind = std::find_if(archiveKinds().begin(), archiveKinds().end(),
                                       [&](const ArchiveKind &k) { return name == std::string(k.name); });
        const std::string archive = scratchDir() + "/corpus" + kind->suffix;
        writeArchive(archive, *kind, members, std::string(kind->name) == "tar_xz" ? "xz:compression-level=1" : "");
        const std::size_t count = std::string(name) == "tar_gz" ? modes.size() : 2;
        for (std::size_t m = 0; m < count; ++m) {
            std::vector<std::string> args = modes[m];
            args.push_back(archive);
            const CommandResult packed = runMidiscan(args);
            EXPECT_TRUE(replaced(folder[m].out, root, archive) == packed.out) << name << " mode " << m;
            EXPECT_EQ(replaced(folder[m].err, root, archive), packed.err) << name;
            EXPECT_EQ(folder[m].status, packed.status) << name;
        }
        fs::remove(archive);
    }
}

// Four members of incompressible texts: a cut at 60% falls in the third.
std::vector<Member> fourMembers() {
    std::vector<Member> members;
    std::uint32_t seed = 12345;
    for (int i = 1; i <= 4; ++i) {
        std::string noise;
        for (int j = 0; j < 60000; ++j) {
            seed = seed * 1664525u + 1013904223u;
            noise += static_cast<char>('a' + (seed >> 24) % 26);
        }
        members.push_back({"m" + std::to_string(i) + ".mid",
                           str(file(1, 96, {text(0, 3, "member " + std::to_string(i)) + text(0, 1, noise)}))});
    }
    return members;
}

std::string record(const std::string &archive, int member) {
    return archive + "/m" + std::to_string(member) + ".mid\t0\t0\t0.000000\ttrack_name\tmember " +
           std::to_string(member) + "\n";
}

void flip(const std::string &path, std::size_t at) {
    std::string bytes = readFile(path);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A damaged archive: one message per fault, every member that can still be
// read read, and the status of a malformed file.
TEST_P(ArchiveKindTest, CutShort) {
    const ArchiveKind &kind = GetParam();
    const std::string archive = scratchDir() + "/cut" + kind.suffix;
    writeArchive(archive, kind, fourMembers());
    const std::string whole = readFile(archive);
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() * 6 / 10);
    const CommandResult result = runMidiscan({"-t", "track_name", archive});
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(1, std::count(result.err.begin(), result.err.end(), '\n')) << result.err;
    if (std::string(kind.format) == "7zip") {
        // Its index stands at its end: nothing can be read without it.
        EXPECT_EQ("", result.out);
        return;
    }
    // What stands before the cut is read (bzip2: the blocks before it).
    const std::string before = std::string(kind.filter) == "bzip2" ? record(archive, 1)
                                                                   : record(archive, 1) + record(archive, 2);
    EXPECT_EQ(0u, result.out.find(before)) << result.out;
    EXPECT_EQ(std::string::npos, result.out.find(record(archive, 4)));
}

TEST(ArchiveDamageTest, EachFaultOnceAndTheRestRead) {
    const auto kind = [](const char *name) {
        return *std::find_if(archiveKinds().begin(), archiveKinds().end(),
                             [&](const ArchiveKind &k) { return name == std::string(k.name); });
    };
    const std::vector<Member> members = fourMembers();
    const auto expectAllBut = [&](const std::string &archive, int lost, const std::string &message) {
        const CommandResult result = runMidiscan({"-t", "track_name", archive});
        std::string expected;
        for (int i = 1; i <= 4; ++i)
            if (i != lost) expected += record(archive, i);
        EXPECT_EQ(expected, result.out) << archive;
        EXPECT_EQ(message + "\n", result.err);
        EXPECT_EQ(1, result.status);
        const CommandResult kept = runMidiscan({"--malformed-ok", "-t", "track_name", archive});
        EXPECT_EQ(0, kept.status);
        EXPECT_EQ(result.err, kept.err);
    };

    // A tar header whose checksum fails: passed over to the next good one.
    const std::string tar = scratchDir() + "/damaged/bad-sum.tar";
    fs::create_directories(scratchDir() + "/damaged");
    writeArchive(tar, kind("tar"), members);
    flip(tar, readFile(tar).find("m2.mid"));
    expectAllBut(tar, 2, "midiscan: " + tar + ": Damaged tar archive");

    // A zip member whose bytes changed: its CRC fails, and its bytes are
    // not taken as they stand.
    const std::string crc = scratchDir() + "/damaged/bad-crc.zip";
    writeArchive(crc, kind("zip"), members, "zip:compression=store");
    flip(crc, readFile(crc).find("member 2") + 7);
    const CommandResult crcResult = runMidiscan({"-t", "track_name", crc});
    EXPECT_EQ(record(crc, 1) + record(crc, 3) + record(crc, 4), crcResult.out);
    EXPECT_EQ(0u, crcResult.err.find("midiscan: " + crc + "/m2.mid: ZIP bad CRC")) << crcResult.err;
    EXPECT_EQ(1, std::count(crcResult.err.begin(), crcResult.err.end(), '\n'));
    EXPECT_EQ(1, crcResult.status);

    // A CRC that fails at the end of a member whose MIDI data ends long
    // before it: what the member gave is written, the fault said after it.
    std::vector<Member> padded = members;
    padded[1].bytes += std::string(std::size_t{1} << 21, '\0');
    const std::string late = scratchDir() + "/damaged/late-crc.zip";
    writeArchive(late, kind("zip"), padded);
    std::string zipped = readFile(late);
    for (std::size_t at = 0; (at = zipped.find("PK\x03\x04", at)) != std::string::npos; at += 4)
        if (zipped.compare(at + 30, 6, "m2.mid") == 0) zipped[at + 14] = static_cast<char>(zipped[at + 14] ^ 0xff);
    for (std::size_t at = 0; (at = zipped.find("PK\x01\x02", at)) != std::string::npos; at += 4)
        if (zipped.compare(at + 46, 6, "m2.mid") == 0) zipped[at + 16] = static_cast<char>(zipped[at + 16] ^ 0xff);
    std::ofstream(late, std::ios::binary | std::ios::trunc) << zipped;
    const CommandResult lateResult = runMidiscan({"-t", "track_name", late});
    EXPECT_EQ(record(late, 1) + record(late, 2) + record(late, 3) + record(late, 4), lateResult.out);
    EXPECT_EQ(0u, lateResult.err.find("midiscan: " + late + "/m2.mid: ZIP bad CRC")) << lateResult.err;
    EXPECT_EQ(1, std::count(lateResult.err.begin(), lateResult.err.end(), '\n'));
    EXPECT_EQ(1, lateResult.status);

    // An encrypted member, and one in a method that is not read.
    const std::string secret = scratchDir() + "/damaged/secret.zip";
    writeArchive(secret, kind("zip"), members, "zip:encryption=zipcrypt", "password");
    const CommandResult encrypted = runMidiscan({"-t", "track_name", secret});
    EXPECT_EQ("", encrypted.out);
    EXPECT_EQ(4, std::count(encrypted.err.begin(), encrypted.err.end(), '\n')) << encrypted.err;
    EXPECT_NE(std::string::npos, encrypted.err.find("midiscan: " + secret + "/m1.mid: ")) << encrypted.err;
    EXPECT_EQ(1, encrypted.status);

    const std::string method = scratchDir() + "/damaged/method.zip";
    writeArchive(method, kind("zip"), members, "zip:compression=store");
    std::string bytes = readFile(method);
    // The method field of the second local header and of its central entry.
    for (std::size_t at = 0; (at = bytes.find("PK\x03\x04", at)) != std::string::npos; at += 4)
        if (bytes.compare(at + 30, 6, "m2.mid") == 0) bytes[at + 8] = 97;  // WavPack
    for (std::size_t at = 0; (at = bytes.find("PK\x01\x02", at)) != std::string::npos; at += 4)
        if (bytes.compare(at + 46, 6, "m2.mid") == 0) bytes[at + 10] = 97;
    std::ofstream(method, std::ios::binary | std::ios::trunc) << bytes;
    const CommandResult unsupported = runMidiscan({"-t", "track_name", method});
    EXPECT_EQ(record(method, 1) + record(method, 3) + record(method, 4), unsupported.out);
    EXPECT_EQ(1, std::count(unsupported.err.begin(), unsupported.err.end(), '\n')) << unsupported.err;
    EXPECT_EQ(0u, unsupported.err.find("midiscan: " + method + "/m2.mid: ")) << unsupported.err;
    EXPECT_EQ(1, unsupported.status);
}

// A member of 1 GiB that packs to a few kilobytes is read through as a
// stream: its first and last texts come out, with nothing unpacked.
TEST(ArchiveLargeTest, AGibibyteMemberThatPacksSmall) {
    const std::uint64_t size = std::uint64_t{1} << 30;
    const Bytes head = mthd(0, 1, 96);
    const Bytes first = text(0, 1, "first");
    const Bytes last = text(0, 1, "last") + endOfTrack();
    const std::uint64_t notes = (size - head.size() - 8 - first.size() - last.size()) / 4;
    const std::uint64_t trackLength = first.size() + notes * 4 + last.size();
    const std::string start = str(head + hex("4d 54 72 6b") + be32(static_cast<std::uint32_t>(trackLength)) + first);
    const std::string end = str(last);
    const std::uint64_t total = start.size() + notes * 4 + end.size();
    const ArchiveKind kind = archiveKinds()[4];  // tar.zst
    const std::string archive = scratchDir() + "/large.tar.zst";
    writeLargeMember(archive, kind, "big.mid", total, [&](std::string &buffer, std::uint64_t at) {
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            const std::uint64_t offset = at + i;
            if (offset < start.size()) {
                buffer[i] = start[offset];
            } else if (offset >= total - end.size()) {
                buffer[i] = end[offset - (total - end.size())];
            } else {
                static constexpr char kNote[] = {0x00, static_cast<char>(0x90), 0x3c, 0x40};
                buffer[i] = kNote[(offset - start.size()) % 4];
            }
        }
    });
    EXPECT_LT(fs::file_size(archive), std::uintmax_t{1} << 20);
    const CommandResult result = runMidiscan({archive});
    EXPECT_EQ(archive + "/big.mid\t0\t0\t0.000000\ttext\tfirst\n" + archive + "/big.mid\t0\t0\t0.000000\ttext\tlast\n",
              result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(0, result.status);
}

// An archive met in a folder is read there, in the walk's order; one named
// in a list is read as an operand is.
TEST(ArchivePlaceTest, InFoldersAndLists) {
    const std::string dir = scratchDir() + "/placed";
    writeScratchFile("placed/a.mid", str(file(1, 96, {text(0, 1, "a")})));
    writeScratchFile("placed/z.mid", str(file(1, 96, {text(0, 1, "z")})));
    writeArchive(dir + "/m.tgz", archiveKinds()[1], {{"in/x.mid", str(file(1, 96, {text(0, 1, "x")}))}});
    const auto line = [](const std::string &label, const char *what) {
        return label + "\t0\t0\t0.000000\ttext\t" + what + "\n";
    };
    const std::string expected = line(dir + "/a.mid", "a") + line(dir + "/m.tgz/in/x.mid", "x") + line(dir + "/z.mid", "z");
    EXPECT_EQ(expected, runMidiscan({dir}).out);
    const std::string list = writeScratchFile("placed-list", dir + "/m.tgz\n" + dir + "/a.mid\n");
    EXPECT_EQ(line(dir + "/m.tgz/in/x.mid", "x") + line(dir + "/a.mid", "a"), runMidiscan({"--files-from=" + list}).out);
}

}  // namespace

namespace {

std::string readWhole(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// --output-dir over a folder with an archive, whatever -j asks: a member's
// lyrics go to DIR/ARCHIVE/MEMBER.lrc, a member without lyrics gets no file,
// and a member whose name would leave DIR is refused and the rest read.
TEST(ArchiveOutputDirTest, MembersBelowTheArchivesName) {
    const std::string dir = scratchDir() + "/songs-packed";
    const Bytes sung = file(1, 96, {text(0, 3, "Title"), text(0, 5, "la ") + text(96, 5, "/la")});
    writeScratchFile("songs-packed/a.mid", str(sung));
    writeArchive(dir + "/set.tgz", archiveKinds()[1],
                 {{"in/x.kar", str(sung)}, {"../up.mid", str(sung)}, {"plain.mid", str(file(1, 96, {text(0, 1, "p")}))}});
    const fs::path out = fs::path(scratchDir()) / "songs-packed-out";
    const std::string lrc = "[ti:Title]\n[00:00.00]la\n[00:00.50]la\n";
    for (const char *jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        fs::remove_all(out);
        const CommandResult result = runMidiscan({"--lrc", "--output-dir=" + out.string(), "-j", jobs, dir});
        EXPECT_EQ("", result.out);
        EXPECT_EQ("midiscan: " + dir + "/set.tgz/../up.mid: the name would leave the output folder\n", result.err);
        EXPECT_EQ(2, result.status);
        EXPECT_EQ(lrc, readWhole(out / "a.lrc"));
        EXPECT_EQ(lrc, readWhole(out / "set.tgz" / "in" / "x.lrc"));
        std::size_t written = 0;
        for (const auto &entry : fs::recursive_directory_iterator(out)) written += entry.is_regular_file() ? 1u : 0u;
        EXPECT_EQ(2u, written);
        EXPECT_FALSE(fs::exists(out.parent_path() / "up.lrc"));
    }
}

}  // namespace
