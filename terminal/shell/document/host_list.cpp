// The host list: slot 0 is the server, slots 1-3 come from F_S.Doc, a file of host names on the
// server's share that is copied to C:\pos and C:\Report and read from there.
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/paths.h"
#include "terminal/shell/document/pelmora_doc.h"
#include "terminal/shell/settings/host_name.h"
#include "terminal/shell/settings/shell_messages.h"

namespace pos::shell {

namespace {

namespace fs = std::filesystem;

// A copy over an existing file that keeps the source's time, as the system's copies do.
bool copy_over(const std::string& from_windows, const std::string& to_windows) {
    fs::path from = platform::resolve_path(from_windows);
    fs::path to = platform::resolve_path(to_windows);
    std::error_code ec;
    if (from.empty() || to.empty() || !fs::is_regular_file(from, ec)) return false;
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) return false;
    fs::last_write_time(to, fs::last_write_time(from, ec), ec);
    return true;
}

}  // namespace

void CPelmoraDoc::ReadHostList() {
    hosts_[0] = server_;
    const std::string local = "C:\\pos\\F_S.Doc";
    const std::string report = "C:\\Report\\F_S.Doc";
    std::error_code ec;
    fs::path on_share = platform::resolve_path(share_path_ + "POS\\F_S.Doc");
    if (!on_share.empty() && fs::exists(on_share, ec)) copy_over(share_path_ + "POS\\F_S.Doc", local);
    if (!copy_over(local, report)) return;
    std::ifstream in(platform::resolve_path(report), std::ios::binary);
    if (!in) return;
    hosts_[1].clear();
    hosts_[2].clear();
    hosts_[3].clear();
    hosts_[0] = server_;
    std::string line;
    for (int slot = 1; slot < kHostSlots && std::getline(in, line); ++slot) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (!is_plain_host_name(line)) {
            if (refused_hosts_.insert(line).second) refuse(text::kBadHostName, line.substr(0, 40).c_str());
            continue;
        }
        hosts_[static_cast<std::size_t>(slot)] = line;
    }
}

}  // namespace pos::shell
