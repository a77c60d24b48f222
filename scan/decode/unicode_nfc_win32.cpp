// NFC with Windows' NormalizeString (normaliz.dll).
#include "decode/unicode_form.h"

#include <windows.h>

#include <climits>

namespace scan {

void toNfc(std::string &text, std::size_t from) {
    if (from >= text.size() || text.size() - from > INT_MAX / 4) return;
    const int inLength = static_cast<int>(text.size() - from);
    const int wideLength = MultiByteToWideChar(CP_UTF8, 0, text.data() + from, inLength, nullptr, 0);
    if (wideLength <= 0) return;
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data() + from, inLength, &wide[0], wideLength);
    // NFC may grow a text; the first call tells how much room at most.
    int room = NormalizeString(NormalizationC, wide.data(), wideLength, nullptr, 0);
    if (room <= 0) return;
    std::wstring normal(static_cast<std::size_t>(room), L'\0');
    for (int tries = 0; tries < 4; ++tries) {
        const int written = NormalizeString(NormalizationC, wide.data(), wideLength, &normal[0], room);
        if (written > 0) {
            normal.resize(static_cast<std::size_t>(written));
            break;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return;
        room *= 2;
        normal.assign(static_cast<std::size_t>(room), L'\0');
    }
    const int utf8Length = WideCharToMultiByte(CP_UTF8, 0, normal.data(), static_cast<int>(normal.size()),
                                               nullptr, 0, nullptr, nullptr);
    if (utf8Length <= 0) return;
    std::string out(static_cast<std::size_t>(utf8Length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, normal.data(), static_cast<int>(normal.size()), &out[0], utf8Length,
                        nullptr, nullptr);
    text.replace(from, std::string::npos, out);
}

}  // namespace scan
