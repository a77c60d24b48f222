// A build without a detector: `auto` is UTF-8 when every text is valid
// UTF-8, otherwise the fallback set.
#include "charset_detector.h"

namespace scan {

CharsetDetector::CharsetDetector() : state_(nullptr) {}
CharsetDetector::~CharsetDetector() = default;
void CharsetDetector::feed(const unsigned char *, std::size_t) {}
std::string CharsetDetector::finish() { return ""; }

}  // namespace scan
