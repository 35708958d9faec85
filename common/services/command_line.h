// The server programs' command line: -IP host, -PORT n, -ADDR n, -LOG (switches without regard
// to case, with '-' or '/').
#pragma once

#include <string>

namespace pos::shared {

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

}  // namespace pos::shared
