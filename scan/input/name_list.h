// The lists of names that --files-from reads: what a pipeline hands over
// (`find -print0`, a database query) when the names are more than a command
// line holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scan {

// Appends the names in `bytes`: one per line, or, with `nulSeparated`, one
// per NUL-ended entry (a name may then hold any other byte, a line feed
// included). A line's carriage return before its line feed is dropped, so a
// list written with CR LF line ends reads as it was meant. Empty names name
// no file and are skipped; the last name needs no separator after it.
void splitNames(std::string_view bytes, bool nulSeparated, std::vector<std::string> &names);

// Reads the list `list` ("-": standard input) whole and appends its names.
// Returns 0, or the errno of the open or read that failed.
int readNameList(const std::string &list, bool nulSeparated, std::vector<std::string> &names);

}  // namespace scan
