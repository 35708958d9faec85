// The engine's file and program requests as the dispatcher carries them out: what reaches the
// server, the files, the programs started and the answers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "fileserver/business/shared/tests/biz_test_db.h"
#include "terminal/shell/document/request_dispatcher.h"
#include "terminal/shell/document/tests/files_fixture.h"
#include "terminal/shell/files/program_runner.h"

namespace pos::shell {
namespace {

namespace fs = std::filesystem;
using testing::is_type1;
using testing::is_type2;
using testing::short_reply;
using testing::type2_reply;

using ProgramRun = ProgramStarter::Run;
using Outcome = ProgramStarter::Outcome;

// Runs requests through a real dispatcher on top of the file fixture. Each test first calls
// connect_answering, or unconnected followed by make_dispatcher, because the dispatcher needs an
// existing document.
class FileRequestsTest : public testing::FilesTest {
  protected:
    using ScriptedServerScript = testing::ScriptedServer::Script;

    // A document connected to a server that answers command 98 short and the rest by `more`.
    void connect_answering(ScriptedServerScript more = nullptr) {
        // The script is moved into the server and called after this function has returned, so
        // `more` is captured by value. A null `more` leaves the other messages without a reply.
        connect([more](const frames::CTermMsg& m) -> std::optional<std::vector<std::uint8_t>> {
            if (is_type1(m, 12)) return short_reply();
            return more ? more(m) : std::nullopt;
        });
        make_dispatcher();
    }
    void make_dispatcher() {
        dispatcher = std::make_unique<RequestDispatcher>(
            DispatchContext{*doc, window, key_view, state, clock_setter, service, trace, [] {}});
    }
    PostedRequest run(RequestCode code, std::uint16_t count = 0, std::string_view text = {}) {
        PostedRequest r;
        r.seq = ++seq;
        r.code = code;
        r.count = count;
        r.text.put(text.data(), text.size());
        // Kept aside because the request itself does not carry the outcome, such as how long its
        // completion is held back.
        last_outcome = dispatcher->dispatch(r);
        return r;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> m;
        for (const auto& c : window.calls) {
            if (c.name == "message_box") m.push_back(c.text);
        }
        return m;
    }

    KeyViewState key_view;
    BridgeState state;
    testing::FakeClockSetter clock_setter;
    ServiceContext service;
    // Members of this class are destroyed before those of the base fixture, so the dispatcher goes
    // before the document it was built on.
    std::unique_ptr<RequestDispatcher> dispatcher;
    DispatchOutcome last_outcome;
    std::uint64_t seq = 0;
};

TEST_F(FileRequestsTest, HelpRequestsOpenOrCloseTheirFileAndHoldTheEngineTwoSeconds) {
    unconnected();
    make_dispatcher();
    const struct {
        RequestCode code;
        const char* file;
        HelpCommand command;
    } cases[] = {
        {40, "Tolvan.chm", HelpCommand::kShowTopic},   {41, "Tolvan.chm", HelpCommand::kCloseAll},
        {42, "Terminal.chm", HelpCommand::kShowTopic}, {43, "Terminal.chm", HelpCommand::kCloseAll},
        {44, "Recipe.chm", HelpCommand::kShowTopic},   {45, "Recipe.chm", HelpCommand::kCloseAll},
    };
    // Even codes open a help file and the odd code after each closes it. The hold of 2000 ms is
    // expected for closing as well as for opening.
    for (const auto& c : cases) {
        run(c.code);
        ASSERT_NE(window.last("html_help"), nullptr);
        EXPECT_EQ(window.last("html_help")->text, c.file) << c.code;
        EXPECT_EQ(window.last("html_help")->args, (std::vector<long>{static_cast<long>(c.command)}))
            << c.code;
        EXPECT_EQ(last_outcome.complete_after_ms, 2000) << c.code;
    }
}

TEST_F(FileRequestsTest, PrepareFoldersMakesTheLocalFoldersAndStopsTheTransfer) {
    unconnected();
    make_dispatcher();
    bool flag = true;
    // Sets a transfer going first, so that finding it inactive after the request shows the request
    // stopped it.
    files().order_queue().RunOrderQueueTask(flag, 0);
    ASSERT_TRUE(files().order_queue().transfer_active());
    run(REQ_PREPARE_FOLDERS);
    for (const char* folder :
         {"C/BDrive", "C/POSHelp", "C/POS BitMaps", "C/BDrive/ZBack", "C/Report", "C/RunDir"}) {
        EXPECT_TRUE(fs::is_directory(site.path() / folder)) << folder;
    }
    EXPECT_TRUE(files().run_dir_ready());
    EXPECT_FALSE(files().order_queue().transfer_active());
    EXPECT_TRUE(trace.contains("drive F:"));
}

TEST_F(FileRequestsTest, TheCalendarIsNotRegisteredAndNoProgramRuns) {
    unconnected();
    make_dispatcher();
    // The control is put in place so that a missing file cannot be the reason why no program runs.
    site.write("C/Report/MSCAL.OCX", "control");
    EXPECT_EQ(run(REQ_REGISTER_CALENDAR_CONTROL).result, 0);
    EXPECT_TRUE(programs.started.empty());
    EXPECT_TRUE(trace.contains("nothing to register"));
}

TEST_F(FileRequestsTest, TheReportViewerIsStartedWithTheServersNameAfterTheTerminalsOwnProgramsEnd) {
    connect_answering();
    run(REQ_START_REPORT_VIEWER);
    // No outcome was scripted for this first run and no message follows it, so the fake's default
    // counts as a success.
    ASSERT_EQ(programs.started.size(), 1u);
    EXPECT_EQ(programs.started[0].program, "C:\\pos\\TKV_View.EXE");
    EXPECT_EQ(programs.started[0].args, (std::vector<std::string>{"127.0.0.1"}));
    EXPECT_EQ(programs.started[0].working_dir, "C:\\report");
    EXPECT_EQ(programs.timeouts[0], -1);
    // The count of ends stands at 2 after a single viewer request.
    EXPECT_EQ(programs.ends, 2);
    EXPECT_TRUE(messages().empty());
    // Outcomes are kept by program path and hold until replaced, so each assignment governs the
    // run after it. A bad exit code, a failed start and a failed wait must each give their own
    // message, in this order.
    programs.outcomes["C:\\pos\\TKV_View.EXE"] = ProgramRun{Outcome::kExited, 1, ""};
    run(REQ_START_REPORT_VIEWER);
    programs.outcomes["C:\\pos\\TKV_View.EXE"] = ProgramRun{Outcome::kNotStarted, -1, "not found"};
    run(REQ_START_REPORT_VIEWER);
    programs.outcomes["C:\\pos\\TKV_View.EXE"] = ProgramRun{Outcome::kWaitFailed, -1, ""};
    run(REQ_START_REPORT_VIEWER);
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"TKV_View.EXE returned an error", "TKV_View could not be started",
                                        "Error waiting for Shell Execute program to Terminate"}));
}

TEST_F(FileRequestsTest, TheBackupAndSettingsProgramsRunOnlyOnATerminalWhereTheyAreInstalled) {
    connect_answering();
    run(REQ_RUN_BACKUP_UPLOAD);
    // Neither program has been marked present yet, so the request passes without a start.
    EXPECT_TRUE(programs.started.empty());
    programs.present[kBackupUpload] = 1;
    programs.present[kTemporarySettings] = 1;
    run(REQ_RUN_BACKUP_UPLOAD);
    run(REQ_RUN_SET_TEMP);
    ASSERT_EQ(programs.started.size(), 2u);
    EXPECT_EQ(programs.started[0].program, kBackupUpload);
    // The upload is told the server's name and this terminal's number, 4 from the connect call;
    // the settings program gets the single word 1 instead.
    EXPECT_EQ(programs.started[0].args, (std::vector<std::string>{"127.0.0.1", "4"}));
    EXPECT_EQ(programs.started[0].working_dir, "");
    EXPECT_EQ(programs.started[1].args, (std::vector<std::string>{"1"}));
    programs.outcomes[kBackupUpload] = ProgramRun{Outcome::kNotStarted, -1, "refused"};
    programs.outcomes[kTemporarySettings] = ProgramRun{Outcome::kExited, 1, ""};
    run(REQ_RUN_BACKUP_UPLOAD);
    run(REQ_RUN_SET_TEMP);
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"Error SHELL executing RegSvr32", "TKV_SetTemp.exe run failed"}));
}

TEST_F(FileRequestsTest, TheUpcSeekAnswerComesBackInTheBuffer) {
    unconnected();
    make_dispatcher();
    // The answer is written while the program is supposed to be running, so the request has to
    // read the file after the run, not before it.
    programs.on_run = [&](const platform::ProcessOptions&) {
        site.write("C/Pos/TKV_UpcSeek.Ans", "012345678905XYZ\r\n");
    };
    // The old text is 22 characters, longer than the answer, so any part of it that was not
    // cleared would show behind the code.
    PostedRequest r = run(REQ_RUN_UPC_SEEK, 0, "old text in the buffer");
    ASSERT_EQ(programs.started.size(), 1u);
    EXPECT_EQ(programs.started[0].program, kUpcSeek);
    EXPECT_TRUE(programs.started[0].args.empty());
    // The first twelve characters are taken: the XYZ after them and the line end are dropped.
    EXPECT_EQ(std::string(buffer_text(r.text)), "012345678905");
}

TEST_F(FileRequestsTest, AnUpcSeekThatDidNotRunLeavesAnOldAnswerUnread) {
    unconnected();
    make_dispatcher();
    // This file stays in place through all three runs below. What decides whether it is read is
    // the program's outcome: a failed start or exit code 1 leaves the buffer empty, and exit code
    // 0 lets the same file through.
    site.write("C/Pos/TKV_UpcSeek.Ans", "073621000017\r\n");  // an earlier look-up's answer
    programs.outcomes[kUpcSeek] = ProgramRun{Outcome::kNotStarted, -1, "refused"};
    PostedRequest r = run(REQ_RUN_UPC_SEEK, 0, "");
    EXPECT_EQ(std::string(buffer_text(r.text)), "");
    programs.outcomes[kUpcSeek] = ProgramRun{Outcome::kExited, 1, ""};
    r = run(REQ_RUN_UPC_SEEK, 0, "");
    EXPECT_EQ(std::string(buffer_text(r.text)), "");
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"Error SHELL executing RegSvr32", "TKV_UpcSeek.exe run failed"}));
    programs.outcomes[kUpcSeek] = ProgramRun{Outcome::kExited, 0, ""};
    r = run(REQ_RUN_UPC_SEEK, 0, "");
    EXPECT_EQ(std::string(buffer_text(r.text)), "073621000017");
}

TEST_F(FileRequestsTest, TheQueueListIsMadeFromAFreshCopyAndLoadedIntoTableSix) {
    connect_answering();
    site.write("C/Pos/Orderw.Que", std::string(256, 'q'));
    site.write("C/Report/que.lst", "stale list\r\n");
    // These checks run at the moment the program starts. The queue copy must be complete by then
    // and the old list gone, since a leftover list could be taken for new output if the program
    // wrote none.
    programs.on_run = [&](const platform::ProcessOptions& o) {
        EXPECT_EQ(site.read("C/Report/orderw.que"), std::string(256, 'q'));
        EXPECT_FALSE(exists("C/Report/que.lst"));
        if (o.program == kQueueList) site.write("C/Report/QUE.LST", "order 1\r\norder 2\r\n");
    };
    PostedRequest r = run(REQ_RUN_ORDER_QUEUE_LIST);
    // The result is the number of lines loaded, two from the list written above.
    EXPECT_EQ(r.result, 2);
    ASSERT_EQ(programs.started.size(), 1u);
    EXPECT_EQ(programs.started[0].program, kQueueList);
    EXPECT_EQ(programs.started[0].args,
              (std::vector<std::string>{"C:\\report\\ORDERW.QUE", "9", "2", "2", "c:\\report\\QUE.LST"}));
    EXPECT_EQ(programs.started[0].working_dir, "C:\\report");
    EXPECT_EQ(clock.sleeps, (std::vector<int>{2000}));
    // 98/7 reached the server.
    const auto bodies = server->bodies();
    ASSERT_EQ(bodies.size(), 1u);
    // After four colons come 16-bit words, low byte first: 12 for the kind of message, 12 for the
    // length of the whole body, then 98 and 7. The length counts the colons too: 4 + 8 = 12.
    EXPECT_EQ(bodies[0], (std::vector<std::uint8_t>{':', ':', ':', ':', 12, 0, 12, 0, 98, 0, 7, 0}));
}

TEST_F(FileRequestsTest, WithoutTheOrderQueueCopyTheQueueListIsNotRun) {
    unconnected();
    make_dispatcher();
    // There is no order queue on the site to copy, so the request ends at the copy, before the
    // list program.
    EXPECT_EQ(run(REQ_RUN_ORDER_QUEUE_LIST).result, 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"orderw.que COPY failed"}));
    EXPECT_TRUE(programs.started.empty());
}

TEST_F(FileRequestsTest, ServerServicesAndChecksOnTheWire) {
    // Captured by reference, so changing it between requests changes the server's next answer.
    std::uint8_t status = 1;
    connect_answering([&status](const frames::CTermMsg& m) -> std::optional<std::vector<std::uint8_t>> {
        if (is_type2(m, 18, 0)) return type2_reply(m, {}, 0xBEEF);
        // The terminal server's answer: 3, status 1, length, then the query's word and a name.
        if (is_type1(m, 31)) return std::vector<std::uint8_t>{3, 1, 0, 4, 0, status, 0, 'T', '4'};
        return std::nullopt;
    });
    EXPECT_EQ(run(REQ_RELEASE_CONCURRENCY).result, 0);
    // The word in the server's reply comes back unchanged as the request's result, using all
    // sixteen bits.
    EXPECT_EQ(run(REQ_GET_PLU_FILE_CRC).result, 0xBEEF);
    EXPECT_EQ(run(REQ_CHECK_TERMINAL_RECORD).result, 1);
    status = 3;
    EXPECT_EQ(run(REQ_CHECK_TERMINAL_RECORD).result, 3);
    status = 0;
    EXPECT_EQ(run(REQ_CHECK_TERMINAL_RECORD).result, 0);
    // The three checks return the server's status as it came, 1, 3 and 0, but raise two messages
    // between them, so a status can pass without one.
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"This terminal ADDRESS in USE", "This terminal-No Terminal record"}));
    const auto bodies = server->bodies();
    // One body for the release, one for the CRC and three for the terminal checks.
    ASSERT_EQ(bodies.size(), 5u);
    EXPECT_EQ(bodies[0], (std::vector<std::uint8_t>{':', ':', ':', ':', 12, 0, 12, 0, 98, 0, 3, 0}));
    std::vector<std::uint8_t> crc = {0, 4, 18, 0, 0, 0, 0, 0};
    for (char c : std::string("C:\\TDRIVE\\PLUFile.dat")) crc.push_back(static_cast<std::uint8_t>(c));
    // The path's ending zero is part of the message, after the eight header bytes and the name.
    crc.push_back(0);
    EXPECT_EQ(bodies[1], crc);
    EXPECT_EQ(bodies[2], (std::vector<std::uint8_t>{':', ':', ':', ':', 31, 0, 8, 0}));
}

TEST_F(FileRequestsTest, HostRequestsWithoutAMainLinkAnswerZero) {
    unconnected();
    make_dispatcher();
    // Without a link the answer is 0 and no message box appears. By the result alone this cannot
    // be told from a server that answered 0.
    EXPECT_EQ(run(REQ_GET_PLU_FILE_CRC).result, 0);
    EXPECT_EQ(run(REQ_CHECK_TERMINAL_RECORD).result, 0);
    EXPECT_EQ(files().ReleaseConcurrency(), 0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(FileRequestsTest, PromptOrderFileAndOpenOrderRequestsReachTheirFiles) {
    connect_answering();
    site.write("C/Pos/TKV_Prompts2.txt", "0077 From the file here\"\r\n");
    run(REQ_LOAD_PROMPT_FILE, 2);
    // The text is 18 characters after the number and its blank. The nineteenth is a blank where
    // the file has a closing quote, so the quote does not become part of the prompt.
    EXPECT_EQ(key_view.prompts.prompt(77).substr(0, 19), "From the file here ");

    std::vector<std::uint8_t> close(128, ' ');
    std::memcpy(close.data(), "0042", 4);
    // The file name is built from the record: the letter at offset 15 and the four digits at its
    // start give ORDK0042.ord. The record is then written whole, all 128 bytes.
    close[15] = 'K';
    access_record_table(tables, kTableWrite, 1, 6, close.data());
    run(REQ_WRITE_ORDER_FILE, 0);
    EXPECT_EQ(read("C/Pos/ORDK0042.ord"), std::string(close.begin(), close.end()));

    site.mkdir("C/Report");
    run(REQ_RECORD_SERVER_OPEN_ORDER, 42, "001234 SMITH  ");
    // The number is padded with blanks to four places, hence two blanks before 42. The file holds
    // two lines of 14 characters, the request's text first and then one of zero bytes.
    EXPECT_EQ(read("C/Report/Srvr  42.Opn"), "001234 SMITH  \r\n" + std::string(14, '\0') + "\r\n");
}

TEST_F(FileRequestsTest, AServerFileIsFetchedOnlyByAPlainName) {
    connect_answering();
    site.write("C/Pos/RPT51", "line 1\r\nline 2\r\nline 3\r\n");
    // The blanks end the name, so "and more" is not part of it, and the result is the file's three
    // lines. The next two names carry path separators and are refused with 0, which the trace
    // records.
    EXPECT_EQ(run(REQ_FETCH_SERVER_POS_FILE, 0, "RPT51   and more").result, 3);
    EXPECT_EQ(run(REQ_FETCH_SERVER_POS_FILE, 0, "..\\F_S.D").result, 0);
    EXPECT_EQ(run(REQ_FETCH_SERVER_POS_FILE, 0, "/etc/pas").result, 0);
    EXPECT_TRUE(trace.contains("request 548: not a file name"));
}

TEST_F(FileRequestsTest, ArchivingTakesTheServersQueuesAndTrimsTheArchives) {
    connect_answering();
    site.mkdir("C/BDrive");
    // The archive takes its name from the six digits behind the first 40 bytes: 030504 becomes
    // 03052004, with the year written in four digits.
    site.write("C/Pos/Order2.que", std::string(40, 'h') + "030504\r\n");
    std::string grown(4000 * 128, 'r');
    // The mark sits at the start of record 3910, counted from 0. The trimmed file keeps the 3910
    // records of 128 bytes before it, and neither the mark nor anything behind it.
    grown[3910 * 128] = 0x1A;
    site.write("C/BDrive/QU01012004.que", grown);
    run(REQ_ARCHIVE_ORDER_QUEUES);
    EXPECT_EQ(read("C/BDrive/QU03052004.que"), std::string(40, 'h') + "030504\r\n");
    EXPECT_EQ(read("C/BDrive/QU01012004.que").size(), 3910u * 128);
    // The mark at record 3910 is still in the text, so the file now has two. Trimming must cut at
    // the earlier one, which leaves 100 records.
    grown[100 * 128] = 0x1A;
    site.write("C/BDrive/QU01012004.que", grown);
    run(REQ_TRIM_LOCAL_QUEUES);
    EXPECT_EQ(read("C/BDrive/QU01012004.que").size(), 100u * 128);
}

TEST_F(FileRequestsTest, TheFuelSelectDialogRunsWhenSalesWereLoaded) {
    connect_answering();
    site.mkdir("C/Report");
    // Each record is 128 bytes: a first one of H, then 39 made of 79 blanks, a letter and 48
    // blanks. Record 30 alone has F at offset 79, so one sale line is loaded and the dialog is
    // given 1.
    std::string journal(128, 'H');
    for (int n = 2; n <= 40; ++n)
        journal += std::string(79, ' ') + (n == 30 ? "F" : "i") + std::string(48, ' ');
    site.write("C/Pos/OrderQ.Seq", journal);
    window.answer("run_fuel_select_dialog", 7);
    // The 7 is the dialog's own answer, handed back as the request's result.
    EXPECT_EQ(run(REQ_FUEL_TRANSACTION_SELECT, 2).result, 7);
    // Given the count of sale lines loaded, not the request's count.
    EXPECT_EQ(window.last("run_fuel_select_dialog")->args, (std::vector<long>{1}));
}

TEST_F(FileRequestsTest, TheSkuRefreshCopiesTheServersBackupWhenTheServerHasItsDataBase) {
    connect_answering();
    site.mkdir("C/Report");
    run(REQ_REFRESH_SKU_FILES);
    EXPECT_TRUE(server->bodies().empty());  // no SKU-R on the server: nothing asked
    site.write("C/Pos/SKU-R", "sku");
    site.write("C/Pos/SKU-R.XXX", "sku index");
    site.write("C/Pos/SKU-B", "sku backup");
    site.write("C/Pos/SKU-B.XXX", "sku backup index");
    // An index is already there, to show that the copy replaces it. An old index beside a new data
    // file would not belong to it.
    site.write("C/Report/SKU-B.XXX", "older index");
    run(REQ_REFRESH_SKU_FILES);
    ASSERT_EQ(server->bodies().size(), 1u);
    EXPECT_EQ(server->bodies()[0],
              (std::vector<std::uint8_t>{':', ':', ':', ':', 12, 0, 12, 0, 98, 0, 1, 0}));
    EXPECT_EQ(read("C/Report/SKU-B"), "sku backup");
    EXPECT_EQ(read("C/Report/SKU-B.XXX"), "sku backup index");
}

TEST_F(FileRequestsTest, SyncServerFilesSettlesAndKeyPicturesGoToTheKeyView) {
    connect_answering();
    run(REQ_SYNC_SERVER_FILES);
    // The request waits once for two seconds and starts no program.
    EXPECT_EQ(clock.sleeps, (std::vector<int>{2000}));
    EXPECT_TRUE(programs.started.empty());
    // The number after the dot is the key: Burger.7 goes to key 7 and Fries.12 to key 12. The
    // extension txt is no number, so notes.txt is passed over.
    site.write("C/POS Bitmaps/Burger.7", "p7");
    site.write("C/POS Bitmaps/Fries.12", "p12");
    site.write("C/POS Bitmaps/notes.txt", "no key");
    files().LoadKeyBitmaps();
    EXPECT_EQ(files().key_bitmaps()[7], "Burger.7");
    EXPECT_EQ(files().key_bitmaps()[12], "Fries.12");
    std::vector<std::string> loaded;
    for (const auto& c : window.calls) {
        if (c.name == "load_key_bitmap") loaded.push_back(std::to_string(c.args[0]) + " " + c.text);
    }
    EXPECT_EQ(loaded,
              (std::vector<std::string>{"7 C:\\POS Bitmaps\\Burger.7", "12 C:\\POS Bitmaps\\Fries.12"}));
    doc->DeleteContents();
    // Called twice on purpose: the second call meets a document that is already emptied and has to
    // get through it.
    doc->DeleteContents();
    EXPECT_TRUE(files().key_bitmaps()[7].empty());
}

TEST_F(FileRequestsTest, AServerFileIsPrintedLineByLineAndThenDeleted) {
    connect_answering();
    // The two lines end differently, yet both are printed with the same \n\r, so the file's own
    // line ends are stripped and replaced.
    site.write("C/Pos/LOYAL.TXT", "first\r\nsecond\n");
    EXPECT_TRUE(files().PrintServerFile("LOYAL.TXT", 9));
    std::vector<std::string> printed;
    for (const auto& c : window.calls) {
        if (c.name == "print") printed.push_back(std::to_string(c.args[0]) + ":" + c.text);
    }
    EXPECT_EQ(printed, (std::vector<std::string>{"2:first\n\r", "2:second\n\r"}));
    EXPECT_FALSE(exists("C/Pos/LOYAL.TXT"));
    // A name that leads out of the folder gives false.
    EXPECT_FALSE(files().PrintServerFile("..\\x", 1));
}

// The maintenance program leaves the codes it changed; each code found in the SKU copy goes to
// the server as its whole record with record number 0. A code not found is passed over and an
// empty line ends the list.
TEST_F(FileRequestsTest, InventoryChangesGoToTheServerForCodesFoundInTheSkuCopy) {
    connect_answering([](const frames::CTermMsg& m) -> std::optional<std::vector<std::uint8_t>> {
        if (is_type1(m, 9)) return short_reply();
        return std::nullopt;
    });
    using biz::testing::Rec;
    // Records are stored under 12 followed by the code, while the program's list has the code
    // alone: 000000012345 finds 12000000012345, and ABC finds 12ABC.
    const Rec a = Rec("12000000012345").text(30, "CLASSIC BURGER");
    const Rec b = Rec("12ABC").text(30, "SIDE SALAD");
    biz::testing::make_data_base({a, b, Rec("19000042").text(30, "NOT AN ITEM")});
    site.mkdir("C/Report");
    // The helper builds its files under the POS-R names, so they are moved to where the SKU copy
    // is looked up. Data and index have to move together.
    fs::rename(site.path() / "C/Pos/POS-R", site.path() / "C/Report/SKU-B");
    fs::rename(site.path() / "C/Pos/POS-R.XXX", site.path() / "C/Report/SKU-B.XXX");
    // The code repeated after the empty line would make a third write if reading went on past it.
    // The heading and NOTTHERE lead to no write, and the note behind ABC is not part of the code.
    programs.on_run = [&](const platform::ProcessOptions&) {
        site.write(
            "C/Report/TKV_InvMnt.Mnt",
            "CODES CHANGED\r\n000000012345\r\nNOTTHERE\r\nABC         and a note\r\n\r\n000000012345\r\n");
    };
    run(REQ_MANAGER_FUNCTIONS, 9);  // the chooser's answer is not 5: nothing runs
    EXPECT_TRUE(programs.started.empty());
    window.answer("run_manager_functions", 5);
    run(REQ_MANAGER_FUNCTIONS, 9);
    ASSERT_EQ(programs.started.size(), 1u);
    std::vector<std::vector<std::uint8_t>> writes;
    for (const auto& body : server->bodies()) {
        // Byte 4 is the kind of message, just after the four colons. The size is tested first so
        // that a short body is not read past its end.
        if (body.size() > 6 && body[4] == 9) writes.push_back(body);
    }
    ASSERT_EQ(writes.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::uint8_t* rec = i == 0 ? a.b : b.b;
        // The body is 8 bytes of header, the record's 256 and a two-byte record number: 266 in
        // all, which is also the length given at offset 6. The record number is therefore at 8 +
        // 256 = 264.
        ASSERT_EQ(writes[i].size(), 8u + 258);
        EXPECT_EQ(platform::get_u16(writes[i].data() + 6), 266);
        EXPECT_EQ(std::vector<std::uint8_t>(writes[i].begin() + 8, writes[i].begin() + 264),
                  std::vector<std::uint8_t>(rec, rec + 256));
        EXPECT_EQ(platform::get_u16(writes[i].data() + 264), 0);
    }
    // A program that cannot be started changes nothing on the server.
    programs.outcomes[kInventoryMaintenance] = ProgramRun{Outcome::kNotStarted, -1, "missing"};
    run(REQ_MANAGER_FUNCTIONS, 9);
    EXPECT_EQ(messages().back(), "Error executing Shell Execute");
    std::size_t after = 0;
    for (const auto& body : server->bodies()) after += body.size() > 6 && body[4] == 9;
    // The server keeps the bodies of the earlier run, so the count stays at the two writes already
    // made.
    EXPECT_EQ(after, 2u);
}

}  // namespace
}  // namespace pos::shell
