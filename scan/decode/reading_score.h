// How well a file's texts read once decoded in a set: the measure by which
// `auto` weighs the sets a file may be written in. Higher reads better; the
// points are meant to be followed by hand. Per character:
//
// - a letter from a byte above 0x7F 4, an ASCII letter 2 (so that a set
//   which swallows one into a two-byte character loses it), a letter that
//   no language of the sets writes much (Icelandic þ ð ý, where Turkish and
//   Vietnamese keep their own letters) 1, a Chinese, Japanese or Korean
//   character 1, and 6 more from its set's common block (below), a
//   half-width kana 1;
// - a sign that texts are written with (© ° « » “ ” – € ’ ...) 3, any other
//   symbol 0;
// - a combining mark after a letter 4 (Vietnamese in windows-1258),
//   elsewhere -4;
// - inside a word: a symbol between letters -6 ("Fl„che"), an apostrophe
//   before a letter 1 more ("you’re"), a capital after a small letter -4
//   ("LUòA"), an accented capital between a letter and a small one -4
//   ("SÚquencage"), letters of two alphabets side by side -6 ("Cafй"), two
//   accented Latin letters side by side -2, a Greek final sigma before a
//   letter -4, a Chinese or Japanese character against a small Latin letter
//   -6 ("Rapha瑛");
// - a word in another alphabet than the line's last (Cyrillic after Latin)
//   -3;
// - a replacement character (an invalid or cut sequence), a control or a
//   private-use character -10.
#pragma once

#include <cstddef>
#include <string_view>

namespace scan {

long readingScore(std::string_view utf8);

// The sets of two-byte characters that have a block of the characters in
// most use (the first level of kanji and the kana of Shift-JIS and EUC-JP,
// the frequent block of Big5, GB2312's first level, the Hangul of KS X
// 1001). The same bytes in another such set mostly fall outside its block.
enum class CommonBlock { None, ShiftJis, EucJp, Big5, Gb, Korean };

// 6 for each character of `data`, as `block`'s set divides it, that lies in
// the set's common block.
long commonBlockScore(CommonBlock block, const unsigned char *data, std::size_t length);

}  // namespace scan
