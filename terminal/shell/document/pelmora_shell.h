// The terminal program's shell without its windows: the single-instance check, the document's
// start-up, the engine bridge that the key view creates two seconds after it is first shown, the
// key view's order-queue timer, and the close. The engine (later) and the windows (later) plug in
// through the engine entry point and the WindowSide services.
//
// Close, in this order: the document stores its settings; the engine is woken with engine_abort
// at its request and its thread joined; only then are the record tables freed, the main link let
// go and the bridge deleted.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/single_instance.h"
#include "terminal/shell/bridge/bridge_clock.h"
#include "terminal/shell/bridge/bridge_state.h"
#include "terminal/shell/bridge/pm_bios.h"
#include "common/records/record_table.h"
#include "terminal/shell/document/key_view_state.h"
#include "terminal/shell/document/pelmora_doc.h"
#include "terminal/shell/document/request_dispatcher.h"
#include "terminal/shell/document/shell_pause.h"
#include "terminal/shell/services/unavailable_window_side.h"
#include "terminal/shell/services/window_loop.h"
#include "terminal/shell/settings/system_time.h"
#include "common/frames/trace_sink.h"

namespace pos::shell {

using EngineEntry = std::function<void(EngineBridge&, RecordTable&)>;

struct ShellParts {
    ShellParts(WindowLoop& l, frames::TraceSink& t, EngineEntry engine)
        : loop(l), trace(t), run_engine(std::move(engine)) {}

    WindowLoop& loop;
    frames::TraceSink& trace;
    EngineEntry run_engine;
    WindowSide* window = nullptr;          // none: every window-side service is "not available"
    BridgeClock* bridge_clock = nullptr;   // none: the machine's monotonic clock
    ShellPause* pause = nullptr;           // none: the loop keeps running through the pause
    ClockSetter* clock_setter = nullptr;   // none: the machine's clock
    std::string computer_name;             // empty: this machine's name
    std::function<void()> on_closed;       // after the close (the program leaves its event loop)
    std::function<void()> end_dialogs;     // ends the dialogs running; none: there are none
};

class PelmoraShell {
  public:
    static constexpr char kInstanceName[] = "OnlyOnePELMORA";
    static constexpr int kBridgeDelayMs = 2000;       // the key view's timer 0
    static constexpr int kFirstOrderQueueMs = 5000;   // timer 1, then every 6 s after a run
    static constexpr int kNextOrderQueueMs = 6000;
    // While a transfer is behind the server, or its first fetch waits for a copy from the server,
    // its next step comes this soon: the window handles what came meanwhile (a touch) between two
    // steps.
    static constexpr int kCatchUpOrderQueueMs = 20;
    static constexpr int kCloseRetryMs = 100;

    explicit PelmoraShell(ShellParts parts);
    ~PelmoraShell();
    PelmoraShell(const PelmoraShell&) = delete;
    PelmoraShell& operator=(const PelmoraShell&) = delete;

    // The program's start: false when it must end (another copy runs, or the document could not
    // start). On success the key view is shown and its start-up timer runs.
    bool InitInstance(std::string_view command_line);
    // Timer 0: titles the main window and creates the bridge, which starts the engine thread.
    void CreateBridge();
    // The main window's close (also posted when the engine ends by itself).
    void Close();
    bool closed() const { return closed_; }

    CPelmoraDoc& doc() { return *doc_; }
    PmBios* bridge() { return bridge_.get(); }
    KeyViewState& key_view() { return key_view_; }
    BridgeState& bridge_state() { return bridge_state_; }
    RecordTable& tables() { return tables_; }
    RequestDispatcher* dispatcher() { return dispatcher_.get(); }

  private:
    void order_queue_tick();

    ShellParts parts_;
    ServiceContext service_;
    std::unique_ptr<UnavailableWindowSide> unavailable_;
    WindowSide* window_;
    std::unique_ptr<BridgeClock> own_clock_;
    std::unique_ptr<ShellPause> own_pause_;
    std::unique_ptr<ClockSetter> own_clock_setter_;
    RecordTable tables_;
    KeyViewState key_view_;
    BridgeState bridge_state_;
    platform::SingleInstance instance_;
    std::unique_ptr<CPelmoraDoc> doc_;
    std::unique_ptr<RequestDispatcher> dispatcher_;
    std::unique_ptr<PmBios> bridge_;
    int bridge_timer_ = 0;
    int order_queue_timer_ = 0;
    bool closed_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace pos::shell
