/*
 * Turns the parsed command line into the document's settings. Defaults are written first, then
 * each option given replaces its own. A bad port or address is logged and ends the call with
 * false, leaving the settings partly filled.
 */
#include "fileserver/service/document/fs_command_line.h"

#include <cstdio>
#include <string>

#include "platform/paths.h"

namespace pos::fs {

using namespace pos::shared;

namespace {

// An empty string passes, so callers test for that first.
bool all_digits(const std::string& s) {
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

bool document_config_from(const CMyCommandLineInfo& info, DocumentConfig* config,
                          const std::function<void(std::string_view)>& log) {
    char line[300];
    config->log = info.m_bLog;
    config->port = 700;
    config->text_port = 721;
    config->text_host.clear();
    // The cut to 15 characters applies to the machine's name only, not to a host given on the
    // command line.
    config->host = platform::this_machine_name().substr(0, 15);
    if (!info.m_strIP.empty()) config->host = info.m_strIP;
    if (!info.m_strPort.empty()) {
        // The length is tested before std::stoul, which would throw on a number too long for it.
        // "65536" passes the length test and is refused by its value.
        if (!all_digits(info.m_strPort) || info.m_strPort.size() > 5 || std::stoul(info.m_strPort) > 65535) {
            std::snprintf(line, sizeof line, "Invalid IP Port: %s in -PORT Argument", info.m_strPort.c_str());
            log(line);
            return false;
        }
        config->port = static_cast<std::uint16_t>(std::stoul(info.m_strPort));
    }
    if (!info.m_strTermAddr.empty()) {
        std::snprintf(line, sizeof line, "pApp->m_cmdInfo.m_strTermAddr: %s", info.m_strTermAddr.c_str());
        log(line);
        bool ok = all_digits(info.m_strTermAddr) && info.m_strTermAddr.size() <= 5;
        // Text that fails the checks is not converted. Addresses 1 to 199 are accepted, so "200"
        // is refused.
        unsigned long addr = ok ? std::stoul(info.m_strTermAddr) : 0;
        if (!ok || addr < 1 || addr > 199) {
            std::snprintf(line, sizeof line, "Invalid Terminal Address: %s in -ADDR Argument",
                          info.m_strTermAddr.c_str());
            log(line);
            return false;
        }
        config->addr = static_cast<std::uint16_t>(addr);
    }
    // Without an address option, the address shown is the one the caller's settings already held.
    std::snprintf(line, sizeof line, "Computer Name: %s, Port: %d, Term Addr: %d", config->host.c_str(),
                  config->port, config->addr);
    log(line);
    return true;
}

}  // namespace pos::fs
