// A build without a detector: `auto` weighs how the texts read alone.
#include "decode/charset_detector.h"

namespace scan {

struct CharsetDetector::State {};

CharsetDetector::CharsetDetector() = default;
CharsetDetector::~CharsetDetector() = default;
std::string CharsetDetector::guess(const unsigned char *, std::size_t) { return ""; }

}  // namespace scan
