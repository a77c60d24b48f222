#include "session.h"
#include "decode/text_decoder.h"

#include <cstring>
#include <mutex>

namespace pyscan {

namespace {

// The reader's hooks and state are process-wide: one read at a time, in
// whatever thread and by whichever session.
std::mutex g_reader;

scan::ScanSettings engineSettings(const SessionSettings &given) {
    scan::ScanSettings settings;
    settings.format = scan::ScanSettings::Format::Json;
    if (given.mode == Mode::Lyrics) settings.format = scan::ScanSettings::Format::Lyrics;
    if (given.mode == Mode::Lrc) settings.format = scan::ScanSettings::Format::Lrc;
    settings.lrcWords = given.words;
    settings.summary = given.mode == Mode::Summary;
    settings.types.fill(given.types.empty());
    for (int type : given.types)
        if (type >= 1 && type <= 15) settings.types[static_cast<std::size_t>(type)] = true;
    settings.encoding = given.encoding;
    settings.preferred = given.preferred;
    settings.strict = given.strict;
    // As --track: the texts counted, and with lyrics the part sung.
    for (const std::uint32_t track : given.tracks) {
        if (track >= settings.tracks.size()) settings.tracks.resize(std::size_t{track} + 1);
        settings.tracks[track] = true;
    }
    return settings;
}

}  // namespace

bool knownEncoding(const std::string &name) {
    scan::TextDecoder decoder;
    return decoder.open(name);
}

Session::Session(const SessionSettings &settings) : settings_(engineSettings(settings)) {
    sink_.keepTracks(settings.tracks);
    scanner_ = std::make_unique<scan::Scanner>(
        settings_, sink_, [this](std::string_view, std::string_view message) { message_ = message; });
}

PathInputs::PathInputs(const std::string &path)
    : sequence_({path == "-" ? "./-" : path}, {}, scan::InputSequence::Options{}) {}

bool PathInputs::next(scan::Input &input) {
    bool recorded = true;
    if (!sequence_.next(input, recorded)) return false;
    if (input.label == "./-" && input.kind == scan::Input::Kind::File) input.label = "-";
    return true;
}

void Session::read(scan::InputFile &in, const std::string &label, Batch &batch) {
    message_.clear();
    sink_.collectInto(&batch);
    const scan::Outcome outcome = scanner_->scan(in, label, false);
    in.close();
    sink_.finishLyrics();
    sink_.collectInto(nullptr);
    if (outcome == scan::Outcome::Malformed) batch.failure = "malformed";
    if (outcome == scan::Outcome::Unreadable) batch.failure = "unreadable";
    if (!batch.failure.empty()) batch.message = message_;
}

void Session::scanInput(const scan::Input &input, Batch &batch) {
    if (input.kind != scan::Input::Kind::File) {
        unopened(input.label, input.reason, batch);
        return;
    }
    const std::lock_guard<std::mutex> lock(g_reader);
#if defined(_WIN32)
    const int error = file_.open(input.path);
#else
    const int error = file_.openAt(input.dirFd, input.path);
#endif
    if (error != 0) {
        sink_.collectInto(&batch);
        scanner_->unopened(input.label, std::strerror(error));
        sink_.collectInto(nullptr);
        batch.failure = "unreadable";
        batch.message = std::strerror(error);
        return;
    }
    read(file_, input.label, batch);
}

void Session::scanBytes(const std::string &label, const unsigned char *data, std::size_t length, Batch &batch) {
    const std::lock_guard<std::mutex> lock(g_reader);
    scan::InputFile in;
    in.openMemory(data, length);
    read(in, label, batch);
}

void Session::unopened(const std::string &label, const std::string &message, Batch &batch) {
    sink_.collectInto(&batch);
    scanner_->unopened(label, message);
    sink_.collectInto(nullptr);
    batch.failure = "unreadable";
    batch.message = message;
}

}  // namespace pyscan
