// The file server's command line: -IP host, -PORT n, -ADDR n, -LOG (switches without regard to
// case, with '-' or '/'), and the checks that make the new document fail on a bad port or
// address.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "fileserver/service/fs_document.h"

namespace pos::fs {

class CMyCommandLineInfo {
public:
    void ParseParam(const char* param, bool flag, bool last);
    // Every argument after the program name, as the framework hands them over.
    void Parse(int argc, const char* const* argv);

    bool m_bLog = false;
    std::string m_strTermAddr = "3";
    std::string m_strPort = "700";
    std::string m_strIP;
    int m_nExpect = 4;
};

// The document's settings from the command line (OnNewDocument steps 2-6): false after the log
// line "Invalid IP Port: %s in -PORT Argument" or "Invalid Terminal Address: %s in -ADDR
// Argument". `log` receives the document's log lines.
bool document_config_from(const CMyCommandLineInfo& info, DocumentConfig* config,
                          const std::function<void(std::string_view)>& log);

}  // namespace pos::fs
