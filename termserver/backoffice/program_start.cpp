/*
 * Turns a command line into a detached process. The line is split at blanks, start_options makes
 * the first word the program and the rest its arguments, and SystemProgramStarter hands them to
 * the runner. Failure comes back as status bar text, with the reason kept in last_error_.
 */
#include "termserver/backoffice/program_start.h"

#include "termserver/server/frame_files.h"

namespace pos::backoffice {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// A drive ("c:\POS\PRSETUP1.BAT"), a rooted or a UNC path, or a name with a folder in it.
bool names_a_folder(std::string_view program) {
    return program.find_first_of("\\/:") != std::string_view::npos;
}

}  // namespace

// Quotes get no special treatment, so an argument cannot contain a blank.
std::vector<std::string> split_command_line(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

std::optional<platform::ProcessOptions> start_options(std::string_view line) {
    std::vector<std::string> words = split_command_line(line);
    if (words.empty()) return std::nullopt;
    platform::ProcessOptions o;
    const std::string& program = words.front();
    // A bare name such as bopsum.exe gets the folder put before it, while c:\POS\PRSETUP1.BAT goes
    // through unchanged.
    o.program = names_a_folder(program) ? program : std::string(ts::kPosFolder) + "\\" + program;
    o.args.assign(words.begin() + 1, words.end());
    o.working_dir = std::string(ts::kPosFolder) + "\\";
    return o;
}

std::string cannot_start_text(std::string_view program) {
    return "Cannot start " + std::string(program);
}

std::optional<std::string> SystemProgramStarter::start(std::string_view command_line, WindowKind) {
    last_error_.clear();
    std::optional<platform::ProcessOptions> o = start_options(command_line);
    if (!o) {
        last_error_ = "empty command line";
        return cannot_start_text("");
    }
    // front() has a word to return, since start_options gives nullopt for a line without one.
    if (!runner_.start_detached(*o, &last_error_))
        return cannot_start_text(split_command_line(command_line).front());
    return std::nullopt;
}

}  // namespace pos::backoffice
