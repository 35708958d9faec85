/*
 * Turns names and command texts from frames into local paths and argument lists, refusing with an
 * empty path or false instead of throwing an error of its own. Data file names go through the
 * site's path mapping, while program names pass a stricter character test and must be found
 * directly in the Pos folder. No state is kept between calls, so each answer reflects the file
 * system at that moment.
 */
#include "termserver/server/frame_files.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>

#include "platform/paths.h"
#include "platform/process.h"

namespace pos::ts {
namespace fs = std::filesystem;
namespace {

// "C:" alone is enough, so "C:TIME.QUE" also counts as a drive path. The cast matters because
// isalpha is undefined for negative char values.
bool is_drive_path(std::string_view s) {
    return s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]));
}

bool plain_program_name(std::string_view name) {
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127) return false;
        switch (c) {
            case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
                return false;
            default:
                break;
        }
    }
    return true;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

fs::path resolve_frame_file(std::string_view windows_name) {
    // A name padded to its field ("TIME.QUE   ") names the file without its trailing blanks, as
    // the site's own file system took it.
    while (!windows_name.empty() && windows_name.back() == ' ') windows_name.remove_suffix(1);
    if (windows_name.empty()) return {};
    std::string name(windows_name);
    const bool absolute = is_drive_path(name) || name.front() == '\\' || name.front() == '/';
    // "TIME.QUE" becomes "C:\Pos\TIME.QUE" before it is mapped.
    if (!absolute) name = std::string(kPosFolder) + "\\" + name;
    // Neither out of the site nor out of the folder the name is mapped to ("\\..\registry"
    // would otherwise reach the site root through the shares' folder).
    fs::path p = platform::resolve_inside_mapping(name);
    if (p.empty() || !platform::inside_site_root(p)) return {};
    return p;
}

// Nothing is assigned until the name passes, so on false `out` is empty. "REPORT  /A 5" gives
// program "REPORT" and arguments "/A" and "5"; quotes do not group words.
bool parse_command_request(std::string_view text, CommandRequest& out) {
    out = CommandRequest{};
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_blank(text[i])) ++i;
        std::size_t start = i;
        while (i < text.size() && !is_blank(text[i])) ++i;
        // Trailing blanks leave i equal to start, which would otherwise add an empty argument.
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    if (words.empty() || !plain_program_name(words.front())) return false;
    out.program = words.front();
    out.args.assign(words.begin() + 1, words.end());
    return true;
}

fs::path pos_folder_program(std::string_view name) {
    if (!plain_program_name(name)) return {};
    std::string error;
    fs::path file = platform::find_program(std::string(kPosFolder) + "\\" + std::string(name), &error);
    if (file.empty()) return {};
    fs::path folder = platform::resolve_path(kPosFolder);
    std::error_code ec;
    // Compares the folders themselves, not their spelling; with `ec` a failed lookup gives false
    // instead of an exception.
    if (!fs::equivalent(file.parent_path(), folder, ec)) return {};
    struct stat st;
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return file;
}

// Compares files rather than names, so another spelling of the same program still matches. An own
// program that is not installed yields an empty path and is skipped.
bool started_by_the_site_only(const fs::path& program) {
    for (const char* own : {"TKV_TS.EXE", "TKV_FS.EXE", "TKV_CR.EXE", "YY.Bat"}) {
        const fs::path file = pos_folder_program(own);
        std::error_code ec;
        if (!file.empty() && fs::equivalent(file, program, ec)) return true;
    }
    return false;
}

fs::path receive_temp_path(const fs::path& target, int terminal) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".t%02d.$$$", terminal);
    fs::path temp = target;
    // += extends the file name where / would add a folder level: "PRICES.DAT" from terminal 5
    // gives "PRICES.DAT.t05.$$$".
    temp += suffix;
    return temp;
}

}  // namespace pos::ts
