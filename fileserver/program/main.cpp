// TKV_FS: the file server. One instance per site; the terminal server starts it with
// "-ADDR 3 -PORT 700" in C:\Pos and stops it with the event "TKVTerminateAll" (SIGTERM and
// SIGINT stop it the same way). It never outlives the program that started it: that program's
// end sends it SIGTERM, and the loop's own checks catch what the signal cannot (see
// fs_server_loop.h). Its status appears on the terminal server's status view. With -LOG on a
// display it also shows its frame (an empty window titled with its name, with its About box),
// whose File > Exit ends it as the terminate event does; otherwise it runs without a window.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include "fileserver/business/file_server_business.h"
#include "fileserver/program/window/fs_frame_run.h"
#include "fileserver/service/document/fs_command_line.h"
#include "fileserver/service/document/fs_document.h"
#include "fileserver/service/document/fs_server_loop.h"
#include "common/keyeddb/keyed_files.h"
#include "common/services/console_status.h"
#include "common/services/trace_log.h"
#include "platform/process.h"
#include "platform/single_instance.h"

namespace {

pos::fs::FsServerLoop* g_loop = nullptr;

void on_stop_signal(int) {
    if (g_loop) g_loop->request_stop();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pos;
    // Read before anything else: a parent that ends from here on is noticed.
    const pid_t parent = ::getppid();
    platform::SingleInstance only_one;
    if (!only_one.acquire("OnlyOneTKV_FS")) return 1;

    shared::CMyCommandLineInfo info;
    info.Parse(argc, argv);
    // The frame is shown only with -LOG; hidden, it would be no window at all.
    const bool frame = info.m_bLog && fswindow::display_present();
    shared::TraceLog log(shared::TraceProgram::kFileServer);
    log.set_logging(info.m_bLog);
    shared::set_program_trace_log(&log);
    auto trace = [](std::string_view line) { shared::write_log_line(line); };

    fs::DocumentConfig config;
    if (!fs::document_config_from(info, &config, trace)) return 1;

    queues::ServerContext ctx;
    ctx.trace_wanted = [&log] { return log.should_write(); };
    kdb::KeyedFiles keyed;
    keyed.set_resolver([&ctx](const char* name) { return ctx.resolve(name); });
    keyed.set_log(trace);
    ctx.keyed = &keyed;
    biz::FileServerBusiness business(ctx);
    business.pending.set_trace(trace);
    fs::FileMailbox mailbox(ctx.fs);

    fs::CDrovik32Doc doc(ctx, business.records, business.later, mailbox);
    business.attach(doc);
    if (shared::console_status_wanted()) {
        doc.console = [](std::string_view line) { shared::print_console_status("TKV_FS", line); };
    }
    // Refusals (within their bound) go to the console as the terminal server's do.
    doc.notice = [](std::string_view line) {
        std::fprintf(stderr, "TKV_FS: %.*s\n", static_cast<int>(line.size()), line.data());
        std::fflush(stderr);
    };
    log.set_document_exists(true);
    auto link = std::make_unique<fs::CTerminalSocket>(config.host, config.port, config.addr, trace);
    link->set_trace_wanted([&log] { return log.should_write(); });
    if (!doc.OnNewDocument(config, std::move(link))) {
        log.set_document_exists(false);
        return 1;
    }
    // The routing worker's status lines reach the view through the server's thread; the console
    // hears at once when printers go off or come back.
    business.kitchen.set_outputs(
        {[&doc](int kind, std::string_view text) { doc.status().post_from_worker(kind, text); }, trace,
         nullptr, [&doc](std::string_view line) { doc.console_status(line); }});
    fs::FsServerLoop loop(doc);
    g_loop = &loop;
    platform::on_stop_signals(on_stop_signal);
    // Only now that SIGTERM closes the data base properly may the parent's end send it.
    platform::end_with_parent(SIGTERM);
    loop.watch_parent(parent);
    if (platform::parent_has_ended(parent)) loop.request_stop();
    if (frame) {
        fswindow::run_program_with_frame(argc, argv, [&loop] { loop.run(); }, [&loop] { loop.request_stop(); });
    } else {
        loop.run();
    }
    doc.Close();
    g_loop = nullptr;
    log.set_document_exists(false);
    return 0;
}
