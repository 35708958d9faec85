// File names and commands that terminals put into frames, checked before anything is done with
// them: a name from a frame is outside input, so it is resolved through the site's path resolver
// and must stay inside the site root, and a command never reaches a shell.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pos::ts {

// The terminal server's working folder: relative names in frames are taken from here.
inline constexpr const char* kPosFolder = "C:\\Pos";

// The local file that a frame's name means (a relative name from C:\Pos); empty when the name
// is empty, names no file of a drive, or leads outside the site root or the folder it is
// mapped to (its drive, or the share a UNC name names).
std::filesystem::path resolve_frame_file(std::string_view windows_name);

// A terminal's command request ("start " and this text): a program of the Pos folder and its
// arguments.
struct CommandRequest {
    std::string program;
    std::vector<std::string> args;
};

// Splits the text at blanks into the program and its arguments (the text ends at a NUL byte).
// False when there is no program, or its name is not a plain file name: no folder separators, no
// drive, no "..", no wildcard, quote or control character.
bool parse_command_request(std::string_view text, CommandRequest& out);

// The file of program `name` in the site's Pos folder (".EXE" may be left off, case does not
// matter); empty when it is not a file directly in that folder.
std::filesystem::path pos_folder_program(std::string_view name);

// Whether `program` (a file that pos_folder_program found) is one the site starts itself, each with
// the argument list its start-up gives it: the server programs (TKV_TS, TKV_FS, TKV_CR) and the
// closing program YY.Bat. A terminal's command request never starts them.
bool started_by_the_site_only(const std::filesystem::path& program);

// Where a file that a terminal sends in blocks is gathered until it is whole: beside its target,
// named after the target and the terminal, so that two terminals sending files (or one terminal
// sending two) never write into each other's blocks.
std::filesystem::path receive_temp_path(const std::filesystem::path& target, int terminal);

}  // namespace pos::ts
