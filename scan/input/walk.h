// The inputs below a folder, met one at a time in byte order of their paths,
// and what names a file as an input: the MIDI suffixes and, where the build
// reads them, the archives' (input/archive_names.h).
//
// The walk reads one folder at a time whole, sorts its entries and goes down
// into them depth-first: at any moment it holds the entries still to come of
// the folders on the way down (nothing of the folders already done), the
// path once (not once per level), and one open descriptor, of the folder it
// is in. A tree thousands of levels deep thus walks within a few descriptors
// and in memory linear in its depth, and a folder of any size is read as its
// files are met, with no list of them all first.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scan {

// One input of the run, as the walk or the command line gives it.
struct Input {
    enum class Kind {
        File,           // to open, at `dirFd`/`path`
        StandardInput,  // "-"
        Failure,        // could not be listed or looked at: report `reason`
    };
    Kind kind = Kind::File;
    std::string label;  // as the user named it, or as walked below a folder
    // Where the file is: `path` relative to the folder open as `dirFd`
    // (kCurrentFolder: relative to the working folder). On Windows `path`
    // is the whole path and `dirFd` is not used.
    int dirFd = -100;
    std::filesystem::path path;
    bool archive = false;  // read as an archive, member by member
    std::string reason;    // Failure: why
    // With shards: the input's name taken to its canonical form, so that
    // the same file however named falls in the same share.
    std::string key;
    // Walked below this folder operand (empty: named as given).
    std::string folder;
};

constexpr int kCurrentFolder = -100;  // AT_FDCWD where it exists

// True for a name that ends in one of the MIDI suffixes, in any case.
bool hasMidiSuffix(std::string_view name);

// The canonical form of `path` (links, "." and ".." resolved), or `path`
// itself when it cannot be resolved.
std::string canonicalName(const std::string &path);

class Walk {
public:
    // `archives`: archives in the folders are inputs too; `keys`: each
    // input's canonical key is filled in.
    Walk(bool archives, bool keys);
    ~Walk();
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

    // Begins the walk of the folder `operand` (its label as given). A folder
    // that cannot be opened is the walk's first and only input, a Failure.
    void start(const std::string &operand);
    // The next input of the folder: a file whose name is chosen, or a
    // Failure (a folder that cannot be listed, an entry that cannot be
    // looked at, a link with a chosen name that leads nowhere). Links to
    // folders are not followed. False once the walk is done. The input's
    // `dirFd` stays open until the next call.
    bool next(Input &input);

    struct Frame;

private:
    bool descend(const std::string &name, Input &failure);
    void ascend();

    bool archives_;
    bool keys_;
    std::string label_;      // the path walked so far, built in place
    std::string canonical_;  // its canonical form, with keys
    int fd_ = -1;  // the folder being walked
    std::vector<std::unique_ptr<Frame>> frames_;
    std::unique_ptr<Input> pending_;  // a failure met on the way down
};

}  // namespace scan
