// Every input of a run, one at a time and in order: the operands, then the
// names of each --files-from list as the list is read, each a file, "-"
// (standard input) or a folder walked as it is met. Nothing is gathered
// ahead: the first input is read while the walk and the lists go on.
#pragma once

#include "input/name_list.h"
#include "input/walk.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace scan {

class InputSequence {
public:
    struct Options {
        bool nulSeparated = false;  // the lists' names end in NUL bytes
        bool archives = false;      // archives are read member by member
        bool keys = false;          // inputs get their canonical keys
        std::string standardInputLabel = "-";
        // Called before a list is read on, which may wait for its producer.
        std::function<void()> beforeListRead;
    };

    InputSequence(std::vector<std::string> operands, std::vector<std::string> lists, Options options);

    // Opens every list before any input is read, so that one that cannot be
    // opened ends the run before a partial scan. Returns false with the
    // list's name and the reason.
    bool openLists(std::string &list, std::string &reason);
    // The next input; false at the end. A Failure is for the caller to
    // report; `recorded` is false for one that is no input (a list that
    // ends in a fault), which --summary gives no record.
    bool next(Input &input, bool &recorded);

private:
    // The input that `name` (an operand, or a list's name) stands for.
    bool take(const std::string &name, Input &input);

    std::vector<std::string> operands_;
    std::vector<std::string> listNames_;
    Options options_;
    std::vector<std::unique_ptr<NameList>> lists_;
    std::size_t operand_ = 0;
    std::size_t list_ = 0;
    Walk walk_;
    bool walking_ = false;
    std::string folder_;  // the folder walked
    std::string name_;
};

}  // namespace scan
