#include "decode/auto_encoding.h"
#include "utf8.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_set>

namespace scan {

namespace {

// The most bytes of a file's texts above ASCII that are weighed: far more
// than a set needs to show.
constexpr std::size_t kWeighedSize = std::size_t{1} << 16;

// Points added to a set before its reading is weighed: the sets MIDI files
// are written in, windows-1252 (the commonest) ahead and the DOS pages
// behind; ties go to the earlier one.
struct KnownSet {
    std::string_view name;  // iconv's
    int prior;
    CommonBlock block;
};
constexpr KnownSet kKnownSets[] = {
    {"WINDOWS-1252", 0, CommonBlock::None}, {"WINDOWS-1250", -1, CommonBlock::None},
    {"WINDOWS-1251", -1, CommonBlock::None}, {"WINDOWS-1253", -1, CommonBlock::None},
    {"WINDOWS-1254", -1, CommonBlock::None}, {"WINDOWS-1257", -1, CommonBlock::None},
    {"WINDOWS-1258", -1, CommonBlock::None}, {"WINDOWS-1255", -1, CommonBlock::None},
    {"WINDOWS-1256", -1, CommonBlock::None}, {"CP932", -1, CommonBlock::ShiftJis},
    {"CP950", -1, CommonBlock::Big5},       {"GBK", -1, CommonBlock::Gb},
    {"CP949", -1, CommonBlock::Korean},     {"EUC-JP", -2, CommonBlock::EucJp},
    {"KOI8-R", -1, CommonBlock::None},      {"IBM437", -2, CommonBlock::None},
    {"IBM850", -2, CommonBlock::None},      {"IBM866", -2, CommonBlock::None},
};

// A set the user prefers is ahead of every known one.
constexpr int kPreferredPrior = 6;
// The detector's guess.
constexpr int kDetectorBonus = 3;
// A set that MIDI files are seldom written in (Mac, VISCII, IBM852, an ISO
// set that a Windows one extends) wins only by this much, and a quarter of a
// point per byte above ASCII, over the best of the known sets.
constexpr long kSeldomMargin = 10;

// The detector's names for the sets that the known ones extend: Windows'
// own Shift-JIS keeps ASCII's backslash and tilde, and has NEC's symbols.
struct Alias {
    std::string_view name;
    std::string_view known;
};
constexpr Alias kAliases[] = {
    {"shift_jis", "CP932"}, {"sjis", "CP932"}, {"big5", "CP950"}, {"euc-kr", "CP949"},
    {"uhc", "CP949"},       {"gb18030", "GBK"}, {"gb2312", "GBK"},
    {"iso-8859-1", "WINDOWS-1252"},
};

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool sameName(std::string_view a, std::string_view b) { return lower(a) == lower(b); }

// The known set that `name` is, or extends it; null for none.
const KnownSet *knownSet(std::string_view name) {
    const std::string spelled = lower(name);
    std::string_view target = name;
    for (const Alias &alias : kAliases)
        if (alias.name == spelled) target = alias.known;
    for (const KnownSet &set : kKnownSets)
        if (sameName(set.name, target)) return &set;
    return nullptr;
}

constexpr bool isControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

}  // namespace

struct AutoEncoding::Candidate {
    std::string name;
    int prior = 0;
    CommonBlock block = CommonBlock::None;
    bool seldom = false;
    TextDecoder *decoder = nullptr;
    std::string decoded;
    long score = 0;
};

AutoEncoding::AutoEncoding(std::vector<std::string> preferred) : preferred_(std::move(preferred)) {}
AutoEncoding::~AutoEncoding() = default;

void AutoEncoding::startFile() {
    chosen_ = nullptr;
    heldBytes_ = 0;
    allUtf8_ = true;
    anyAbove7F_ = false;
}

bool AutoEncoding::admit(const TextEvent &event) {
    if (heldBytes_ + event.length > kSampleSize) return false;
    heldBytes_ += event.length;
    if (!isAscii(event.data, event.length)) {
        anyAbove7F_ = true;
        if (allUtf8_) allUtf8_ = isValidUtf8(event.data, event.length);
    }
    return true;
}

TextDecoder *AutoEncoding::decoderFor(const std::string &name) {
    for (auto &entry : decoders_)
        if (entry.first == name) return entry.second.get();
    auto decoder = std::make_unique<TextDecoder>();
    if (!decoder->open(name)) decoder = nullptr;
    decoders_.emplace_back(name, std::move(decoder));
    return decoders_.back().second.get();
}

TextDecoder &AutoEncoding::settle(const HeldEvents &held, const TextEvent *also) {
    if (chosen_ != nullptr) return *chosen_;
    bool allUtf8 = allUtf8_;
    if (also != nullptr && !isAscii(also->data, also->length))
        allUtf8 = allUtf8 && isValidUtf8(also->data, also->length);
    if (allUtf8) {
        chosen_ = decoderFor("UTF-8");
        return *chosen_;
    }
    // The texts with bytes above ASCII, one per line, up to the size weighed.
    // A text that repeats counts once: a file's one misread data byte, over
    // and over, says little of its set. A control byte (but tab, line feed
    // and carriage return) starts MIDI data misread as text (a broken file's
    // running status, say): a text is weighed up to its first one, and
    // whole only when no text has words above ASCII.
    std::string sample;
    std::string data;
    std::unordered_set<std::string_view> seen;
    auto take = [&](const TextEvent &event) {
        if (isAscii(event.data, event.length)) return;
        std::size_t words = 0;
        while (words < event.length && !isControl(event.data[words])) ++words;
        const bool hasWords = !isAscii(event.data, words);
        std::string &into = hasWords ? sample : data;
        // A text longer than the size weighed is weighed up to that size:
        // each candidate set decodes the whole sample.
        const std::size_t length = std::min(hasWords ? words : event.length, kWeighedSize);
        if (into.size() >= kWeighedSize) return;
        if (!seen.emplace(reinterpret_cast<const char *>(event.data), length).second) return;
        into.append(reinterpret_cast<const char *>(event.data), length) += '\n';
    };
    held.forEach(take);
    if (also != nullptr) take(*also);
    return choose(sample.empty() ? data : sample);
}

TextDecoder &AutoEncoding::choose(const std::string &sample) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(sample.data());
    std::vector<Candidate> candidates;
    auto add = [&](std::string name, int prior, CommonBlock block, bool seldom) {
        for (const Candidate &c : candidates)
            if (sameName(c.name, name)) return;
        Candidate candidate;
        candidate.name = std::move(name);
        candidate.prior = prior;
        candidate.block = block;
        candidate.seldom = seldom;
        candidates.push_back(std::move(candidate));
    };
    for (const std::string &name : preferred_) {
        const KnownSet *known = knownSet(name);
        add(name, kPreferredPrior, known != nullptr ? known->block : CommonBlock::None, false);
    }
    for (const KnownSet &set : kKnownSets) add(std::string(set.name), set.prior, set.block, false);
    const std::string guess = detector_.guess(bytes, sample.size());
    const KnownSet *guessed = knownSet(guess);
    const std::string guessName = guessed != nullptr ? std::string(guessed->name) : guess;
    if (!guess.empty() && guessed == nullptr) add(guess, 0, CommonBlock::None, true);

    std::size_t above7F = 0;
    for (std::size_t i = 0; i < sample.size(); ++i) above7F += bytes[i] >= 0x80 ? 1 : 0;
    for (Candidate &c : candidates) {
        c.decoder = decoderFor(c.name);
        // A set that moves ASCII letters (UTF-16, named from a byte order
        // mark among the texts, for one) would garble every ASCII text.
        if (c.decoder == nullptr || !c.decoder->keepsAsciiLetters()) {
            c.decoder = nullptr;
            continue;
        }
        c.decoder->decode(bytes, sample.size(), c.decoded);
        c.score = readingScore(c.decoded) + commonBlockScore(c.block, bytes, sample.size()) + c.prior;
        if (sameName(c.name, guessName)) c.score += kDetectorBonus;
    }
    const Candidate *best = nullptr;
    const Candidate *bestSeldom = nullptr;
    for (Candidate &c : candidates) {
        if (c.decoder == nullptr) continue;
        const Candidate *&slot = c.seldom ? bestSeldom : best;
        if (slot == nullptr || c.score > slot->score) slot = &c;
    }
    if (bestSeldom != nullptr &&
        (best == nullptr ||
         bestSeldom->score >= best->score + kSeldomMargin + static_cast<long>(above7F / 4)))
        best = bestSeldom;
    // The same text in a set that more files are written in: that set.
    for (const Candidate &c : candidates)
        if (best != nullptr && c.decoder != nullptr && !c.seldom && c.prior > best->prior &&
            c.decoded == best->decoded)
            best = &c;
    chosen_ = best != nullptr ? best->decoder : decoderFor("WINDOWS-1252");
    return *chosen_;
}

TextDecoder &AutoEncoding::readerOf(const TextEvent &event) {
    if (chosen_->bytewise()) {
        // Invalid in the set: a byte that decodes to U+FFFD, found once.
        if (invalidFor_ != chosen_) {
            const std::string_view replacement(kReplacement);
            for (unsigned c = 0; c < 256; ++c)
                invalid_[c] = chosen_->byteText(static_cast<unsigned char>(c)) == replacement;
            invalidFor_ = chosen_;
        }
        bool readable = true;
        for (std::size_t i = 0; i < event.length && readable; ++i) readable = !invalid_[event.data[i]];
        if (readable) return *chosen_;
    } else if (chosen_->name() == "UTF-8") {
        if (isValidUtf8(event.data, event.length)) return *chosen_;
    } else if (isAscii(event.data, event.length) && chosen_->keepsAscii()) {
        return *chosen_;
    } else {
        // Invalid in the set: the decoding holds a U+FFFD the bytes do not.
        const std::string_view bytes(reinterpret_cast<const char *>(event.data), event.length);
        scratch_.clear();
        chosen_->decode(event.data, event.length, scratch_);
        if (scratch_.find(kReplacement) == std::string::npos || bytes.find(kReplacement) != std::string::npos)
            return *chosen_;
    }
    if (isValidUtf8(event.data, event.length)) return *decoderFor("UTF-8");
    TextDecoder *kept = chosen_;
    TextDecoder &best = choose(std::string(reinterpret_cast<const char *>(event.data),
                                           std::min(event.length, kWeighedSize)));
    chosen_ = kept;
    return best;
}

}  // namespace scan
