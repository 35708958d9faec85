/*
 * Turns the program's arguments into the document's settings. Parse sorts each argument into
 * switch or value and hands it to ParseParam, which keeps in m_nExpect the field that the next
 * value belongs to. document_config_from then checks the collected texts and fills the config,
 * stopping with a log line at the first bad one. Parsing itself rejects nothing, so a bad number
 * is only noticed in that second step.
 */
#include "fileserver/service/fs_command_line.h"

#include <strings.h>

#include <cstdio>

#include "platform/paths.h"

namespace pos::fs {
namespace {

// True for an empty string as well, so callers test for that first: std::stoul throws when there
// is no digit.
bool all_digits(const std::string& s) {
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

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
            // An unknown switch also clears the expectation, so a value after it is dropped and
            // not stored under an earlier switch.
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
    // A switch takes one value: in "-PORT 701 702" the 702 is ignored.
    m_nExpect = 4;
}

void CMyCommandLineInfo::Parse(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // A lone "-" or "/" counts as a value. A value that begins with either sign is read as a
        // switch, so "-ADDR -5" leaves the address at its default "3".
        const bool flag = (a[0] == '-' || a[0] == '/') && a[1] != 0;
        ParseParam(flag ? a + 1 : a, flag, i == argc - 1);
    }
}

bool document_config_from(const CMyCommandLineInfo& info, DocumentConfig* config,
                          const std::function<void(std::string_view)>& log) {
    char line[300];
    config->log = info.m_bLog;
    config->port = 700;
    config->text_port = 721;
    config->text_host.clear();
    // Only the machine name is cut to 15 characters; a host given with -IP replaces it at full
    // length.
    config->host = platform::this_machine_name().substr(0, 15);
    if (!info.m_strIP.empty()) config->host = info.m_strIP;
    if (!info.m_strPort.empty()) {
        // The order matters: with digits only and at most five of them, std::stoul cannot throw,
        // and the 65535 limit makes the cast to 16 bits lossless. On failure the config has
        // already been partly filled.
        if (!all_digits(info.m_strPort) || info.m_strPort.size() > 5 || std::stoul(info.m_strPort) > 65535) {
            std::snprintf(line, sizeof line, "Invalid IP Port: %s in -PORT Argument", info.m_strPort.c_str());
            log(line);
            return false;
        }
        config->port = static_cast<std::uint16_t>(std::stoul(info.m_strPort));
    }
    // An empty value (-ADDR "") skips the check and leaves config->addr as the caller set it.
    if (!info.m_strTermAddr.empty()) {
        std::snprintf(line, sizeof line, "pApp->m_cmdInfo.m_strTermAddr: %s", info.m_strTermAddr.c_str());
        log(line);
        bool ok = all_digits(info.m_strTermAddr) && info.m_strTermAddr.size() <= 5;
        unsigned long addr = ok ? std::stoul(info.m_strTermAddr) : 0;
        if (!ok || addr < 1 || addr > 199) {
            std::snprintf(line, sizeof line, "Invalid Terminal Address: %s in -ADDR Argument",
                          info.m_strTermAddr.c_str());
            log(line);
            return false;
        }
        config->addr = static_cast<std::uint16_t>(addr);
    }
    std::snprintf(line, sizeof line, "Computer Name: %s, Port: %d, Term Addr: %d", config->host.c_str(),
                  config->port, config->addr);
    log(line);
    return true;
}

}  // namespace pos::fs
