#include "decode/auto_encoding.h"
#include "decode/charset_names.h"
#include "decode/language_score.h"
#include "decode/seen_texts.h"
#include "utf8.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>

namespace scan {

namespace {

// The most bytes of a file's texts above ASCII that are weighed: far more
// than a set needs to show.
constexpr std::size_t kWeighedSize = std::size_t{1} << 13;
// The most bytes of its ASCII texts: they tell the file's language (the
// Italian words of a lyric whose few accented syllables could be
// Vietnamese), the same in every set.
constexpr std::size_t kAsciiWeighedSize = std::size_t{1} << 9;

constexpr std::size_t kLanguagesMost = 8;
using Languages = std::array<std::string_view, kLanguagesMost>;

constexpr Languages kWestern = {"en", "fr", "de", "es", "it", "pt"};
constexpr Languages kCentral = {"pl", "cs", "sk", "hu", "sl", "hr", "ro", "de"};
constexpr Languages kCyrillic = {"ru", "uk", "bg", "sr"};
constexpr Languages kBaltic = {"lt", "lv", "et"};

// The sets that MIDI files are written in, each with the languages it
// serves and its prior: what it costs, in half bits, to take a file for one
// of that set before its texts are read: -log2 of about how many files of
// the world's are in the set, against windows-1252 (the commonest). An ISO
// set reads like the Windows set of its language in most bytes: where they
// read alike, the Windows set is taken.
struct KnownSet {
    std::string_view name;  // as charset_names.h shows it
    long prior;
    Languages languages;
};
constexpr KnownSet kKnownSets[] = {
    {"windows-1252", 0, kWestern},
    {"windows-1250", 6, kCentral},
    {"windows-1251", 4, kCyrillic},
    {"windows-1253", 6, {"el"}},
    {"windows-1254", 6, {"tr"}},
    {"windows-1255", 6, {"he"}},
    {"windows-1256", 6, {"ar"}},
    {"windows-1257", 8, kBaltic},
    {"windows-1258", 6, {"vi"}},
    {"windows-874", 6, {"th"}},
    {"Shift_JIS", 6, {"ja"}},
    {"GB18030", 6, {"zh-Hans"}},
    {"Big5", 6, {"zh-Hant"}},
    {"EUC-KR", 6, {"ko"}},
    {"EUC-JP", 8, {"ja"}},
    {"KOI8-R", 8, {"ru", "bg"}},
    {"KOI8-U", 10, {"uk", "ru"}},
    {"IBM866", 8, {"ru", "uk", "bg"}},
    {"IBM437", 8, {"en", "fr", "de", "es"}},
    {"IBM850", 8, kWestern},
    {"IBM852", 10, kCentral},
    {"macintosh", 10, kWestern},
    {"ISO-8859-15", 6, kWestern},
    {"ISO-8859-2", 8, kCentral},
    {"ISO-8859-5", 8, kCyrillic},
    {"ISO-8859-7", 10, {"el"}},
    {"ISO-8859-8", 10, {"he"}},
    {"ISO-8859-9", 10, {"tr"}},
    {"ISO-8859-11", 10, {"th"}},
    {"ISO-8859-13", 12, kBaltic},
};

// The ASCII texts are weighed for the sets whose texts above ASCII read
// within this much of the best: 24 bits.
constexpr long kAsciiMargin = 48;
// A set the user prefers costs this much less than its prior.
constexpr long kPreferredBonus = 16;
// The detector's guess costs this much less, per byte above ASCII, up to
// kDetectorMost: a text too short for the detector to tell gets little.
constexpr long kDetectorPerByte = 1;
constexpr long kDetectorMost = 24;
// A set that the detector names and that MIDI files are seldom written in
// (VISCII, Mac Central European, ...) is taken only when it costs this
// much less than the best of the known sets, and a half bit less per byte
// above ASCII.
constexpr long kSeldomMargin = 20;

// The detector's names for sets that known ones extend or stand for.
struct Alias {
    std::string_view name;
    std::string_view known;
};
constexpr Alias kDetectorAliases[] = {
    {"ISO-8859-1", "windows-1252"}, {"GBK", "GB18030"}, {"TIS-620", "windows-874"},
    {"US-ASCII", "windows-1252"},
};

const KnownSet *knownSet(std::string_view shown) {
    for (const KnownSet &set : kKnownSets)
        if (set.name == shown) return &set;
    return nullptr;
}

std::string detectorSet(const std::string &guess) {
    std::string shown = shownCharsetName(guess);
    for (const Alias &alias : kDetectorAliases)
        if (alias.name == shown) shown = std::string(alias.known);
    return shown;
}

constexpr bool isControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// The words of `text` (UTF-8) with a character above ASCII, a space apart.
std::string wordsAboveAscii(const std::string &text) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        bool above = false;
        while (end < text.size() && text[end] != ' ' && text[end] != '\n' && text[end] != '\t') {
            above = above || static_cast<unsigned char>(text[end]) >= 0x80;
            ++end;
        }
        if (above) out.append(text, start, end - start) += ' ';
        start = end + 1;
    }
    return out;
}

// The bytes of a text within kAsciiContext of a byte above ASCII, a space
// where others are left out: a long run of ASCII, weighed in each set's
// languages, would outweigh the words that tell the sets apart, while the
// ASCII beside them tells their language.
constexpr std::size_t kAsciiContext = 32;
void appendNearAbove(std::string &out, const unsigned char *data, std::size_t length) {
    std::size_t written = 0;  // the end of what is written
    bool any = false;
    for (std::size_t i = 0; i < length; ++i) {
        if (data[i] < 0x80) continue;
        const std::size_t from = i > kAsciiContext ? i - kAsciiContext : 0;
        const std::size_t to = std::min(length, i + kAsciiContext + 1);
        if (any && from > written) out += ' ';
        const std::size_t start = std::max(from, written);
        if (to > start) out.append(reinterpret_cast<const char *>(data) + start, to - start);
        written = std::max(written, to);
        any = true;
    }
}

bool hasJisShift(const unsigned char *data, std::size_t length) {
    for (std::size_t i = 0; i + 2 < length; ++i)
        if (data[i] == 0x1B && data[i + 1] == '$' && (data[i + 2] == 'B' || data[i + 2] == '@')) return true;
    return false;
}

}  // namespace

// A set's languages, found by name in the tables (once per run).
struct AutoEncoding::Resolved {
    const Languages *languages;
    Language list[kLanguagesMost];
    std::size_t count;
};

struct AutoEncoding::Candidate {
    std::string name;
    std::string shown;
    long prior = 0;
    const Languages *languages = nullptr;  // null: every language
    bool seldom = false;
    TextDecoder *decoder = nullptr;
    std::string decoded;  // the sample, decoded
    std::size_t decodedHash = 0;
    long cost = 0;
    bool outrun = false;  // by more than kAsciiMargin on the texts above ASCII
};

AutoEncoding::AutoEncoding(std::vector<std::string> preferred) : preferred_(std::move(preferred)) {}
AutoEncoding::~AutoEncoding() = default;

void AutoEncoding::startFile() {
    chosen_ = nullptr;
    heldBytes_ = 0;
    allUtf8_ = true;
    allUtf16_ = true;
    anyAbove7F_ = false;
    anyShift_ = false;
}

void AutoEncoding::note(const TextEvent &event) {
    if (!isAscii(event.data, event.length)) {
        anyAbove7F_ = true;
        if (allUtf8_) allUtf8_ = isValidUtf8(event.data, event.length);
        const bool utf16 = event.length % 2 == 0 && event.length >= 2 &&
                           ((event.data[0] == 0xFF && event.data[1] == 0xFE) ||
                            (event.data[0] == 0xFE && event.data[1] == 0xFF));
        allUtf16_ = allUtf16_ && utf16;
    } else if (!anyShift_) {
        anyShift_ = hasJisShift(event.data, event.length);
    }
}

bool AutoEncoding::admit(const TextEvent &event) {
    if (heldBytes_ + event.length > kSampleSize) return false;
    heldBytes_ += event.length;
    note(event);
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
    if (also != nullptr) note(*also);
    if (allUtf8_) {
        chosen_ = decoderFor("UTF-8");
        // Seven-bit texts that shift into JIS X 0208, and read in it.
        if (anyShift_ && !anyAbove7F_) {
            TextDecoder *jis = decoderFor("ISO-2022-JP");
            bool clean = jis != nullptr;
            std::string decoded;
            auto check = [&](const TextEvent &event) {
                if (!clean || !hasJisShift(event.data, event.length)) return;
                decoded.clear();
                jis->decode(event.data, event.length, decoded);
                clean = decoded.find(kReplacement) == std::string::npos;
            };
            held.forEach(check);
            if (also != nullptr) check(*also);
            if (clean) chosen_ = jis;
        }
        return *chosen_;
    }
    if (allUtf16_ && anyAbove7F_) {
        if (TextDecoder *utf16 = decoderFor("UTF-16")) {
            chosen_ = utf16;
            return *chosen_;
        }
    }
    // The texts with bytes above ASCII, one per line, up to the size weighed.
    // A text that repeats counts once: a file's one misread data byte, over
    // and over, says little of its set. A control byte (but tab, line feed
    // and carriage return) starts MIDI data misread as text (a broken file's
    // running status, say): a text is weighed up to its first one, and
    // whole only when no text has words above ASCII.
    std::string sample;
    std::string data;
    SeenTexts seen;
    std::string ascii;
    // Where a text's words end: at its first control byte, or at an 0xFF
    // before one (a meta event's start).
    auto wordsOf = [](const TextEvent &event) {
        std::size_t words = 0;
        while (words < event.length && !isControl(event.data[words]) &&
               !(event.data[words] == 0xFF && words + 1 < event.length && isControl(event.data[words + 1])))
            ++words;
        return words;
    };
    auto take = [&](const TextEvent &event) {
        if (isAscii(event.data, event.length)) {
            if (ascii.size() < kAsciiWeighedSize &&
                seen.insert(std::string_view(reinterpret_cast<const char *>(event.data), event.length))) {
                const std::size_t room = kAsciiWeighedSize - ascii.size();
                for (std::size_t i = 0; i < event.length && i < room; ++i)
                    ascii += isControl(event.data[i]) ? ' ' : static_cast<char>(event.data[i]);
                ascii += '\n';
            }
            return;
        }
        const std::size_t words = wordsOf(event);
        const bool hasWords = !isAscii(event.data, words);
        std::string &into = hasWords ? sample : data;
        // A text longer than the size weighed is weighed up to that size:
        // each candidate set decodes the whole sample.
        const std::size_t length = std::min(hasWords ? words : event.length, kWeighedSize);
        if (into.size() >= kWeighedSize) return;
        if (!seen.insert(std::string_view(reinterpret_cast<const char *>(event.data), length))) return;
        if (!hasWords) {
            into.append(reinterpret_cast<const char *>(event.data), length) += '\n';
            return;
        }
        appendNearAbove(into, event.data, length);
        into += '\n';
    };
    held.forEach(take);
    if (also != nullptr) take(*also);
    return choose(sample.empty() ? data : sample, ascii);
}

TextDecoder &AutoEncoding::choose(const std::string &sample, const std::string &ascii, const TextEvent *toRead) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(sample.data());
    std::vector<Candidate> candidates;
    // `shown`: the set's name as charset_names.h spells it.
    auto add = [&](const std::string &name, std::string shown, long prior, const Languages *languages,
                   bool seldom) {
        for (const Candidate &c : candidates)
            if (c.shown == shown) return;
        Candidate candidate;
        candidate.name = name;
        candidate.shown = std::move(shown);
        candidate.prior = prior;
        candidate.languages = languages;
        candidate.seldom = seldom;
        candidates.push_back(std::move(candidate));
    };
    for (const std::string &name : preferred_) {
        std::string shown = shownCharsetName(name);
        const KnownSet *known = knownSet(shown);
        add(name, std::move(shown), (known != nullptr ? known->prior : 0) - kPreferredBonus,
            known != nullptr ? &known->languages : nullptr, false);
    }
    for (const KnownSet &set : kKnownSets)
        add(std::string(set.name), std::string(set.name), set.prior, &set.languages, false);
    const std::string guess = detectorSet(detector_.guess(bytes, sample.size()));
    // UTF-8, UTF-16 and ISO-2022-JP are told by their structure, above.
    if (!guess.empty() && guess.compare(0, 4, "UTF-") != 0 && guess != "ISO-2022-JP" &&
        knownSet(guess) == nullptr)
        add(guess, guess, 0, nullptr, true);

    std::size_t above7F = 0;
    for (std::size_t i = 0; i < sample.size(); ++i) above7F += bytes[i] >= 0x80 ? 1 : 0;
    const long detectorBonus = std::min(kDetectorMost, kDetectorPerByte * static_cast<long>(above7F));
    Language all[64];
    const std::size_t allCount = allLanguages(all, std::size(all));
    // The ASCII texts' cost in each language, found once.
    std::vector<std::pair<Language, long>> asciiCosts;
    auto asciiCost = [&](const Language &language) {
        if (ascii.empty()) return 0L;
        for (const auto &entry : asciiCosts)
            if (entry.first.kind == language.kind && entry.first.table == language.table) return entry.second;
        asciiCosts.emplace_back(language, languageCost(language, ascii));
        return asciiCosts.back().second;
    };
    // Costs found, by decoded sample and language: sets that read the
    // sample alike and serve a language are weighed in it once.
    struct Found {
        const std::string *decoded;
        std::size_t decodedHash;  // compared first: most samples differ
        Language language;
        const Languages *languages;  // the set's, whose names the texts may carry
        long cost;  // of the decoded sample alone
    };
    std::vector<Found> found;
    auto resolve = [&](const Languages *languages) -> const Resolved * {
        for (const auto &r : resolved_)
            if (r->languages == languages) return r.get();
        auto r = std::make_unique<Resolved>(Resolved{languages, {}, 0});
        for (std::string_view code : *languages)
            if (!code.empty() && findLanguage(code, r->list[r->count])) ++r->count;
        resolved_.push_back(std::move(r));
        return resolved_.back().get();
    };
    auto costOf = [&](const Candidate &c, const Language &language) {
        for (const Found &f : found)
            if (f.decodedHash == c.decodedHash && f.language.kind == language.kind &&
                f.language.table == language.table && f.languages == c.languages && *f.decoded == c.decoded)
                return f.cost;
        // The set's languages, for the names its texts may carry.
        const Resolved *names = c.languages == nullptr ? nullptr : resolve(c.languages);
        const long cost = names == nullptr ? languageCost(language, c.decoded, nullptr, 0)
                                           : languageCost(language, c.decoded, names->list, names->count);
        found.push_back({&c.decoded, c.decodedHash, language, c.languages, cost});
        return cost;
    };
    auto eachLanguage = [&](const Candidate &c, auto &&weigh) {
        if (c.languages == nullptr) {
            for (std::size_t i = 0; i < allCount; ++i) weigh(all[i]);
            return;
        }
        const Resolved *languages = resolve(c.languages);
        for (std::size_t i = 0; i < languages->count; ++i) weigh(languages->list[i]);
    };
    // First the texts above ASCII alone, in each candidate's likeliest
    // language; then, for the candidates within kAsciiMargin of the best,
    // the ASCII texts too (weighing them in every language is most of the
    // time spent).
    long bestAlone = -1;
    for (Candidate &c : candidates) {
        c.decoder = decoderFor(c.name);
        // A set that moves ASCII letters (UTF-16 without its mark, EBCDIC)
        // would garble every ASCII text.
        if (c.decoder == nullptr || !c.decoder->keepsAsciiLetters() ||
            (toRead != nullptr && !reads(*c.decoder, *toRead))) {
            c.decoder = nullptr;
            continue;
        }
        c.decoder->decode(bytes, sample.size(), c.decoded);
        c.decodedHash = std::hash<std::string>{}(c.decoded);
        long best = -1;
        eachLanguage(c, [&](const Language &language) {
            const long cost = costOf(c, language);
            if (best < 0 || cost < best) best = cost;
        });
        c.cost = best + c.prior - (c.decoder->name() == guess ? detectorBonus : 0);
        if (bestAlone < 0 || c.cost < bestAlone) bestAlone = c.cost;
    }
    for (Candidate &c : candidates) {
        if (c.decoder == nullptr) continue;
        if (c.cost > bestAlone + kAsciiMargin) {
            c.outrun = true;
            continue;
        }
        long best = -1;
        eachLanguage(c, [&](const Language &language) {
            const long cost = costOf(c, language) + asciiCost(language);
            if (best < 0 || cost < best) best = cost;
        });
        c.cost = best + c.prior - (c.decoder->name() == guess ? detectorBonus : 0);
    }
    const Candidate *best = nullptr;
    const Candidate *bestSeldom = nullptr;
    for (const Candidate &c : candidates) {
        if (c.decoder == nullptr || c.outrun) continue;
        const Candidate *&slot = c.seldom ? bestSeldom : best;
        if (slot == nullptr || c.cost < slot->cost) slot = &c;
    }
    if (bestSeldom != nullptr &&
        (best == nullptr ||
         bestSeldom->cost + kSeldomMargin + static_cast<long>(above7F) <= best->cost))
        best = bestSeldom;
    // The same texts in another set: which language their ASCII words are
    // in says nothing of the set then (romaji reads like Estonian), nor does
    // the detector's guess, so their words above ASCII alone choose, with
    // the sets' priors.
    if (best != nullptr) {
        const std::string words = wordsAboveAscii(best->decoded);
        const Candidate *chosen = nullptr;
        long chosenCost = 0;
        for (const Candidate &c : candidates) {
            if (c.decoder == nullptr || c.seldom || c.decoded != best->decoded) continue;
            long cost = -1;
            const Resolved *names = c.languages == nullptr ? nullptr : resolve(c.languages);
            eachLanguage(c, [&](const Language &language) {
                const long wordsCost = names == nullptr ? languageCost(language, words, nullptr, 0)
                                                        : languageCost(language, words, names->list, names->count);
                if (cost < 0 || wordsCost < cost) cost = wordsCost;
            });
            cost += c.prior;  // the detector's guess says nothing between two such
            if (chosen == nullptr || cost < chosenCost) {
                chosen = &c;
                chosenCost = cost;
            }
        }
        if (chosen != nullptr) best = chosen;
    }
    if (best == nullptr && toRead != nullptr) return *chosen_;
    chosen_ = best != nullptr ? best->decoder : decoderFor("windows-1252");
    return *chosen_;
}

bool AutoEncoding::reads(TextDecoder &decoder, const TextEvent &event) {
    // Invalid in the set: the decoding holds a U+FFFD the bytes do not.
    const std::string_view bytes(reinterpret_cast<const char *>(event.data), event.length);
    scratch_.clear();
    decoder.decode(event.data, event.length, scratch_);
    return scratch_.find(kReplacement) == std::string::npos || bytes.find(kReplacement) != std::string::npos;
}

TextDecoder &AutoEncoding::readerOfOther(const TextEvent &event) {
    // What the set chosen cannot read, found once: a byte that decodes to
    // U+FFFD (in a bytewise set), or a malformed sequence (in UTF-8).
    if (invalidFor_ != chosen_) {
        invalidFor_ = chosen_;
        chosenBytewise_ = chosen_->bytewise();
        chosenUtf8_ = chosen_->name() == "UTF-8";
        invalid_.fill(0);
        if (chosenBytewise_) {
            const std::string_view replacement(kReplacement);
            for (unsigned c = 0; c < 256; ++c)
                invalid_[c] = chosen_->byteText(static_cast<unsigned char>(c)) == replacement ? 1 : 0;
        }
        // The inline test of readerOf() can serve now.
        return readerOf(event);
    }
    if (chosenBytewise_) {
        // readerOf() found a byte that the set cannot read.
    } else if (chosenUtf8_) {
        if (isValidUtf8(event.data, event.length)) return *chosen_;
    } else if (isAscii(event.data, event.length) && chosen_->keepsAscii()) {
        return *chosen_;
    } else if (reads(*chosen_, event)) {
        return *chosen_;
    }
    if (isValidUtf8(event.data, event.length)) return *decoderFor("UTF-8");
    // Its bytes above ASCII and the ASCII beside them are weighed (see
    // appendNearAbove), as many as the size weighed holds.
    std::string words;
    appendNearAbove(words, event.data, event.length);
    if (words.size() > kWeighedSize) {
        const std::size_t cut = words.rfind(' ', kWeighedSize);  // on a word's end
        words.resize(cut == std::string::npos ? kWeighedSize : cut);
    }
    TextDecoder *kept = chosen_;
    TextDecoder &best = choose(words, std::string(), &event);
    chosen_ = kept;
    return best;
}

}  // namespace scan
