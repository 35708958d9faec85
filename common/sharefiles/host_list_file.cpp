/*
 * Brings the host list from the share to C:\pos, from there to C:\Report, and parses the last copy
 * into the host slots. Each copy step may fail on its own, and only the second one decides whether
 * slots 1-3 are touched.
 */
#include "common/sharefiles/host_list_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/paths.h"
#include "common/hostlink/host_name.h"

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
    // A time that cannot be carried over does not fail the copy: ec is not looked at again.
    fs::last_write_time(to, fs::last_write_time(from, ec), ec);
    return true;
}

}  // namespace

void read_host_list_file(std::string_view share_prefix, const std::string& server, HostSlots& hosts,
                         const RefuseHostName& refuse) {
    hosts[0] = server;
    const std::string local = "C:\\pos\\F_S.Doc";
    const std::string report = "C:\\Report\\F_S.Doc";
    const std::string shared = std::string(share_prefix) + "POS\\F_S.Doc";
    std::error_code ec;
    fs::path on_share = platform::resolve_path(shared);
    // The result is ignored on purpose of the next step: if this copy fails, whatever list C:\pos
    // holds is used.
    if (!on_share.empty() && fs::exists(on_share, ec)) copy_over(shared, local);
    if (!copy_over(local, report)) return;
    std::ifstream in(platform::resolve_path(report), std::ios::binary);
    if (!in) return;
    hosts[1].clear();
    hosts[2].clear();
    hosts[3].clear();
    std::string line;
    for (int slot = 1; slot < kHostListSlots && std::getline(in, line); ++slot) {
        // getline drops only the LF, and the binary stream leaves the CR of a CR LF line in place.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (!is_plain_host_name(line)) {
            if (refuse) refuse(line);
            // The loop still advances the slot, so a refused second line leaves slot 2 empty and
            // the third line goes to slot 3.
            continue;
        }
        hosts[static_cast<std::size_t>(slot)] = line;
    }
}

}  // namespace pos::shell
