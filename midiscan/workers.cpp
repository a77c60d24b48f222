#include "workers.h"
#include "input_runner.h"
#include "records/formatted_sink.h"
#include "scanner.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace scan {

namespace {

// Inputs handed to one worker and not yet written out: enough to keep it
// busy while the one before is written, few enough that the messages that
// hand them over never fill the socket.
constexpr std::size_t kAheadPerWorker = 32;
// Inputs go to a worker, and come back from it, several to a write: a
// write per input would wake the other side once per input.
constexpr std::size_t kBatch = 1;
constexpr std::size_t kBytesAheadPerWorker = std::size_t{1} << 16;
// A worker sends on what its input has given once it holds this much.
constexpr std::size_t kSendAt = std::size_t{1} << 16;

// Hands on all of `count` bytes through `put` (write or send), which may take
// them in parts or be interrupted.
template <typename Put>
bool putAll(Put put, const char *at, std::size_t count) {
    while (count > 0) {
        const ssize_t moved = put(at, count);
        if (moved < 0 && errno == EINTR) continue;
        if (moved <= 0) return false;
        at += moved;
        count -= static_cast<std::size_t>(moved);
    }
    return true;
}

bool writeAll(int fd, const void *data, std::size_t count) {
    return putAll([fd](const char *at, std::size_t n) { return ::write(fd, at, n); },
                  static_cast<const char *>(data), count);
}

// Reads through a buffer of its own: one read takes what the other side has
// written of many inputs.
class BufferedReader {
public:
    explicit BufferedReader(int fd = -1) : fd_(fd) {}
    int fd() const { return fd_; }
    // Whether bytes are held that the other side has written.
    bool holding() const { return from_ != to_; }
    bool read(void *data, std::size_t count) {
        auto *at = static_cast<char *>(data);
        while (count > 0) {
            if (from_ == to_) {
                const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) return false;
                from_ = 0;
                to_ = static_cast<std::size_t>(got);
            }
            const std::size_t take = std::min(count, to_ - from_);
            std::memcpy(at, buffer_.data() + from_, take);
            from_ += take;
            at += take;
            count -= take;
        }
        return true;
    }

private:
    int fd_;
    std::vector<char> buffer_ = std::vector<char>(std::size_t{1} << 16);
    std::size_t from_ = 0;
    std::size_t to_ = 0;
};

// One input, as the parent hands it to a worker.
struct JobHeader {
    std::uint8_t kind;
    std::uint8_t recorded;
    std::uint8_t titled;
    std::uint8_t archive;
    std::uint8_t hasFd;  // the file comes open, else `path` names it
    std::uint8_t unused[3];
    std::uint32_t labelLength;
    std::uint32_t pathLength;
    std::uint32_t reasonLength;
    std::uint32_t keyLength;
};

// What a worker gives back: its input's output and messages in their
// order, then the end of the input.
enum class Segment : std::uint8_t { Out, Message, End };

struct SegmentHeader {
    Segment type;
    std::uint8_t unused[3];
    std::uint32_t length;  // the bytes that follow; End: the status so far
};

// After an End: the worker's counts so far, for the progress line.
struct Counts {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    std::uint64_t done = 0;
};

// A message of one byte with room for one descriptor beside it, as the
// side socket sends and receives them.
struct DescriptorMessage {
    msghdr message{};
    char byte = 0;
    iovec part{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    DescriptorMessage() {
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
    }
    DescriptorMessage(const DescriptorMessage &) = delete;
    DescriptorMessage &operator=(const DescriptorMessage &) = delete;
};

// Hands over an open file on the side socket, a byte with it.
bool sendDescriptor(int socket, int fd) {
    DescriptorMessage toSend;
    msghdr &message = toSend.message;
    cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    ssize_t sent = 0;
    do {
        sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == 1;
}

int receiveDescriptor(int socket) {
    DescriptorMessage received;
    msghdr &message = received.message;
    ssize_t got = 0;
    do {
        got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    if (got != 1) return -1;
    int fd = -1;
    for (cmsghdr *c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
    return fd;
}

// Reads the next job; false at the end (the parent closed the socket).
bool receiveJob(BufferedReader &jobs, int descriptors, Input &input, bool &recorded, bool &titled, int &fd) {
    JobHeader header{};
    fd = -1;
    if (!jobs.read(&header, sizeof header)) return false;
    std::string rest(std::size_t{header.labelLength} + header.pathLength + header.reasonLength + header.keyLength, '\0');
    if (!rest.empty() && !jobs.read(rest.data(), rest.size())) return false;
    input = Input{};
    input.kind = static_cast<Input::Kind>(header.kind);
    std::size_t from = 0;
    const auto take = [&](std::uint32_t length) {
        std::string part = rest.substr(from, length);
        from += length;
        return part;
    };
    input.label = take(header.labelLength);
    input.path = take(header.pathLength);
    input.reason = take(header.reasonLength);
    input.key = take(header.keyLength);
    input.dirFd = kCurrentFolder;
    input.archive = header.archive != 0;
    recorded = header.recorded != 0;
    titled = header.titled != 0;
    if (header.hasFd != 0 && (fd = receiveDescriptor(descriptors)) < 0) return false;
    return true;
}

// A worker's frames for its input, gathered and written at once (or in
// pieces, for an archive's long output).
class SegmentWriter {
public:
    explicit SegmentWriter(int fd) : fd_(fd) {}
    void send(Segment type, std::string_view bytes) {
        if (type == Segment::Out && bytes.empty()) return;
        const SegmentHeader header{type, {}, static_cast<std::uint32_t>(bytes.size())};
        frames_.append(reinterpret_cast<const char *>(&header), sizeof header);
        frames_.append(bytes.data(), bytes.size());
        if (frames_.size() >= kSendAt) write();
    }
    // The end of an input: its frames are written once a batch is done or
    // before the worker waits for more (`waiting`).
    void end(int status, const Counts &counts, bool waiting) {
        const SegmentHeader header{Segment::End, {}, static_cast<std::uint32_t>(status)};
        frames_.append(reinterpret_cast<const char *>(&header), sizeof header);
        frames_.append(reinterpret_cast<const char *>(&counts), sizeof counts);
        if (++ended_ >= kBatch || waiting || frames_.size() >= kSendAt) write();
    }

private:
    void write() {
        // The parent gone, the worker has no one to work for.
        if (!writeAll(fd_, frames_.data(), frames_.size())) ::_exit(3);
        frames_.clear();
        ended_ = 0;
    }

    int fd_;
    std::string frames_;
    std::size_t ended_ = 0;  // inputs whose frames wait
};

// The workers, for the parent's signal handler.
constexpr std::size_t kMostWorkers = 1024;
pid_t g_workers[kMostWorkers];
volatile sig_atomic_t g_workerCount = 0;

// An interrupt, a hang-up or a termination of the parent ends the workers
// first, then the parent as the signal would have.
extern "C" void endWorkers(int signal) {
    for (sig_atomic_t i = 0; i < g_workerCount; ++i)
        if (g_workers[i] > 0) ::kill(g_workers[i], SIGTERM);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void handleEndingSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction now {};
        // One that is ignored (a command run in the background, nohup) stays so.
        if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = endWorkers;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

[[noreturn]] void workerMain(const CommandLine &line, int jobs, int descriptors, int results, pid_t parent) {
    // Ctrl-C and a hang-up reach the whole group: the parent ends the
    // workers itself, so that none ends before it and is taken for a fault.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    // Ended with the parent, however the parent ends.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(3);
    std::string capture;
    Output out(-1, &capture);
    FormattedSink sink(out, line.settings.format == ScanSettings::Format::Json, line.settings.hex, false);
    SegmentWriter writer(results);
    const auto sendOut = [&] {
        out.flush();
        writer.send(Segment::Out, capture);
        capture.clear();
    };
    const Report report = [&](std::string_view name, std::string_view message) {
        sendOut();
        writer.send(Segment::Message, reportLine(name, message));
    };
    Scanner scanner(line.settings, sink, report);
    InputRunner runner(scanner, out, report, line.shardIndex, line.shardCount);
    runner.afterFile = [&] {
        if (capture.size() >= kSendAt) sendOut();
    };
    Input input;
    bool recorded = true;
    bool titled = false;
    int fd = -1;
    BufferedReader reader(jobs);
    while (receiveJob(reader, descriptors, input, recorded, titled, fd)) {
        // Each input is set apart by the parent, which knows what came before.
        scanner.setTitledBefore(false);
        runner.run(input, recorded, titled, fd);
        sendOut();
        writer.end(runner.status(), Counts{runner.files(), runner.bytes(), runner.done()}, !reader.holding());
    }
    ::_exit(0);
}

bool sendAll(int socket, const std::string &bytes) {
    return putAll([socket](const char *at, std::size_t n) { return ::send(socket, at, n, MSG_NOSIGNAL); },
                  bytes.data(), bytes.size());
}

struct Worker {
    pid_t pid = -1;
    int jobs = -1;         // the parent's end of the job socket
    int descriptors = -1;  // and of the socket that hands over open files
    int results = -1;      // the parent's end of the result pipe
    std::shared_ptr<BufferedReader> reader;
    std::string batch;  // inputs not yet written to it
    std::size_t batched = 0;
    std::size_t ahead = 0;
    std::size_t bytesAhead = 0;
};

struct Pending {
    std::size_t worker;
    std::size_t bytes;
    bool titled;
};

class Pool {
public:
    Pool(const CommandLine &line, unsigned count) : line_(line) {
        for (unsigned i = 0; i < count; ++i) {
            int pair[2];
            int side[2];
            int pipeEnds[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) break;
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, side) != 0) {
                ::close(pair[0]);
                ::close(pair[1]);
                break;
            }
            if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
                for (int fd : {pair[0], pair[1], side[0], side[1]}) ::close(fd);
                break;
            }
            const pid_t parent = ::getpid();
            const pid_t pid = ::fork();
            if (pid == 0) {
                // The other workers' ends are theirs and the parent's alone:
                // held here, they would hide a worker's end from the parent.
                for (const Worker &other : workers_) {
                    ::close(other.jobs);
                    ::close(other.descriptors);
                    ::close(other.results);
                }
                ::close(pair[0]);
                ::close(side[0]);
                ::close(pipeEnds[0]);
                workerMain(line_, pair[1], side[1], pipeEnds[1], parent);
            }
            ::close(pair[1]);
            ::close(side[1]);
            ::close(pipeEnds[1]);
            if (pid < 0) {
                ::close(pair[0]);
                ::close(side[0]);
                ::close(pipeEnds[0]);
                break;
            }
            if (static_cast<std::size_t>(g_workerCount) < kMostWorkers) {
                g_workers[g_workerCount] = pid;
                g_workerCount = static_cast<sig_atomic_t>(g_workerCount + 1);
            }
            Worker worker;
            worker.pid = pid;
            worker.jobs = pair[0];
            worker.descriptors = side[0];
            worker.results = pipeEnds[0];
            worker.reader = std::make_shared<BufferedReader>(pipeEnds[0]);
            workers_.push_back(worker);
        }
        counts_.resize(workers_.size());
    }
    ~Pool() { stop(); }

    bool started() const { return !workers_.empty(); }

    // Hands `input` to a worker, writing out what the ones before it gave
    // while none can take it. False once the run must stop.
    bool hand(const Input &given, bool recorded, bool titled) {
        const Input &input = given;
        int fd = -1;
        std::string path;
        Input failed;
        const Input *handed = &input;
        if (input.kind == Input::Kind::File) {
            // By its name where the name reaches it (the label is the path
            // from here), else opened here and handed over open.
            if (input.label.size() < PATH_MAX) {
                path = input.label;
            } else if ((fd = ::openat(input.dirFd, input.path.c_str(), O_RDONLY | O_CLOEXEC)) < 0) {
                failed = input;
                failed.kind = Input::Kind::Failure;
                failed.reason = std::strerror(errno);
                handed = &failed;
                recorded = true;
            }
        }
        JobHeader header{};
        header.kind = static_cast<std::uint8_t>(handed->kind);
        header.recorded = recorded ? 1 : 0;
        header.titled = titled ? 1 : 0;
        header.archive = handed->archive ? 1 : 0;
        header.hasFd = fd >= 0 ? 1 : 0;
        header.labelLength = static_cast<std::uint32_t>(handed->label.size());
        header.pathLength = static_cast<std::uint32_t>(path.size());
        header.reasonLength = static_cast<std::uint32_t>(handed->reason.size());
        header.keyLength = static_cast<std::uint32_t>(handed->key.size());
        std::string payload(reinterpret_cast<const char *>(&header), sizeof header);
        payload += handed->label;
        payload += path;
        payload += handed->reason;
        payload += handed->key;
        // Standard input is read by one worker, so that what one use of it
        // leaves is there for the next.
        std::size_t chosen = 0;
        if (handed->kind != Input::Kind::StandardInput) {
            chosen = next_;
            next_ = (next_ + 1) % workers_.size();
        }
        Worker &worker = workers_[chosen];
        while (worker.ahead >= kAheadPerWorker ||
               (worker.ahead > 0 && worker.bytesAhead + payload.size() > kBytesAheadPerWorker)) {
            if (!writeOldest()) {
                if (fd >= 0) ::close(fd);
                return false;
            }
        }
        const bool sent = fd < 0 || sendDescriptor(worker.descriptors, fd);
        if (fd >= 0) ::close(fd);
        if (!sent) return died(chosen);
        worker.batch += payload;
        if (++worker.batched >= kBatch && !sendBatch(chosen)) return false;
        ++worker.ahead;
        worker.bytesAhead += payload.size();
        pending_.push_back({chosen, payload.size(), titled});
        return true;
    }

    // Writes out every input handed over. False once the run must stop.
    bool drain() {
        while (!pending_.empty())
            if (!writeOldest()) return false;
        return true;
    }

    // The run stops short (its output failed): the workers are ended, not
    // waited for, since one may be waiting on an input (standard input, a
    // pipe) that never ends.
    void abandon() { stopping_ = true; }
    void setOutput(Output *out) { out_ = out; }
    void setProgress(Progress *progress) { progress_ = progress; }
    int status() const { return status_; }
    bool outputFailed() const { return out_ != nullptr && out_->failed(); }

    // Closes the job sockets (the workers end at their end), ends any worker
    // that does not, and waits for each.
    void stop() {
        for (Worker &worker : workers_) {
            if (worker.jobs >= 0) ::close(worker.jobs);
            if (worker.descriptors >= 0) ::close(worker.descriptors);
            worker.jobs = -1;
            worker.descriptors = -1;
        }
        for (Worker &worker : workers_) {
            if (worker.pid > 0 && stopping_) ::kill(worker.pid, SIGTERM);
            if (worker.results >= 0) ::close(worker.results);
            worker.results = -1;
            if (worker.pid > 0) {
                int ignored = 0;
                while (::waitpid(worker.pid, &ignored, 0) < 0 && errno == EINTR) {
                }
            }
            worker.pid = -1;
        }
    }

private:
    bool sendBatch(std::size_t index) {
        Worker &worker = workers_[index];
        if (worker.batch.empty()) return true;
        if (!sendAll(worker.jobs, worker.batch)) return died(index);
        worker.batch.clear();
        worker.batched = 0;
        return true;
    }

    bool writeOldest() {
        // Nothing is waited for that has not been handed over.
        for (std::size_t i = 0; i < workers_.size(); ++i)
            if (!sendBatch(i)) return false;
        const Pending pending = pending_.front();
        pending_.pop_front();
        Worker &worker = workers_[pending.worker];
        bool first = true;
        for (;;) {
            SegmentHeader header{};
            if (!worker.reader->read(&header, sizeof header)) return died(pending.worker);
            if (header.type == Segment::End) {
                status_ = std::max(status_, static_cast<int>(header.length));
                Counts counts;
                if (!worker.reader->read(&counts, sizeof counts)) return died(pending.worker);
                Counts &before = counts_[pending.worker];
                total_.files += counts.files - before.files;
                total_.bytes += counts.bytes - before.bytes;
                total_.done += counts.done - before.done;
                before = counts;
                if (progress_ != nullptr) progress_->update(total_.files, total_.bytes, total_.done);
                break;
            }
            std::string bytes(header.length, '\0');
            if (!bytes.empty() && !worker.reader->read(bytes.data(), bytes.size())) return died(pending.worker);
            if (header.type == Segment::Out) {
                // A titled input's output begins with its title, set apart
                // from the one before by an empty line.
                if (pending.titled && first) {
                    if (titledBefore_) out_->put('\n');
                    titledBefore_ = true;
                }
                first = false;
                out_->put(bytes);
                out_->recordDone();
            } else {
                // The records before a message go out before it.
                if (!out_->flush()) return false;
                if (progress_ != nullptr) progress_->clear();
                std::fwrite(bytes.data(), 1, bytes.size(), stderr);
            }
        }
        --worker.ahead;
        worker.bytesAhead -= pending.bytes;
        return !out_->failed();
    }

    bool died(std::size_t index) {
        Worker &worker = workers_[index];
        int how = 0;
        if (worker.pid > 0 && ::waitpid(worker.pid, &how, 0) == worker.pid) {
            worker.pid = -1;
            std::string why = WIFSIGNALED(how) ? std::string("ended by signal ") + std::to_string(WTERMSIG(how)) +
                                                     " (" + ::strsignal(WTERMSIG(how)) + ")"
                                               : "ended with status " + std::to_string(WEXITSTATUS(how));
            out_->flush();
            if (progress_ != nullptr) progress_->clear();
            std::fprintf(stderr, "midiscan: a worker %s: the scan stops\n", why.c_str());
        } else {
            out_->flush();
            std::fputs("midiscan: a worker could not be reached: the scan stops\n", stderr);
        }
        status_ = kTrouble;
        stopping_ = true;
        return false;
    }

    const CommandLine &line_;
    std::vector<Worker> workers_;
    std::deque<Pending> pending_;
    std::size_t next_ = 0;
    Output *out_ = nullptr;
    Progress *progress_ = nullptr;
    // The counts of each worker's inputs so far, and their sums.
    std::vector<Counts> counts_;
    Counts total_;
    int status_ = 0;
    bool titledBefore_ = false;
    bool stopping_ = false;
};

}  // namespace

bool workersAvailable() { return true; }

unsigned availableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

int runWithWorkers(const CommandLine &line, InputSequence &sequence, unsigned jobs,
                   std::function<void()> &beforeListRead, Progress &progress) {
    std::fflush(nullptr);
    Pool pool(line, jobs);
    if (!pool.started()) {
        std::fprintf(stderr, "midiscan: no worker could be started: %s\n", std::strerror(errno));
        return kTrouble;
    }
    handleEndingSignals();
    Output out(fileno(stdout));
    pool.setOutput(&out);
    pool.setProgress(&progress);
    FormattedSink sink(out, line.settings.format == ScanSettings::Format::Json, line.settings.hex,
                       line.settings.header);
    {
        // The column names, as one process writes them.
        Scanner header(line.settings, sink, [](std::string_view, std::string_view) {});
        header.begin();
    }
    // A slow list's first files come out before it is read on.
    bool stopped = false;
    beforeListRead = [&] {
        if (!stopped && (!pool.drain() || !out.flush())) stopped = true;
    };
    Inputs inputs(sequence, line);
    Input input;
    bool recorded = true;
    bool titled = false;
    while (!stopped && inputs.next(input, recorded, titled))
        if (!pool.hand(input, recorded, titled)) stopped = true;
    if (!stopped && !pool.drain()) stopped = true;
    beforeListRead = nullptr;
    if (stopped) pool.abandon();
    pool.stop();
    progress.clear();
    if (!out.flush()) {
        std::fprintf(stderr, "midiscan: write error: %s\n", std::strerror(out.error()));
        return kTrouble;
    }
    const int status = pool.status();
    return status == kMalformed && line.malformedOk ? 0 : status;
}

}  // namespace scan
