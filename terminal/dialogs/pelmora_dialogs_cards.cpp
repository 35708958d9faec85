// The key view's card status panel, made by the engine's request at program load and filled while
// it takes a card, the card entry choice that the engine asks for when a card is not swiped, and
// the card tender forms with what they need of the terminal: its number, its main link to the
// file server, a wait that keeps the windows painted, and the request's buffer.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "terminal/dialogs/card_help_dlg.h"
#include "terminal/dialogs/card_status_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/shell/core/request_codes.h"
#include "terminal/shell/document/pelmora_doc.h"

namespace pos::shell {

namespace {
namespace cards {

constexpr int kWaitSliceMs = 20;

// The real clock: the windows repaint while it runs; `touches` whether the touches that come are
// taken then (a form posting its request has disabled all but the button that gives the request
// up, so that touch acts at once and no other is kept to act after the request), else no input
// reaches the windows.
void wait_painting(int ms, bool touches) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QCoreApplication::processEvents(touches ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        // The time left is taken once: painting may have run past the end already.
        const qint64 left = ms - timer.elapsed();
        if (left <= 0) return;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(kWaitSliceMs, left)));
    }
}

}  // namespace cards
}  // namespace

CardHost PelmoraDialogs::card_host(BridgeText& buffer) {
    CardHost host;
    CPelmoraDoc* doc = window_.document();
    host.terminal = doc ? doc->terminal_number() : 0;
    host.request = [this](std::uint16_t function, const void* data, std::uint16_t length, void* reply,
                          int limit) {
        CPelmoraDoc* d = window_.document();
        CTSock* link = d ? d->main_link() : nullptr;
        if (!link) return -1;
        std::uint8_t head[8] = {};
        return link->FSRequest1(function, length, data, head, reply, limit);
    };
    host.wait = card_wait_ ? card_wait_ : std::function<void(int)>([](int ms) { cards::wait_painting(ms, false); });
    host.wait_taking_touches =
        card_wait_ ? card_wait_ : std::function<void(int)>([](int ms) { cards::wait_painting(ms, true); });
    host.now = card_clock_;
    host.put_bridge_text = [&buffer](const void* bytes, std::size_t n) { buffer.put(bytes, n); };
    return host;
}

bool PelmoraDialogs::has_card_dialog(RequestCode code) const {
    return code >= REQ_GIFT_CARD_DIALOG && code <= REQ_CHECK_VERIFY_DIALOG;
}

// The forms answer only through the buffer: the request's result stays 1 whatever the outcome.
bool PelmoraDialogs::run_card_dialog(RequestCode code, std::string_view request, BridgeText& buffer) {
    switch (code) {
        case REQ_GIFT_CARD_DIALOG:
            run_gift_card(request, card_host(buffer));
            return true;
        case REQ_DEBIT_CARD_DIALOG:
            run_debit_card(request, card_host(buffer));
            return true;
        case REQ_CREDIT_CARD_DIALOG:
            run_credit_card(request, card_host(buffer));
            return true;
        case REQ_CHECK_VERIFY_DIALOG:
            run_check_verify(request, card_host(buffer));
            return true;
        default:
            return false;
    }
}

int PelmoraDialogs::run_card_help() {
    CCardHelpDlg dialog(nullptr);
    run_modal(dialog);
    return dialog.answer();
}

CCardStatusDlg* PelmoraDialogs::card_status() const {
    return card_status_.get();
}

// The panel stands under the top view, whose place on the screen it takes when it is made. A line
// or a type that comes before the engine's create makes it then.
CCardStatusDlg& PelmoraDialogs::make_card_status() {
    if (!card_status_) {
        card_status_ = std::make_unique<CCardStatusDlg>(&window_.frame().key_view());
        const QWidget& top = window_.frame().top_view();
        const QPoint origin = top.mapToGlobal(QPoint(0, 0));
        card_status_->CreatePanel(
            PixelRect{origin.x(), origin.y(), origin.x() + top.width(), origin.y() + top.height()});
    }
    return *card_status_;
}

std::optional<int> PelmoraDialogs::card_status_panel(PanelCommand command) {
    switch (command) {
        case PanelCommand::kCreate:
            make_card_status();
            return 1;
        case PanelCommand::kShow:
            make_card_status().show();
            return 0;
        case PanelCommand::kHide:
        case PanelCommand::kClose:
            if (card_status_) card_status_->hide();
            return 0;
    }
    return 0;
}

bool PelmoraDialogs::card_status_show_type(int type) {
    make_card_status().ShowForType(type);
    return true;
}

std::optional<int> PelmoraDialogs::card_status_text(int operation, int line, std::string_view text) {
    make_card_status().SetStatusText(operation, line, text);
    return 1;
}

}  // namespace pos::shell
