// The receipt printer's tape as the engine sent it: every print request's bytes (request 11, its
// length in the request value, 0 bytes and all) joined in order, and a readable form of it for failure output.
#pragma once

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "terminal/engine/testsupport/scripted_bridge.h"

namespace pos::engine {

// Bytes the tapes are written with.
namespace tape_bytes {
inline const std::string CRLF = "\r\n";
inline const std::string SO = "\x0e";
inline const std::string SI = "\x0f";
inline const std::string ESC = "\x1b";
}  // namespace tape_bytes

inline std::string print_tape(const testing::ScriptedBridge& bridge) {
    std::string tape;
    for (const auto& c : bridge.calls_of(shell::REQ_PRINT)) tape += c.raw.substr(0, c.value);
    return tape;
}

// Control bytes as <hex>, CR LF as a new line: the decoded text a failing test shows.
inline std::string decode_tape(const std::string& tape) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : tape) {
        if (c == '\n') out += "<LF>\n";
        else if (c >= 32 && c < 127) out += static_cast<char>(c);
        else out += std::string("<") + kHex[c >> 4] + kHex[c & 15] + ">";
    }
    return out;
}

// A decoded tape kept for a person to read: test-artifacts/FOLDER/NAME.txt under the build folder
// (POS_TEST_BINARY_DIR, set by CTest; else the working folder), the name's other characters as '_'.
inline void keep_decoded_tape(const std::string& folder, const std::string& name,
                              const std::string& decoded) {
    const char* root = std::getenv("POS_TEST_BINARY_DIR");
    const std::filesystem::path kept =
        std::filesystem::path(root != nullptr ? root : ".") / "test-artifacts" / folder;
    std::error_code ignored;
    std::filesystem::create_directories(kept, ignored);
    std::string file;
    for (char c : name) file += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    std::ofstream(kept / (file + ".txt")) << decoded;
}

}  // namespace pos::engine
