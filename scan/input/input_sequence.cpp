#include "input/input_sequence.h"
#include "input/archive_names.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace scan {

InputSequence::InputSequence(std::vector<std::string> operands, std::vector<std::string> lists, Options options)
    : operands_(std::move(operands)), listNames_(std::move(lists)), options_(std::move(options)),
      walk_(options_.archives, options_.keys) {}

bool InputSequence::openLists(std::string &list, std::string &reason) {
    for (std::size_t i = 0; i < listNames_.size(); ++i) {
        lists_.push_back(std::make_unique<NameList>());
        lists_.back()->beforeRead(options_.beforeListRead);
        if (const int error = lists_[i]->open(listNames_[i], options_.nulSeparated); error != 0) {
            list = listNames_[i];
            reason = std::strerror(error);
            return false;
        }
    }
    return true;
}

bool InputSequence::take(const std::string &name, Input &input) {
    input = Input{};
    if (name == "-") {
        input.kind = Input::Kind::StandardInput;
        input.label = options_.standardInputLabel;
        input.key = input.label;
        return true;
    }
    std::error_code error;
    if (std::filesystem::is_directory(std::filesystem::path(name), error)) {
        walk_.start(name);
        walking_ = true;
        folder_ = name;
        return false;
    }
    // Opening it tells whether it can be read.
    input.kind = Input::Kind::File;
    input.label = name;
    input.path = std::filesystem::path(name);
    input.dirFd = kCurrentFolder;
    input.archive = options_.archives && hasArchiveSuffix(name);
    if (options_.keys) input.key = canonicalName(name);
    return true;
}

bool InputSequence::next(Input &input, bool &recorded) {
    recorded = true;
    for (;;) {
        if (walking_) {
            if (walk_.next(input)) {
                input.folder = folder_;
                return true;
            }
            walking_ = false;
        }
        if (operand_ < operands_.size()) {
            if (take(operands_[operand_++], input)) return true;
            continue;
        }
        if (list_ >= lists_.size()) return false;
        NameList &list = *lists_[list_];
        switch (list.next(name_)) {
        case NameList::Next::End: ++list_; continue;
        case NameList::Next::Failed:
            ++list_;
            input = Input{};
            input.kind = Input::Kind::Failure;
            input.label = listNames_[list_ - 1];
            input.reason = list.message();
            recorded = false;
            return true;
        case NameList::Next::Name: break;
        }
        if (name_ == "-" && listNames_[list_] == "-") {
            input = Input{};
            input.kind = Input::Kind::Failure;
            input.label = "-";
            input.reason = "standard input is the list of names";
            return true;
        }
        if (take(name_, input)) return true;
    }
}

}  // namespace scan
