/*
 * Picks a command by its name and argument count, runs it, and turns the outcome into an exit
 * code. Dump, load and check each call one function of db_text.h, which fills in an error text
 * when it fails; that text goes to err with a "posdb: " prefix. Notes from the environment go to
 * err too, so that out carries just the dump or the check report.
 */
#include "tools/dbtool/posdb.h"

#include <fstream>
#include <ostream>
#include <string>

#include "common/keyeddb/kf_env.h"
#include "tools/dbtool/db_load_commit.h"
#include "tools/dbtool/db_text.h"

namespace pos::tools {

namespace {

constexpr char kUsage[] =
    "usage: posdb dump DATAFILE INDEXFILE [TEXTFILE]\n"
    "       posdb load TEXTFILE DATAFILE INDEXFILE\n"
    "       posdb check DATAFILE INDEXFILE\n";

int dump(kdb::KfEnv& env, const char* const* args, int n, std::ostream& out, std::ostream& err) {
    std::string error;
    if (n == 3) {
        // Binary mode keeps line ends as the dump writes them on every platform.
        std::ofstream file(args[2], std::ios::binary | std::ios::trunc);
        if (!file) {
            err << "posdb: cannot write " << args[2] << "\n";
            return 1;
        }
        if (!dump_data_base(env, args[0], args[1], file, &error)) {
            err << "posdb: " << error << "\n";
            return 1;
        }
        return 0;
    }
    if (!dump_data_base(env, args[0], args[1], out, &error)) {
        err << "posdb: " << error << "\n";
        return 1;
    }
    return 0;
}

int load(kdb::KfEnv& env, const char* const* args, std::ostream& err) {
    std::ifstream file(args[0], std::ios::binary);
    if (!file) {
        err << "posdb: cannot read " << args[0] << "\n";
        return 1;
    }
    std::string error;
    if (!load_data_base(env, file, args[1], args[2], &error)) {
        err << "posdb: " << error << "\n";
        return 1;
    }
    return 0;
}

int check(kdb::KfEnv& env, const char* const* args, std::ostream& out, std::ostream& err) {
    DataBaseCheck result;
    std::string error;
    if (!check_data_base(env, args[0], args[1], &result, &error)) {
        err << "posdb: " << error << "\n";
        return 1;
    }
    out << result.report << result.keys << " keys (" << result.alternate_keys << " alternate), " << result.problems
        << " problems\n";
    // Problems found give the same code as files that could not be checked; the two differ in
    // where the text went, the report to out and the error to err.
    return result.problems == 0 ? 0 : 1;
}

}  // namespace

int posdb_main(int argc, const char* const* argv, std::ostream& out, std::ostream& err, platform::FileSystem& fs) {
    kdb::KfEnv env(fs);
    env.log = [&err](std::string_view line) { err << "posdb: note: " << line << "\n"; };
    std::string cmd = argc > 1 ? argv[1] : "";
    const char* const* args = argv + 2;
    // With no command n is -1 and cmd is empty, so no branch below matches and args is not read
    // before the usage text.
    int n = argc - 2;
    // A load stopped part-way is finished (or its files removed) before the files are used.
    auto finish = [&](const char* data, const char* index) {
        // An empty result means there is nothing to tell, so a note appears just when a stopped
        // load was dealt with.
        if (std::string note = finish_stopped_load(fs, load_names(data, index)); !note.empty()) env.note(note);
    };
    if (cmd == "dump" && (n == 2 || n == 3)) {
        finish(args[0], args[1]);
        return dump(env, args, n, out, err);
    }
    if (cmd == "load" && n == 3) return load(env, args, err);
    if (cmd == "check" && n == 2) {
        finish(args[0], args[1]);
        return check(env, args, out, err);
    }
    err << kUsage;
    return 2;
}

}  // namespace pos::tools
