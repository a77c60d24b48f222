// Fuzz target: the whole midiscan scan of one input, in every output mode.
// Each mode reads the input twice in one run, as two files, and requires:
// the same output and the same report both times (nothing leaks from one
// file into the next, a failed read included); every TSV record one line of
// six fields (seven with --hex); every JSON line a JSON object, valid UTF-8;
// all output valid UTF-8; --lyrics and --lrc reading every file that the
// record modes read; --lrc's lines those of --lyrics (brackets in their
// full-width forms), each with its time before it or none, after a [ti:] and
// an [ar:] line or none; --summary one record of eleven fields whose
// status is the outcome; and the TSV records the same whether they wait for
// the file's end or are written as read from its first text on, where no
// tempo event is left to read.
#include "records/formatted_sink.h"
#include "scanner.h"
#include "utf8.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The line of a broken invariant goes to standard error before the abort.
void require(bool holds, int line = __builtin_LINE()) {
    if (holds) return;
    std::fprintf(stderr, "scan_fuzzer.cpp:%d: invariant broken\n", line);
    std::abort();
}

// A strict RFC 8259 value check, enough for one line of midiscan's JSON.
class JsonCheck {
public:
    explicit JsonCheck(std::string_view text) : s_(text) {}
    bool object() {
        if (!take('{')) return false;
        if (take('}')) return true;
        do {
            if (!string() || !take(':') || !value()) return false;
        } while (take(','));
        return take('}') && i_ == s_.size();
    }

private:
    bool take(char c) {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    bool digits() {
        const std::size_t start = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
        return i_ > start;
    }
    bool number() {
        take('-');
        if (take('0')) {
        } else if (!digits()) {
            return false;
        }
        if (take('.') && !digits()) return false;
        if (take('e') || take('E')) {
            if (!take('+')) take('-');
            if (!digits()) return false;
        }
        return true;
    }
    bool string() {
        if (!take('"')) return false;
        while (i_ < s_.size()) {
            const auto c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                ++i_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                ++i_;
                if (i_ >= s_.size()) return false;
                const char e = s_[i_++];
                if (e == 'u') {
                    for (int k = 0; k < 4; ++k, ++i_)
                        if (i_ >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[i_])))
                            return false;
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    return false;
                }
                continue;
            }
            ++i_;
        }
        return false;
    }
    bool value() {
        if (i_ < s_.size() && s_[i_] == '"') return string();
        if (s_.compare(i_, 4, "null") == 0) {
            i_ += 4;
            return true;
        }
        return number();
    }
    std::string_view s_;
    std::size_t i_ = 0;
};

struct Mode {
    scan::ScanSettings::Format format;
    const char *encoding;
    bool hex;
    bool words = false;  // --lrc=words
    bool summary = false;
};

constexpr Mode kModes[] = {
    {scan::ScanSettings::Format::Tsv, "auto", false},
    {scan::ScanSettings::Format::Tsv, "latin1", true},
    {scan::ScanSettings::Format::Json, "auto", true},
    {scan::ScanSettings::Format::Json, "shift_jis", false},
    {scan::ScanSettings::Format::Lyrics, "auto", false},
    {scan::ScanSettings::Format::Lyrics, "utf-8", false},
    // After --lyrics in the same set: its lines are checked against them.
    {scan::ScanSettings::Format::Lrc, "utf-8", false},
    {scan::ScanSettings::Format::Lrc, "auto", false, true},
    {scan::ScanSettings::Format::Tsv, "auto", false, false, true},
    {scan::ScanSettings::Format::Json, "latin1", false, false, true},
};

struct Run {
    std::string out;
    std::string reports;
    scan::Outcome outcome;
};

Run scanOnce(scan::Scanner &scanner, scan::Output &out, std::string &captured,
             std::string &reports, const std::uint8_t *data, std::size_t size) {
    scan::InputFile in;
    in.openMemory(data, size);
    captured.clear();
    reports.clear();
    const scan::Outcome outcome = scanner.scan(in, "in.mid", false);
    require(out.flush());
    return {captured, reports, outcome};
}

void checkLines(const Mode &mode, const std::string &out) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(out.data());
    require(scan::isValidUtf8(bytes, out.size()));
    require(out.empty() || out.back() == '\n');
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        const std::string_view line(out.data() + start, end - start);
        start = end + 1;
        if (mode.format == scan::ScanSettings::Format::Tsv) {
            std::size_t tabs = 0;
            for (char c : line) tabs += c == '\t';
            require(tabs == (mode.summary ? 10u : mode.hex ? 6u : 5u));
            require(line.find('\r') == std::string_view::npos);
        } else if (mode.format == scan::ScanSettings::Format::Json) {
            require(JsonCheck(line).object());
        } else {
            for (char c : line) require(static_cast<unsigned char>(c) >= 0x20 || c == '\t');
        }
    }
}

std::vector<std::string_view> linesOf(std::string_view out) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0, end; start < out.size(); start = end + 1) {
        end = out.find('\n', start);
        lines.push_back(out.substr(start, end - start));
    }
    return lines;
}

// "[mm:ss.xx]" and more minutes, or "<mm:ss.xx>".
bool isTime(std::string_view stamp, char open, char close) {
    if (stamp.size() < 10 || stamp.front() != open || stamp.back() != close) return false;
    const std::string_view inside = stamp.substr(1, stamp.size() - 2);
    const std::size_t colon = inside.size() - 6;
    for (std::size_t i = 0; i < inside.size(); ++i) {
        const char c = inside[i];
        if (i == colon ? c != ':' : i == colon + 3 ? c != '.' : !std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// An LRC line with the full-width brackets it writes for the text's own.
std::string narrowed(std::string_view line) {
    static constexpr std::pair<std::string_view, char> kWide[] = {
        {"\xEF\xBC\xBB", '['}, {"\xEF\xBC\xBD", ']'}, {"\xEF\xBC\x9C", '<'}, {"\xEF\xBC\x9E", '>'}};
    std::string out;
    for (std::size_t i = 0; i < line.size();) {
        bool wide = false;
        for (const auto &[form, ascii] : kWide) {
            if (line.substr(i, form.size()) != form) continue;
            out += ascii;
            i += form.size();
            wide = true;
            break;
        }
        if (!wide) out += line[i++];
    }
    return out;
}

// --lrc's lines against --lyrics's for the same input.
void checkLrc(const std::string &lrc, const std::string &lyrics) {
    std::vector<std::string_view> timed = linesOf(lrc);
    const std::vector<std::string_view> plain = linesOf(lyrics);
    for (const char *tag : {"[ti:", "[ar:"}) {
        if (timed.size() > plain.size() && timed.front().substr(0, 4) == tag) {
            require(timed.front().back() == ']');
            timed.erase(timed.begin());
        }
    }
    require(timed.size() == plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // A text's own full-width brackets read as the LRC's do.
        const std::string have = narrowed(timed[i]);
        const std::string wanted = narrowed(plain[i]);
        const std::string_view want = wanted;
        if (have == want) continue;
        require(have.size() > want.size() && std::string_view(have).substr(have.size() - want.size()) == want &&
                isTime(std::string_view(have).substr(0, have.size() - want.size()), '[', ']'));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    bool readByRecords = false;
    bool first = true;
    std::string lyrics;  // the last --lyrics output
    for (const Mode &mode : kModes) {
        scan::ScanSettings settings;
        settings.format = mode.format;
        settings.encoding = mode.encoding;
        settings.hex = mode.hex;
        settings.lrcWords = mode.words;
        settings.summary = mode.summary;
        settings.types.fill(true);
        std::string captured;
        std::string reports;
        scan::Output out(-1, &captured);
        scan::FormattedSink sink(out, settings.format == scan::ScanSettings::Format::Json, settings.hex,
                                 settings.header);
        scan::Scanner scanner(settings, sink,
                              [&](std::string_view label, std::string_view message) {
                                  reports.append(label).append(": ").append(message) += '\n';
                              });
        const Run once = scanOnce(scanner, out, captured, reports, data, size);
        const Run twice = scanOnce(scanner, out, captured, reports, data, size);
        require(once.out == twice.out && once.reports == twice.reports &&
                once.outcome == twice.outcome);
        if (mode.format == scan::ScanSettings::Format::Tsv && !mode.summary) {
            settings.streamAfter = 0;
            scan::Scanner streaming(settings, sink, [&](std::string_view label, std::string_view message) {
                reports.append(label).append(": ").append(message) += '\n';
            });
            const Run streamed = scanOnce(streaming, out, captured, reports, data, size);
            require(streamed.out == once.out && streamed.reports == once.reports && streamed.outcome == once.outcome);
        }
        require(once.outcome == scan::Outcome::Read || once.outcome == scan::Outcome::Malformed);
        require((once.outcome == scan::Outcome::Read) == once.reports.empty());
        checkLines(mode, once.out);
        if (mode.format == scan::ScanSettings::Format::Lyrics) lyrics = once.out;
        if (mode.format == scan::ScanSettings::Format::Lrc && !mode.words) checkLrc(once.out, lyrics);
        if (mode.summary) {
            const bool ok = once.outcome == scan::Outcome::Read;
            require(std::count(once.out.begin(), once.out.end(), '\n') == 1);
            require(once.out.find(mode.format == scan::ScanSettings::Format::Json
                                      ? (ok ? "\"status\":\"ok\"" : "\"status\":\"malformed\"")
                                      : (ok ? "\tok\t" : "\tmalformed\t")) != std::string::npos);
        }
        // Every mode reads the file alike: --lyrics too never fails on a file
        // the reader accepts.
        const bool read = once.outcome == scan::Outcome::Read;
        if (first) readByRecords = read;
        require(read == readByRecords);
        first = false;
    }
    return 0;
}
