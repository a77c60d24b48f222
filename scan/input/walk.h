// The inputs that the operands name: files as they are, directories walked.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace scan {

struct Input {
    bool standardInput = false;
    std::filesystem::path path;
    std::string label;  // as the user named it, or as walked below a directory
};

// Appends the inputs of one operand to `inputs`: "-" is standard input, a
// directory gives its MIDI files (.mid .midi .kar .rmi .smf in any case)
// below it in byte order of their paths, without following symbolic links
// to directories; anything else is a file to read, whatever its name. A
// directory that cannot be read is reported (`report(name, reason)`) and
// the walk goes on; returns false if anything was reported.
bool addInputs(const std::string &operand, std::vector<Input> &inputs,
               const std::function<void(std::string_view, std::string_view)> &report);

// True for a name that ends in one of the MIDI suffixes, in any case.
bool hasMidiSuffix(std::string_view name);

}  // namespace scan
