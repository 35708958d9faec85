#include "platform/testsupport/demo_site.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>

#include "platform/testsupport/temp_site.h"

namespace pos::testsupport {

namespace {
namespace fs = std::filesystem;

bool run_site_script(const fs::path& root, const fs::path& build_dir) {
    fs::create_directories(root);
    const std::string script = std::string(POS_SOURCE_DIR) + "/tools/demosite/make-demo-site.sh";
    const std::string cmd = "BUILD_DIR='" + build_dir.string() + "' bash '" + script + "' '" + root.string() +
                            "' > '" + (root / "make.out").string() + "' 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// What the script lays out depends on: its own folder's files (the script, the menu's
// description, the files it copies), the loyalty switch, the data base tool that builds POS-R,
// and which of the programs and libraries it links are built.
std::string site_key(const fs::path& build_dir) {
    std::string what;
    const fs::path here = fs::path(POS_SOURCE_DIR) / "tools/demosite";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(here, ec)) {
        if (e.is_regular_file()) what += e.path().filename().string() + '\n' + read_file(e.path()) + '\n';
    }
    // The servers on the clock clocked in at the last 08:00 before the layout: the day of the
    // moment 8 hours ago.
    const std::time_t clock_in = std::time(nullptr) - 8 * 3600;
    std::tm day{};
    localtime_r(&clock_in, &day);
    what += "clock-in day=" + std::to_string(day.tm_mon + 1) + "/" + std::to_string(day.tm_mday) + '\n';
    // The script takes the day from the pinned clock instead when one is set: a test process with
    // a pinned clock lays out a site of its own day, never the one the others copy.
    const char* pinned = std::getenv("POS_FAKE_TIME");
    what += std::string("pinned clock=") + (pinned ? pinned : "") + '\n';
    const char* loyalty = std::getenv("DEMO_LOYALTY");
    what += std::string("loyalty=") + (loyalty ? loyalty : "") + '\n';
    for (const char* built :
         {"tools/dbtool/posdb", "tools/regtool/posreg", "termserver/program/TKV_TS",
          "fileserver/program/TKV_FS", "creditauth/program/TKV_CR", "consoletools/txlink/Txlink",
          "consoletools/bqfix/Bqfix", "batchtools/zelkant/Zelkant", "batchtools/dovrin/Dovrin",
          "tools/devicesim/sim_posdevice_library.so", "tools/devicesim/sim_usbdrawer_library.so",
          "tools/ptcoresim/ptcoresim.so", "tools/demosite/demopictures"}) {
        std::error_code time_ec;
        const auto when = fs::last_write_time(build_dir / built, time_ec);
        what += std::string(built) + '=' + (time_ec ? "-" : std::to_string(when.time_since_epoch().count())) +
                '\n';
    }
    return std::to_string(std::hash<std::string>{}(what));
}

// Holds an exclusive lock on a file while it lives.
class FileLock {
  public:
    explicit FileLock(const fs::path& file) : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }

  private:
    int fd_;
};

// The site laid out once for the build and its inputs, made by the first test that asks for it
// (the others wait for it); empty when it cannot be made.
fs::path laid_out_site(const fs::path& build_dir) {
    const fs::path folder = build_dir / "demo-sites";
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path site = folder / site_key(build_dir);
    FileLock lock(site.string() + ".lock");
    if (!lock.held()) return {};
    if (fs::exists(site / "C" / "Pos" / "POS-R", ec)) return site;
    const fs::path making = site.string() + ".making";
    fs::remove_all(making, ec);
    if (!run_site_script(making, build_dir)) return {};
    fs::rename(making, site, ec);
    return ec ? fs::path{} : site;
}

}  // namespace

bool make_demo_site(const std::filesystem::path& root, const std::filesystem::path& build_dir) {
    // A site already laid out under `root` is brought up to date by the script itself, which
    // keeps what somebody set there; a new one is a copy of the site laid out once, since the
    // script costs a hundred runs of the registry tool.
    std::error_code ec;
    if (fs::exists(root / "C", ec) || fs::exists(root / "registry", ec))
        return run_site_script(root, build_dir);
    const fs::path site = laid_out_site(build_dir);
    if (site.empty()) return run_site_script(root, build_dir);
    fs::create_directories(root, ec);
    fs::copy(site, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) return run_site_script(root, build_dir);
    std::ofstream(root / "make.out") << "make-demo-site: site ready under " << root.string() << " (a copy of "
                                     << site.string() << ")\n";
    return true;
}

bool install_credit_simulator(const std::filesystem::path& root, const std::filesystem::path& build_dir) {
    const std::string script = std::string(POS_SOURCE_DIR) + "/tools/creditsim/install-creditsim.sh";
    const std::string cmd = "BUILD_DIR='" + build_dir.string() + "' bash '" + script + "' '" + root.string() +
                            "' > '" + (root / "install-creditsim.out").string() + "' 2>&1";
    return std::system(cmd.c_str()) == 0;
}

}  // namespace pos::testsupport
