// The help pages are rich text files (RTF, as the server keeps them in C:\POSHelp). The viewer
// shows their text: this reader keeps the characters, paragraph and line breaks and tabs, and
// drops the formatting, the font, colour and style tables, pictures and every other destination
// that is not text. The text comes back single-byte (Windows-1252), as the system keeps text.
#pragma once

#include <string>
#include <string_view>

namespace pos::shell {

std::string rtf_to_text(std::string_view rtf);

}  // namespace pos::shell
