// TKV_CR: the credit authorization program. The terminal server starts it hidden in C:\Pos with
// "-ADDR 2 -PORT p -IP 127.0.0.1" (and -LOG, which changes nothing: the log follows "Log
// Transactions"). It finds the terminals' pending card requests through the file server, lets its
// worker authorize them over the modem and writes the answers back. It ends with exit code 0 on
// "TKVTerminateAll", "CreditAuthEvent" or SIGTERM, with 1 when a request finds its link reset,
// and never outlives the terminal server that started it. A second copy ends at once (0) and
// leaves the first one's log alone.
#include <unistd.h>

#include <csignal>

#include "creditauth/service/modem_worker.h"
#include "creditauth/service/tkv_cr_doc.h"
#include "creditauth/service/tkv_cr_view.h"
#include "common/services/command_line.h"
#include "common/services/trace_log.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

pos::cr::CTkv_CrView* g_view = nullptr;

void on_stop_signal(int) {
    if (g_view) g_view->request_stop();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pos;
    // Read before anything else: a parent that ends from here on is noticed.
    const pid_t parent = ::getppid();

    shared::TraceLog log(shared::TraceProgram::kCredit);
    shared::set_program_trace_log(&log);
    // Relative names are taken from C:\Pos, as the programs expect.
    const auto pos_folder = platform::resolve_path("C:\\Pos");
    if (!pos_folder.empty() && ::chdir(pos_folder.c_str()) != 0) {
        log.write_log_line("Cannot make C:\\Pos the current folder");
    }

    shared::CMyCommandLineInfo info;
    info.m_strTermAddr = cr::kDefaultCreditAddress;
    info.m_strPort = cr::kDefaultCreditPort;
    info.Parse(argc, argv);

    cr::CTkv_CrDoc doc(cr::MakeModemWorker);
    cr::CTkv_CrView view(doc);
    // Another copy runs: this one stops before it starts anything, as its state 3 would.
    if (!view.TakeSingleInstance()) return 0;
    if (!doc.OnNewDocument(info)) return 1;
    log.set_logging(doc.config().log_transactions);
    log.set_document_exists(true);

    g_view = &view;
    platform::on_stop_signals(on_stop_signal);
    platform::end_with_parent(SIGTERM);
    view.watch_parent(parent);
    if (platform::parent_has_ended(parent)) view.request_stop();

    view.OnInitialUpdate();
    const int code = view.run();
    g_view = nullptr;
    log.set_document_exists(false);
    return code;
}
