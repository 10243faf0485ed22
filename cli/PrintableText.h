#pragma once
// File names and messages as the batch prints them: a name may hold any byte but "/" and NUL, and
// a line feed, a carriage return or an escape sequence in it would fake result lines or drive the
// terminal. Such text is printed with those bytes written out.
//
//   out << PrintableText("a\x1b[31m.jpg");   // a\x1b[31m.jpg, the escape as four characters
//
// Text with no control character and valid UTF-8 is printed as it is. Otherwise control
// characters (C0, DEL and C1) and bytes that are not UTF-8 become \n, \r, \t or \xHH, and a
// backslash becomes \\, so that the printed text tells what the name holds.

#include <string>
#include <string_view>

namespace varnelio {

std::string PrintableText(std::string_view text);

} // namespace varnelio
