#include "decode/charset_names.h"

#include <cctype>

namespace scan {

namespace {

// CP932, CP949 and CP950 are Windows' extensions of Shift_JIS, EUC-KR and
// Big5 (what MIDI files from those systems are written in): they are opened
// whichever of the names is typed, and shown by the registered name.
constexpr CharsetName kNames[] = {
    {"UTF-8", "UTF-8", 65001, "utf8"},
    {"UTF-16", "UTF-16", 1200, "utf16"},
    {"windows-1252", "WINDOWS-1252", 1252, "cp1252,windows1252,win1252,ansi1252"},
    {"windows-1250", "WINDOWS-1250", 1250, "cp1250,windows1250,win1250"},
    {"windows-1251", "WINDOWS-1251", 1251, "cp1251,windows1251,win1251"},
    {"windows-1253", "WINDOWS-1253", 1253, "cp1253,windows1253,win1253"},
    {"windows-1254", "WINDOWS-1254", 1254, "cp1254,windows1254,win1254"},
    {"windows-1255", "WINDOWS-1255", 1255, "cp1255,windows1255,win1255"},
    {"windows-1256", "WINDOWS-1256", 1256, "cp1256,windows1256,win1256"},
    {"windows-1257", "WINDOWS-1257", 1257, "cp1257,windows1257,win1257"},
    {"windows-1258", "WINDOWS-1258", 1258, "cp1258,windows1258,win1258"},
    {"windows-874", "CP874", 874, "cp874,windows874,win874"},
    {"ISO-8859-1", "ISO-8859-1", 28591, "iso88591,latin1,l1,iso885911987,cp819,ibm819"},
    {"ISO-8859-2", "ISO-8859-2", 28592, "iso88592,latin2,l2"},
    {"ISO-8859-3", "ISO-8859-3", 28593, "iso88593,latin3,l3"},
    {"ISO-8859-4", "ISO-8859-4", 28594, "iso88594,latin4,l4"},
    {"ISO-8859-5", "ISO-8859-5", 28595, "iso88595,cyrillic"},
    {"ISO-8859-6", "ISO-8859-6", 28596, "iso88596,arabic"},
    {"ISO-8859-7", "ISO-8859-7", 28597, "iso88597,greek,greek8"},
    {"ISO-8859-8", "ISO-8859-8", 28598, "iso88598,hebrew"},
    {"ISO-8859-9", "ISO-8859-9", 28599, "iso88599,latin5,l5"},
    {"ISO-8859-11", "ISO-8859-11", 874, "iso885911"},
    {"ISO-8859-13", "ISO-8859-13", 28603, "iso885913,latin7,l7"},
    {"ISO-8859-15", "ISO-8859-15", 28605, "iso885915,latin9,l9"},
    {"KOI8-R", "KOI8-R", 20866, "koi8r"},
    {"KOI8-U", "KOI8-U", 21866, "koi8u"},
    {"IBM437", "IBM437", 437, "ibm437,cp437,437"},
    {"IBM850", "IBM850", 850, "ibm850,cp850,850"},
    {"IBM852", "IBM852", 852, "ibm852,cp852,852"},
    {"IBM866", "IBM866", 866, "ibm866,cp866,866"},
    {"macintosh", "MACINTOSH", 10000, "macintosh,mac,macroman"},
    {"Shift_JIS", "CP932", 932, "shiftjis,sjis,cp932,windows31j,mskanji,windows932"},
    {"EUC-JP", "EUC-JP", 20932, "eucjp"},
    {"ISO-2022-JP", "ISO-2022-JP", 50220, "iso2022jp"},
    {"GB18030", "GB18030", 54936, "gb18030"},
    {"GBK", "GBK", 936, "gbk,cp936,windows936,gb2312,euccn"},
    {"EUC-KR", "CP949", 949, "euckr,cp949,uhc,ksc56011987,windows949"},
    {"Big5", "CP950", 950, "big5,cp950,windows950"},
    {"US-ASCII", "ASCII", 20127, "ascii,usascii"},
};

std::string folded(std::string_view name) {
    std::string out;
    for (const char c : name)
        if (c != '-' && c != '_' && c != '.' && c != ' ')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

const CharsetName *findCharset(std::string_view name) {
    const std::string key = folded(name);
    for (const CharsetName &entry : kNames) {
        if (key == folded(entry.shown)) return &entry;
        std::string_view aliases = entry.aliases;
        while (!aliases.empty()) {
            const std::size_t comma = aliases.find(',');
            if (aliases.substr(0, comma) == key) return &entry;
            aliases = comma == std::string_view::npos ? std::string_view() : aliases.substr(comma + 1);
        }
    }
    return nullptr;
}

std::string shownCharsetName(std::string_view name) {
    if (const CharsetName *entry = findCharset(name)) return std::string(entry->shown);
    std::string out(name);
    for (char &c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace scan
