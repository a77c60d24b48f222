// How a file's lyrics end their lines, from the bytes of the syllables sung.
// Files that use a lone CR and a lone LF both mean two things by them: CR
// ends a line, LF begins a verse. A file that ends its lines with one kind
// only (LF, CR or CR LF) ends a line with each, and leaves a line empty for
// a verse.
#pragma once

#include "events/text_event.h"

#include <cstddef>

namespace scan {

enum class LineEnds { CrLineLfVerse, EachEndsALine };

// The line ends of a run of syllables, given in order. Runs counted apart
// (each track's, as its texts are read) join as the run of their bytes one
// after the other, so that the syllables sung can be chosen afterwards.
class LineEndCount {
public:
    // `lineEnd`: whether the bytes hold a CR or an LF (holdsLineEnd); most
    // syllables hold none, and then only a CR before them counts.
    void add(const unsigned char *data, std::size_t length, bool lineEnd) {
        if (length == 0) return;
        std::size_t i = 0;
        if (!started_) {
            // Whether the first byte is a lone LF depends on the run before.
            started_ = true;
            firstLf_ = data[0] == '\n';
            if (firstLf_) i = 1;
        }
        if (!lineEnd) {
            loneCr_ = loneCr_ || afterCr_;
            afterCr_ = false;
            return;
        }
        // In locals: the bytes might alias the members.
        bool afterCr = afterCr_;
        bool loneCr = loneCr_;
        bool loneLf = loneLf_;
        for (; i < length; ++i) {
            const bool lf = data[i] == '\n';
            loneLf = loneLf || (lf && !afterCr);
            loneCr = loneCr || (!lf && afterCr);
            afterCr = data[i] == '\r';
        }
        afterCr_ = afterCr;
        loneCr_ = loneCr;
        loneLf_ = loneLf;
    }
    // The run of `next` after this one.
    void append(const LineEndCount &next) {
        if (!next.started_) return;
        if (!started_) {
            *this = next;
            return;
        }
        if (next.firstLf_) {
            if (!afterCr_) loneLf_ = true;
        } else if (afterCr_) {
            loneCr_ = true;
        }
        loneCr_ = loneCr_ || next.loneCr_;
        loneLf_ = loneLf_ || next.loneLf_;
        afterCr_ = next.afterCr_;
    }
    LineEnds ends() const {
        const bool loneCr = loneCr_ || afterCr_;  // a CR at the very end is lone
        const bool loneLf = loneLf_ || firstLf_;  // nothing comes before the first
        return loneCr && loneLf ? LineEnds::CrLineLfVerse : LineEnds::EachEndsALine;
    }

private:
    bool started_ = false;  // a byte was added
    bool firstLf_ = false;  // the first byte added is an LF
    bool afterCr_ = false;
    bool loneCr_ = false;
    bool loneLf_ = false;  // after the first byte
};

}  // namespace scan
