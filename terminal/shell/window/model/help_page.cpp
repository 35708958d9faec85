/*
 * Finds help pages on disk and reads them into memory. help_file_page turns a help file's name
 * into the path of a page in the help folder; read_help_page loads a path and picks the page's
 * kind by its extension. Both test the path with is_file, which first resolves it for the
 * platform.
 */
#include "terminal/shell/window/model/help_page.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/paths.h"
#include "terminal/shell/window/model/rtf_text.h"

namespace pos::shell {

namespace {

constexpr const char* kPageExtensions[] = {".rtf", ".htm", ".html", ".txt"};
constexpr std::size_t kChunk = 4096;

std::string lower(std::string_view s) {
    std::string l(s);
    // tolower takes values in the unsigned char range; a plain char above 127 may be negative.
    for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l;
}

bool ends_with(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

bool is_file(std::string_view windows_path) {
    const std::filesystem::path p = platform::resolve_path(windows_path);
    std::error_code ec;
    return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

}  // namespace

HelpPage read_help_page(std::string_view windows_path) {
    HelpPage page;
    if (!is_file(windows_path)) return page;
    std::ifstream in(platform::resolve_path(windows_path), std::ios::binary);
    if (!in) return page;
    page.found = true;
    std::string bytes;
    char chunk[kChunk];
    // A short last read fails but still delivers bytes: a 5000-byte file arrives as 4096, then 904
    // from a failed read, then 0, which ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    const std::string name = lower(windows_path);
    if (ends_with(name, ".rtf")) {
        page.text = rtf_to_text(bytes);
    } else {
        page.kind =
            ends_with(name, ".htm") || ends_with(name, ".html") ? HelpPageKind::kHtml : HelpPageKind::kText;
        page.text = std::move(bytes);
    }
    return page;
}

std::string help_file_page(std::string_view help_file) {
    std::string base(help_file);
    // Only the last dot and what follows it go, so "Recipe.chm" is tried first as
    // C:\POSHelp\Recipe.rtf.
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.erase(dot);
    base = std::string(kHelpFolder) + "\\" + base;
    for (const char* ext : kPageExtensions) {
        if (is_file(base + ext)) return base + ext;
    }
    return base + kPageExtensions[0];
}

}  // namespace pos::shell
