/*
 * A switch records in m_nExpect which field the next plain argument fills, and that argument sets
 * it back to 4, which fills nothing. With "-PORT 800" it goes 4, 1, 4 and m_strPort becomes "800".
 */
#include "common/services/command_line.h"

#include <strings.h>

namespace pos::shared {

void CMyCommandLineInfo::ParseParam(const char* param, bool flag, bool) {
    if (flag) {
        if (::strcasecmp(param, "IP") == 0) {
            m_nExpect = 0;
        } else if (::strcasecmp(param, "PORT") == 0) {
            m_nExpect = 1;
        } else if (::strcasecmp(param, "ADDR") == 0) {
            m_nExpect = 2;
        } else if (::strcasecmp(param, "LOG") == 0) {
            m_nExpect = 3;
            m_bLog = true;
        } else {
            m_nExpect = 4;
        }
        return;
    }
    switch (m_nExpect) {
        case 0: m_strIP = param; break;
        case 1: m_strPort = param; break;
        case 2: m_strTermAddr = param; break;
        default: break;
    }
    m_nExpect = 4;
}

void CMyCommandLineInfo::Parse(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // A lone "-" or "/" and an empty argument count as values, because a switch needs a
        // character after its prefix.
        const bool flag = (a[0] == '-' || a[0] == '/') && a[1] != 0;
        ParseParam(flag ? a + 1 : a, flag, i == argc - 1);
    }
}

}  // namespace pos::shared
