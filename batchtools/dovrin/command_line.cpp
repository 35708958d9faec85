#include "batchtools/dovrin/command_line.h"

#include "common/cardsettings/setting_text.h"

namespace pos::batch {

namespace {

// The fourth counted parameter is already one too many; nothing after it is looked at.
constexpr int kMaxCountedParameters = 4;

}  // namespace

void CMyCommandLineInfo::ParseParam(const std::string& parameter) {
    if (parameter_count >= kMaxCountedParameters) return;
    std::string text = cr::TrimBlanks(parameter);
    const bool is_switch = !text.empty() && (text[0] == '-' || text[0] == '/');
    if (is_switch) text = cr::TrimBlanks(std::string_view(text).substr(1));

    // The first parameter is the file name even when it is a switch: "-AMX Credit.Dat" posts
    // a file named AMX (and fails on it), as operators' scripts have always seen.
    if (parameter_count == 0) deposit_file_name = text;

    if (is_switch) {
        collecting_archive_subdir_ = false;
        if (cr::EqualsNoCase(text, "AMX") || cr::EqualsNoCase(text, "AMEX")) {
            american_express = 1;
        } else if (cr::EqualsNoCase(text, "DIR")) {
            collecting_archive_subdir_ = true;
            return;
        } else if (cr::EqualsNoCase(text, "NOINC")) {
            increment = 0;
        } else if (cr::EqualsNoCase(text, "REPOST")) {
            repost = 1;
            // Not counted, so that the operator can add it to any command line the script runs;
            // as the first parameter it is the file name as any switch is.
            if (parameter_count > 0) return;
        }
    } else if (collecting_archive_subdir_) {
        archive_subdir += text;
    }
    ++parameter_count;
}

void CMyCommandLineInfo::Parse(const std::vector<std::string>& arguments) {
    for (const std::string& a : arguments) ParseParam(a);
}

}  // namespace pos::batch
