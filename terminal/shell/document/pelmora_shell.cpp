#include "terminal/shell/document/pelmora_shell.h"

#include "platform/paths.h"
#include "terminal/shell/files/file_operations.h"
#include "terminal/shell/settings/shell_messages.h"

namespace pos::shell {

namespace {

class LoopPause : public ShellPause {
  public:
    explicit LoopPause(WindowLoop& loop) : loop_(loop) {}
    void pause_ms(int ms) override { loop_.keep_running_for(ms); }

  private:
    WindowLoop& loop_;
};

}  // namespace

PelmoraShell::PelmoraShell(ShellParts parts) : parts_(std::move(parts)) {
    if (parts_.window) {
        window_ = parts_.window;
    } else {
        unavailable_ = std::make_unique<UnavailableWindowSide>(service_, parts_.trace);
        window_ = unavailable_.get();
    }
    if (!parts_.bridge_clock) {
        own_clock_ = std::make_unique<SteadyBridgeClock>();
        parts_.bridge_clock = own_clock_.get();
    }
    if (!parts_.pause) {
        own_pause_ = std::make_unique<LoopPause>(parts_.loop);
        parts_.pause = own_pause_.get();
    }
    if (!parts_.clock_setter) {
        own_clock_setter_ = std::make_unique<SystemClockSetter>();
        parts_.clock_setter = own_clock_setter_.get();
    }
    if (parts_.computer_name.empty()) parts_.computer_name = platform::this_machine_name();
    doc_ = std::make_unique<CPelmoraDoc>(DocumentServices{parts_.loop, *window_, *parts_.pause, parts_.trace,
                                                          tables_, parts_.computer_name, feed_port_setting(),
                                                          loyalty_port_setting()});
}

PelmoraShell::~PelmoraShell() { Close(); }

bool PelmoraShell::InitInstance(std::string_view command_line) {
    if (!instance_.acquire(kInstanceName)) {
        window_->message_box(instance_.error().empty() ? text::kAlreadyRunning : text::kCannotCreateSemaphore,
                             MessageBoxStyle::kOk);
        // The document never started: there is nothing of it to close.
        closed_ = true;
        return false;
    }
    if (!doc_->OnNewDocument(command_line)) {
        closed_ = true;
        return false;
    }
    std::weak_ptr<int> alive = alive_;
    bridge_timer_ = parts_.loop.start_timer(kBridgeDelayMs, [this, alive] {
        if (alive.lock()) CreateBridge();
    });
    return true;
}

void PelmoraShell::CreateBridge() {
    bridge_timer_ = 0;
    if (bridge_ || closed_) return;
    window_->set_main_window_title(text::kMainWindowTitle);
    std::weak_ptr<int> alive = alive_;
    // Request 99 wakes the engine with an abort; the bridge is made just below.
    dispatcher_ = std::make_unique<RequestDispatcher>(DispatchContext{
        *doc_, *window_, key_view_, bridge_state_, *parts_.clock_setter, service_, parts_.trace, [this] {
            if (bridge_) bridge_->RequestAbort();
        }});
    bridge_ = std::make_unique<PmBios>(parts_.loop, *parts_.bridge_clock, *dispatcher_, &parts_.trace);
    bridge_->set_key_arrival(&doc_->input().arrival());
    EngineEntry run = parts_.run_engine;
    bridge_->StartEngine(
        [this, run](EngineBridge& b) {
            if (run) run(b, tables_);
        },
        [this, alive] {
            // The engine ended by itself: the program closes, on the window thread.
            parts_.loop.post([this, alive] {
                if (alive.lock()) Close();
            });
        });
    order_queue_timer_ = parts_.loop.start_timer(kFirstOrderQueueMs, [this, alive] {
        if (alive.lock()) order_queue_tick();
    });
}

void PelmoraShell::order_queue_tick() {
    order_queue_timer_ = 0;
    if (closed_) return;
    if (bridge_ && key_view_.order_queue_timer) {
        // The engine's idle polls mostly stay on its side of the bridge: their count is the bridge's.
        bridge_state_.idle_poll_count = bridge_->idle_polls();
        doc_->files().RunOrderQueueTask(bridge_state_);
    }
    std::weak_ptr<int> alive = alive_;
    const int next = doc_->files().order_queue().behind() ? kCatchUpOrderQueueMs : kNextOrderQueueMs;
    order_queue_timer_ = parts_.loop.start_timer(next, [this, alive] {
        if (alive.lock()) order_queue_tick();
    });
}

void PelmoraShell::Close() {
    if (closed_) return;
    const bool dispatching = bridge_ && bridge_->dispatching();
    if (doc_->connecting() || dispatching) {
        // A connection, or a request of the engine (a dialog it asked for), is under way further
        // up this thread's stack, using what the close takes down: close once it is over. The
        // engine is stopped at its next request and the dialogs end, so that it soon is.
        if (dispatching) {
            bridge_->RequestAbort();
            if (parts_.end_dialogs) parts_.end_dialogs();
        }
        std::weak_ptr<int> alive = alive_;
        parts_.loop.start_timer(kCloseRetryMs, [this, alive] {
            if (alive.lock()) Close();
        });
        return;
    }
    closed_ = true;
    if (bridge_timer_) parts_.loop.stop_timer(bridge_timer_);
    if (order_queue_timer_) parts_.loop.stop_timer(order_queue_timer_);
    bridge_timer_ = order_queue_timer_ = 0;
    doc_->OnCloseDocument();
    if (bridge_) bridge_->StopEngine();
    doc_->DeleteContents();
    bridge_.reset();
    dispatcher_.reset();
    instance_.release();
    if (parts_.on_closed) parts_.on_closed();
}

}  // namespace pos::shell
