// What a help page is on this system. The terminal's short help pages are the rich text files of
// its help folder C:\POSHelp, which it keeps in step with the server. The four larger help files
// that the engine asks for by name ("Tolvan.chm", "Terminal.chm", "Recipe.chm", "Manager.chm")
// are pages of the same folder under the same name: NAME.rtf, else NAME.htm, NAME.html or
// NAME.txt, whichever is there first. Nothing outside the program converts them.
#pragma once

#include <string>
#include <string_view>

namespace pos::shell {

inline constexpr char kHelpFolder[] = "C:\\POSHelp";
inline constexpr char kInformationNotAvailable[] = "Information file not available";

enum class HelpPageKind { kText, kHtml };

struct HelpPage {
    bool found = false;
    HelpPageKind kind = HelpPageKind::kText;
    std::string text;  // Windows-1252
};

// The page of that Windows path: a rich text file (.rtf) as its text, an HTML file (.htm, .html)
// as HTML, any other file as plain text. A file that cannot be read to its end gives what was read.
HelpPage read_help_page(std::string_view windows_path);

// The page that stands for a help file of that name; the rich text name when none is there.
std::string help_file_page(std::string_view help_file);

}  // namespace pos::shell
