// Txlink against a payment library that writes down every call: one table of runs, each run both
// as the real program started as a child and in-process through txlink_main, compared on the
// exit code, both console streams, the calls into the library and the response file.
#include "consoletools/txlink/txlink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "consoletools/txlink/response_file.h"
#include "platform/registry.h"
#include "platform/testsupport/temp_site.h"

extern char** environ;

namespace pos::txlink {
namespace {

namespace fs = std::filesystem;

enum class Library { kNamedBelowRoot, kNotNamed, kFileAbsent, kWithoutAnEntry };

// Placeholders in arguments and expected texts: {in} the request file, {out} the response file,
// {prog} the program path the tool was started with.
struct Case {
    const char* name = "";
    std::vector<std::string> args = {};
    std::optional<std::string> request = std::nullopt;     // nullopt: no request file
    std::optional<std::string> old_output = std::nullopt;  // a response file left from an earlier run
    std::string script = "";                               // the library's behaviour
    Library library = Library::kNamedBelowRoot;
    int exit_code = 0;
    std::string out = "";
    std::string err = "";  // for a library that does not load: the start of its one line
    std::vector<std::string> calls = {};
    std::optional<std::string> output = std::nullopt;  // nullopt: no response file
};

using Calls = std::vector<std::string>;

// The calls up to the send, with the merchant and terminal IDs the credit program passes.
Calls up_to_send(int method, const std::string& send, const std::string& merchant = "000012345678",
                 const std::string& terminal = "002") {
    return {"PT_create_processor 0",
            "PT_create_transaction",
            "PT_merchant_ID T [" + merchant + "]",
            "PT_terminal_ID T [" + terminal + "]",
            "PT_set_method T " + std::to_string(method),
            "PT_send_transaction P T " + send};
}

Calls answered(Calls calls, int size) {
    calls.push_back("PT_response_size T");
    calls.push_back("PT_response_data T " + std::to_string(size));
    calls.push_back("PT_free_transaction T");
    calls.push_back("PT_destroy_processor P");
    return calls;
}

const std::string kUsage = "Usage: {prog} <input-file> <output-file> <merchant-ID> <terminal-ID> (HCS|TCS)\n";
const std::string kCreated = "Successfully created the processor!\n";
// STX "A1" FS "4111" ETX: a request as the credit program frames it.
const std::string kRequest = "\002A1\0344111\003";
const std::string kRequestSent = "9 [0241311c3431313103]";
const std::string kLibraryLine = "{prog}: cannot load the payment library ptCoreSDK.dll";

Calls failed_send() {
    Calls calls = up_to_send(99, kRequestSent);
    for (const char* c :
         {"PT_error_code T", "PT_error_message T", "PT_free_transaction T", "PT_destroy_processor P"})
        calls.push_back(c);
    return calls;
}

const std::string kAnswered = kCreated + "Received [3] bytes in the response.\nResponse data: [ANS]\n";

// clang-format off
const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {.name = "ThreeArguments", .args = {"{in}", "{out}", "000012345678"}, .request = kRequest,
         .script = "response 414e53", .exit_code = 1, .err = kUsage},
        {.name = "SixArguments", .args = {"{in}", "{out}", "000012345678", "002", "TCS", "more"}, .request = kRequest,
         .script = "response 414e53", .exit_code = 1, .err = kUsage},
        // The file is read before the method is looked at: no method line.
        {.name = "MissingInputFile", .args = {"{in}", "{out}", "000012345678", "002", "TCS"},
         .script = "response 414e53", .exit_code = 1, .err = "Error reading request file [{in}]. Exiting.\n"},
        // As the credit program starts it: no method line, method 99; an older, longer file is
        // truncated.
        {.name = "FourArguments", .args = {"{in}", "{out}", "000012345678", "002"}, .request = kRequest,
         .old_output = "OLD LONGER ANSWER", .script = "response 414e53", .exit_code = 0, .out = kAnswered,
         .calls = answered(up_to_send(99, kRequestSent), 3), .output = "ANS"},
        {.name = "Tcs", .args = {"{in}", "{out}", "000012345678", "002", "TCS"}, .request = kRequest,
         .script = "response 414e53", .exit_code = 0, .out = "Using method PT_METHOD_TCS\n" + kAnswered,
         .calls = answered(up_to_send(1, kRequestSent), 3), .output = "ANS"},
        {.name = "Hcs", .args = {"{in}", "{out}", "000012345678", "002", "HCS"}, .request = kRequest,
         .script = "response 414e53", .exit_code = 0, .out = "Using method PT_METHOD_HCS\n" + kAnswered,
         .calls = answered(up_to_send(0, kRequestSent), 3), .output = "ANS"},
        {.name = "LowerCaseTcsIsTheDefault", .args = {"{in}", "{out}", "000012345678", "002", "tcs"},
         .request = kRequest, .script = "response 414e53", .exit_code = 0,
         .out = "Using method PT_METHOD_DEFAULT\n" + kAnswered,
         .calls = answered(up_to_send(99, kRequestSent), 3), .output = "ANS"},
        {.name = "EmptyRequest", .args = {"{in}", "{out}", "000012345678", "002"}, .request = "",
         .script = "response 414e53", .exit_code = 0, .out = kAnswered,
         .calls = answered(up_to_send(99, "0 []"), 3), .output = "ANS"},
        {.name = "RequestEndsAtItsFirstNul", .args = {"{in}", "{out}", "000012345678", "002"},
         .request = std::string("AB\0CD", 5), .script = "response 414e53", .exit_code = 0, .out = kAnswered,
         .calls = answered(up_to_send(99, "2 [4142]"), 3), .output = "ANS"},
        {.name = "EmptyResponse", .args = {"{in}", "{out}", "000012345678", "002"}, .request = kRequest,
         .old_output = "OLD", .script = "response", .exit_code = 0,
         .out = kCreated + "Received [0] bytes in the response.\nResponse data: []\n",
         .calls = answered(up_to_send(99, kRequestSent), 0), .output = ""},
        // STX A TAB B VT FF CR LF DEL 0x80 0xE9 FS Z blank ETX: white space shown, the rest "*".
        {.name = "ControlAndHighBytes", .args = {"{in}", "{out}", "000012345678", "002"}, .request = kRequest,
         .script = "response 024109420b0c0d0a7f80e91c5a2003", .exit_code = 0,
         .out = kCreated + "Received [15] bytes in the response.\nResponse data: [*A\tB\v\f\r\n****Z *]\n",
         .calls = answered(up_to_send(99, kRequestSent), 15),
         .output = "\002A\tB\v\f\r\n\177\200\351\034Z \003"},
        {.name = "FailedSendLeavesTheOldFile", .args = {"{in}", "{out}", "000012345678", "002"}, .request = kRequest,
         .old_output = "OLD ANSWER", .script = "send_error -7 Host unreachable", .exit_code = 0,
         .out = kCreated + "Send request failed: error-code=[-7]: [Host unreachable]\n",
         .calls = failed_send(), .output = "OLD ANSWER"},
        {.name = "NoProcessor", .args = {"{in}", "{out}", "000012345678", "002", "HCS"}, .request = kRequest,
         .script = "no_processor", .exit_code = 1,
         .out = "Using method PT_METHOD_HCS\nFailed to create a processor!\n", .calls = {"PT_create_processor 0"}},
        // The library is loaded before anything else: even a wrong argument count and a missing
        // request file are not looked at.
        {.name = "LibraryNotNamed", .args = {"{in}", "{out}", "000012345678"}, .script = "response 414e53",
         .library = Library::kNotNamed, .exit_code = 127, .err = kLibraryLine},
        {.name = "LibraryFileAbsent", .args = {"{in}", "{out}", "000012345678", "002"}, .request = kRequest,
         .script = "response 414e53", .library = Library::kFileAbsent, .exit_code = 127, .err = kLibraryLine},
        {.name = "LibraryWithoutAnEntryPoint", .args = {"{in}", "{out}", "000012345678", "002"},
         .request = kRequest, .old_output = "OLD", .script = "response 414e53",
         .library = Library::kWithoutAnEntry, .exit_code = 127, .err = kLibraryLine, .output = "OLD"},
        // The send went through; the handles are still freed.
        {.name = "OutputFileNotCreatable", .args = {"{in}", "{nofolder}", "000012345678", "002"},
         .request = kRequest, .script = "response 414e53", .exit_code = 1,
         .out = kCreated + "Received [3] bytes in the response.\n",
         .err = "Cannot create response file [{nofolder}]\n", .calls = answered(up_to_send(99, kRequestSent), 3)},
        // Single arguments as they stand: blanks, quotes and shell characters reach the library.
        {.name = "IdsPassedUnchanged", .args = {"{in}", "{out}", " 12 $(touch x);'\" ", "002 "}, .request = "R",
         .script = "response 41", .exit_code = 0,
         .out = kCreated + "Received [1] bytes in the response.\nResponse data: [A]\n",
         .calls = answered(up_to_send(99, "1 [52]", " 12 $(touch x);'\" ", "002 "), 1), .output = "A"},
    };
    return table;
}
// clang-format on

// A failing run names its row, not the row's bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

Calls lines_of(const std::string& text) {
    Calls lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct Outcome {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// The real program as a child with its streams in files; it inherits our environment.
Outcome run_program(const std::vector<std::string>& args, const fs::path& dir) {
    const fs::path out = dir / "stdout.txt";
    const fs::path err = dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Outcome run;
    pid_t pid = -1;
    int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return run;
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    run.out = testsupport::read_file(out);
    run.err = testsupport::read_file(err);
    return run;
}

Outcome run_in_process(const std::vector<std::string>& args) {
    char* out_text = nullptr;
    char* err_text = nullptr;
    std::size_t out_size = 0;
    std::size_t err_size = 0;
    std::FILE* out = open_memstream(&out_text, &out_size);
    std::FILE* err = open_memstream(&err_text, &err_size);
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    Outcome run;
    run.exit_code = txlink_main(static_cast<int>(copies.size()), argv.data(), out, err);
    std::fclose(out);
    std::fclose(err);
    run.out.assign(out_text, out_size);
    run.err.assign(err_text, err_size);
    std::free(out_text);
    std::free(err_text);
    return run;
}

enum class Way { kChild, kInProcess };

class TxlinkRun : public ::testing::TestWithParam<std::tuple<Case, Way>> {
  protected:
    void SetUp() override {
        calls_ = site_.path() / "calls.txt";
        script_ = site_.path() / "script.txt";
        setenv("FAKE_PT_CALLS", calls_.c_str(), 1);
        setenv("FAKE_PT_SCRIPT", script_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("FAKE_PT_CALLS");
        unsetenv("FAKE_PT_SCRIPT");
    }

    void name_library(Library library) {
        auto& registry = platform::Registry::machine();
        switch (library) {
            case Library::kNamedBelowRoot:
                site_.mkdir("C/Pos");
                fs::create_symlink(FAKE_PT_LIBRARY, site_.path() / "C/Pos/ptCoreSDK.so");
                ASSERT_TRUE(registry.write_string("Libraries", "ptCoreSDK.dll", "C/Pos/ptCoreSDK.so"));
                break;
            case Library::kNotNamed:
                break;
            case Library::kFileAbsent:
                ASSERT_TRUE(registry.write_string("Libraries", "ptCoreSDK.dll", "C/Pos/ptCoreSDK.so"));
                break;
            case Library::kWithoutAnEntry:
                ASSERT_TRUE(registry.write_string("Libraries", "ptCoreSDK.dll", FAKE_PT_LIBRARY_INCOMPLETE));
                break;
        }
    }

    testsupport::TempSiteRoot site_;
    fs::path calls_;
    fs::path script_;
};

TEST_P(TxlinkRun, ConsoleCallsAndFiles) {
    const auto& [c, way] = GetParam();
    name_library(c.library);
    const fs::path in = site_.path() / "C/POS/pmtrequest.dat";
    const fs::path out = site_.path() / "C/POS/pmtresponse.dat";
    const fs::path nofolder = site_.path() / "C/POS/missing/pmtresponse.dat";
    site_.mkdir("C/POS");
    if (c.request) site_.write("C/POS/pmtrequest.dat", *c.request);
    if (c.old_output) site_.write("C/POS/pmtresponse.dat", *c.old_output);
    site_.write("script.txt", c.script + "\n");

    const std::string prog = way == Way::kChild ? std::string(TXLINK_PROGRAM) : std::string("Txlink");
    auto expand = [&](std::string s) {
        s = replace_all(s, "{in}", in.string());
        s = replace_all(s, "{out}", out.string());
        s = replace_all(s, "{nofolder}", nofolder.string());
        return replace_all(s, "{prog}", prog);
    };
    std::vector<std::string> args = {prog};
    for (const std::string& a : c.args) args.push_back(expand(a));

    Outcome run = way == Way::kChild ? run_program(args, site_.path()) : run_in_process(args);

    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.out, c.out);
    if (c.exit_code == kExitLibraryMissing) {
        // One line that names the library; what the loader said about it is the system's.
        EXPECT_EQ(run.err.rfind(expand(c.err), 0), 0u) << run.err;
        EXPECT_EQ(lines_of(run.err).size(), 1u) << run.err;
        EXPECT_EQ(run.err.back(), '\n');
    } else {
        EXPECT_EQ(run.err, expand(c.err));
    }
    EXPECT_EQ(lines_of(testsupport::read_file(calls_)), c.calls);
    const fs::path written = c.args.size() > 1 && c.args[1] == "{nofolder}" ? nofolder : out;
    if (c.output) {
        EXPECT_EQ(testsupport::read_file(written), *c.output);
    } else {
        EXPECT_FALSE(fs::exists(written));
    }
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<Case, Way>>& info) {
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) == Way::kChild ? "_Program" : "_InProcess");
}

INSTANTIATE_TEST_SUITE_P(Table, TxlinkRun,
                         ::testing::Combine(::testing::ValuesIn(cases()),
                                            ::testing::Values(Way::kChild, Way::kInProcess)),
                         case_name);

// The answer belongs with the request, which holds the card: a new response file is the owner's
// only.
TEST(TxlinkResponseFile, NewFileIsTheOwnersOnly) {
    testsupport::TempSiteRoot site;
    const fs::path file = site.path() / "pmtresponse.dat";
    ASSERT_EQ(write_response_file(file.c_str(), "AB", 2), ResponseWrite::kWritten);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(testsupport::read_file(file), "AB");
}

}  // namespace
}  // namespace pos::txlink
