// The key screen's panels as one table of the engine's requests, run in order through the
// request dispatcher and the program's window side: each request's result and what it leaves on
// the screen. The panels of the terminal dialogs are not built yet: their rows show the answer of
// a service that is not available (0, one trace line).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include "terminal/shell/window/testsupport/panel_record_builder.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::QtDispatcherTest;
using Bytes = std::vector<std::uint8_t>;

class PanelRequestsTest : public QtDispatcherTest {
  protected:
    KeyScreenPanels& panels() { return window.panels(); }
    QWidget* focus() { return window.frame().focusWidget(); }
    static bool shown(const QWidget* w) { return w && w->isVisible(); }
    CProgressPopup* popup() {
        auto* w = static_cast<PopupProgressWindow*>(window.progress().window());
        return w ? &w->popup() : nullptr;
    }
};

struct Row {
    RequestCode code;
    std::uint16_t count;
    std::uint16_t value;
    Bytes buffer;
    int result;
    std::function<bool(const PostedRequest&)> leaves;
};

Bytes text(const std::string& t) { return Bytes(t.begin(), t.end()); }

Bytes preset_record() {
    testing::PresetRecordBuilder r;
    r.set(0, 0, "BURGER  ").code(0, 0x90);
    return r.bytes();
}

Bytes board_record(testing::ButtonRecordBuilder r, const char* caption) {
    return r.caption(0, caption).bytes();
}

TEST_F(PanelRequestsTest, EachRequestsResultAndWhatItLeaves) {
    using R = const PostedRequest&;
    const std::vector<Row> rows = {
        // Before its create, a panel's hide, show or load does nothing.
        {REQ_PRESET_PANEL_SHOW, 0, 0, {}, 0, [this](R) { return !panels().grid(); }},
        {REQ_LOAD_EDITS_BUTTONS, 0, 0, board_record(testing::edits_record(), "X"), 0,
         [this](R) { return !panels().edits(); }},
        {REQ_KEYPAD_SET_MODE, 4, 0, text("PROMPT"), 0, [this](R) { return !panels().keypad(); }},
        // Preset grid: 90, 51, 91, 92.
        {REQ_PRESET_PANEL_CREATE, 0, 0, {}, 0,
         [this](R) {
             return shown(panels().grid()) && focus() == panels().grid() &&
                    panels().grid()->button(4, 9)->text() == QStringLiteral("Preset:4,9");
         }},
        {REQ_LOAD_PRESET_BUTTONS, 0, 0, preset_record(), 0,
         [this](R) { return shown(panels().grid()->button(0, 0)) && !shown(panels().grid()->button(0, 1)); }},
        {REQ_PRESET_PANEL_HIDE, 0, 0, {}, 0, [this](R) { return !shown(panels().grid()); }},
        {REQ_PRESET_PANEL_SHOW, 0, 0, {}, 0,
         [this](R) { return shown(panels().grid()) && focus() == &window.frame().key_view(); }},
        // Edits panel: 61, 52, 62, 63.
        {REQ_EDITS_PANEL_CREATE, 0, 0, {}, 0,
         [this](R) { return shown(panels().edits()) && focus() == panels().edits(); }},
        {REQ_LOAD_EDITS_BUTTONS, 0, 0, board_record(testing::edits_record(), "QTY"), 0,
         [this](R) { return panels().edits()->button(0, 0)->text() == QStringLiteral("QTY       "); }},
        {REQ_EDITS_PANEL_HIDE, 0, 0, {}, 0, [this](R) { return !shown(panels().edits()); }},
        {REQ_EDITS_PANEL_SHOW, 0, 0, {}, 0,
         [this](R) { return shown(panels().edits()) && focus() == panels().edits(); }},
        // Sale panel: 65, 66, 67, 68.
        {REQ_SALE_PANEL_CREATE, 0, 0, {}, 0,
         [this](R) { return shown(panels().sale()) && focus() == panels().sale(); }},
        {REQ_SALE_PANEL_LOAD, 0, 0, board_record(testing::sale_record(), "SUBTOTAL"), 0,
         [this](R) { return panels().sale()->button(0, 0)->text().startsWith(QStringLiteral("SUBTOTAL")); }},
        {REQ_SALE_PANEL_HIDE, 0, 0, {}, 0, [this](R) { return !shown(panels().sale()); }},
        {REQ_SALE_PANEL_SHOW, 0, 0, {}, 0, [this](R) { return shown(panels().sale()); }},
        // Action panel: 75 leaves the focus on the preset grid; 76, 77, 78.
        {REQ_ACTIVE_PANEL_CREATE, 0, 0, {}, 0,
         [this](R) { return shown(panels().action()) && focus() == panels().grid(); }},
        {REQ_ACTIVE_PANEL_LOAD, 0, 0, board_record(testing::action_record(), "PRINT"), 0,
         [this](R) { return panels().action()->button(0, 0)->text() == QStringLiteral("PRINT     "); }},
        {REQ_ACTIVE_PANEL_HIDE, 0, 0, {}, 0, [this](R) { return !shown(panels().action()); }},
        {REQ_ACTIVE_PANEL_SHOW, 0, 0, {}, 0, [this](R) { return shown(panels().action()); }},
        // Numeric keypad: its create answers what its creation does (1); 74, 71, 72.
        {REQ_KEYPAD_CREATE, 0, 0, {}, 1, [this](R) { return shown(panels().keypad()); }},
        {REQ_KEYPAD_SET_MODE, 5, 0, text("ENTER Quantity"), 0,
         [this](R) {
             return panels().keypad()->prompt() == "ENTER Quantity" &&
                    panels().keypad()->keys().max_length() == 5 && focus() == panels().keypad();
         }},
        {REQ_KEYPAD_HIDE, 0, 0, {}, 0,
         [this](R) { return !shown(panels().keypad()) && panels().keypad()->prompt().empty(); }},
        {REQ_KEYPAD_SHOW, 0, 0, {}, 0,
         [this](R) { return shown(panels().keypad()) && focus() == panels().keypad(); }},
        // On-screen keyboard: 80, 81, 82.
        {REQ_KEYBOARD_CREATE, 0, 0, {}, 0, [this](R) { return shown(panels().keyboard()); }},
        {REQ_KEYBOARD_HIDE, 0, 0, {}, 0, [this](R) { return !shown(panels().keyboard()); }},
        {REQ_KEYBOARD_SHOW, 0, 0, {}, 0,
         [this](R) { return shown(panels().keyboard()) && focus() == panels().keyboard(); }},
        // Prompt fetch: N = 0 gives an empty text; the banner is made but not shown.
        {REQ_GET_PROMPT_TEXT, 0, 0, text("OLD"), 0,
         [this](R r) {
             return text_of(r).empty() && panels().message_banner() && !shown(panels().message_banner());
         }},
        {REQ_GET_PROMPT_TEXT, 895, 0, {}, 0,
         [](R r) { return text_of(r) == "ENTER Quantity" + std::string(26, ' '); }},
        // Message banner: 433 with count 0 shows the buffer's text, 434 removes it.
        {REQ_CUSTOMER_DISPLAY_OPEN, 0, 0, text("HELLO"), 0,
         [this](R) {
             return shown(panels().message_banner()) &&
                    panels().message_banner()->text_control()->GetCaption() == "HELLO";
         }},
        {REQ_CUSTOMER_DISPLAY_CLOSE, 0, 0, {}, 0, [this](R) { return !panels().message_banner(); }},
        // Picture banner: 524 before 522 does nothing; 522, 524, 523.
        {REQ_LOGO_TEXT, 0, 0, text("EARLY"), 0, [this](R) { return !panels().picture_banner(); }},
        {REQ_LOGO_OPEN, 0, 0, {}, 0, [this](R) { return shown(panels().picture_banner()); }},
        {REQ_LOGO_TEXT, 0, 0, text("12:00"), 0,
         [this](R) { return panels().picture_banner()->caption()->GetCaption() == "12:00"; }},
        {REQ_LOGO_CLOSE, 0, 0, {}, 0, [this](R) { return !panels().picture_banner(); }},
        // Progress display: 413 count 0 resets and hides; 414 steps to its count; 100 hides.
        {REQ_PROGRESS_MOVING_PRESETS, 0, 0, {}, 0,
         [this](R) { return popup() && !shown(popup()) && popup()->message() == "Moving presets"; }},
        {REQ_PROGRESS_TEXT, 40, 0, {}, 0,
         [this](R) { return shown(popup()) && popup()->state().pos() == 40; }},
        {REQ_PROGRESS_TEXT, 100, 0, {}, 0,
         [this](R) { return !shown(popup()) && window.progress().last_position() == 0; }},
        // The terminal dialogs' panels are not built: each is not available (one trace line), the
        // key view has no panel to answer for, and a swipe panel that is not there reads as
        // cancelled.
        {REQ_INVENTORY_PANEL_CREATE, 0, 0, {}, 0,
         [this](R) { return trace.contains("request 83 not available"); }},
        {REQ_FUEL_PANEL_CREATE, 0, 0, {}, 0,
         [this](R) { return trace.contains("request 423 not available"); }},
        {REQ_LOYALTY_PANEL_OPEN, 0, 0, {}, 0,
         [this](R) { return trace.contains("request 542 not available"); }},
        {REQ_CARD_STATUS_TEXT, 0, 0, Bytes{0, 1, 'A', 0}, 0,
         [this](R) { return !trace.contains("request 422 not available"); }},
        {REQ_CARD_STATUS_TEXT, 0, 0, Bytes{1, 1, 'A', 0}, 0,
         [this](R) { return trace.contains("request 422 not available"); }},
        {REQ_SWIPE_PANEL_READ, 0, 0, text("OLD"), 0xFFFF,
         [this](R r) { return text_of(r).empty() && trace.contains("request 525 not available"); }},
    };
    for (const Row& row : rows) {
        const PostedRequest r = row.buffer.empty() ? run(row.code, row.count, row.value)
                                                   : run_bytes(row.code, row.buffer, row.count);
        EXPECT_EQ(r.result, row.result) << "request " << row.code;
        EXPECT_TRUE(row.leaves(r)) << "request " << row.code << " count " << row.count;
    }
    testing::save_screenshot(window.frame(), "panels_after_the_requests");
}

// Escape on a panel that has the focus leaves it in place and sends nothing: the engine creates
// its panels only once, at its start. Return (main or numeric) is Enter on the panels over the key
// screen, as on the key screen itself: a reader's closing Return is never lost to the panel that
// holds the focus. The banners take neither.
TEST_F(PanelRequestsTest, EscapeDoesNothingAndReturnIsEnterOnTheEnginesPanels) {
    for (RequestCode create : {REQ_PRESET_PANEL_CREATE, REQ_EDITS_PANEL_CREATE, REQ_SALE_PANEL_CREATE,
                               REQ_ACTIVE_PANEL_CREATE, REQ_KEYPAD_CREATE, REQ_KEYBOARD_CREATE,
                               REQ_LOGO_OPEN}) {
        run(create);
    }
    run(REQ_CUSTOMER_DISPLAY_OPEN, 0, 0, "HELLO");
    const struct {
        const char* name;
        QWidget* w;
        Bytes returns;
    } shown_panels[] = {
        {"preset grid", panels().grid(), {13, 13}},
        {"edits panel", panels().edits(), {13, 13}},
        {"sale panel", panels().sale(), {13, 13}},
        {"action panel", panels().action(), {13, 13}},
        {"keypad", panels().keypad(), {13, 13}},
        {"keyboard", panels().keyboard(), {13, 13}},
        // Keys typed on the picture banner go to the screen under it, as touches on its face do.
        {"picture banner", panels().picture_banner(), {13, 13}},
        {"message banner", panels().message_banner(), {}},
    };
    for (const auto& [name, w, returns] : shown_panels) {
        ASSERT_NE(w, nullptr) << name;
        w->setFocus(Qt::OtherFocusReason);
        doc.input().clear();
        testing::key(w, Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible()) << name;
        EXPECT_TRUE(queued().empty()) << name;
        testing::key(w, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        testing::key(w, Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"));
        EXPECT_TRUE(w->isVisible()) << name;
        EXPECT_EQ(queued(), returns) << name;
    }
    EXPECT_EQ(panels().picture_banner()->result(), 0);
}

// A touched panel has the focus, and a keyboard card reader types into what has the focus: the
// characters of a swipe typed on any panel reach the engine's queue as on the key screen.
TEST_F(PanelRequestsTest, KeysTypedOnAPanelReachTheEngine) {
    for (RequestCode create : {REQ_PRESET_PANEL_CREATE, REQ_EDITS_PANEL_CREATE, REQ_SALE_PANEL_CREATE,
                               REQ_ACTIVE_PANEL_CREATE, REQ_KEYBOARD_CREATE}) {
        run(create);
    }
    const std::vector<std::pair<const char*, QWidget*>> shown_panels = {
        {"preset grid", panels().grid()},  {"edits panel", panels().edits()},
        {"sale panel", panels().sale()},   {"action panel", panels().action()},
        {"keyboard", panels().keyboard()},
    };
    for (const auto& [name, w] : shown_panels) {
        ASSERT_NE(w, nullptr) << name;
        w->setFocus(Qt::OtherFocusReason);
        doc.input().clear();
        testing::key(w, Qt::Key_Semicolon, Qt::NoModifier, QStringLiteral(";"));
        testing::key(w, Qt::Key_4, Qt::NoModifier, QStringLiteral("4"));
        testing::key(w, Qt::Key_Equal, Qt::NoModifier, QStringLiteral("="));
        EXPECT_EQ(queued(), (std::vector<std::uint8_t>{';', '4', '='})) << name;
    }
}

// The order list takes the focus from a touch, and, on a window that is active, from the preset
// grid when the engine hides the grid that had it (it does so between two keys of an item code): a
// key typed on the list still reaches the engine, and the list's own arrow keys stay its own.
TEST_F(PanelRequestsTest, KeysTypedWhileTheListHasTheFocusReachTheEngine) {
    CVListView& list = window.frame().list_view();
    list.setFocus(Qt::MouseFocusReason);
    testing::key(&list, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    testing::key(&list, Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
    testing::key(&list, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    testing::key(&list, Qt::Key_Down);
    EXPECT_EQ(queued(), (std::vector<std::uint8_t>{'1', '0', 13, 10}));
}

// The program's window side with the terminal dialogs' panels standing in: each of their services
// answers, and the dialog's own answer is scripted.
class WindowSideWithDialogPanels : public QtWindowSide {
  public:
    using QtWindowSide::QtWindowSide;
    SeamReply seam(const SeamCall& call) override {
        calls.push_back(call);
        SeamReply r = replies[call.name];
        r.answered = true;
        return r;
    }
    std::vector<SeamCall> calls;
    std::map<std::string, SeamReply> replies;
};

// Requests 83, 422, 423, 525 and 542: the key view's own answers around the dialogs' panels.
TEST_F(PanelRequestsTest, TheKeyViewsAnswersAroundTheTerminalDialogsPanels) {
    WindowSideWithDialogPanels side(kScreen, service, trace, nullptr);
    RequestDispatcher d(DispatchContext{doc, side, key_view, state, clock, service, trace, {}});
    auto request = [&](RequestCode code, const Bytes& buffer = {}) {
        PostedRequest r;
        r.seq = ++seq;
        r.code = code;
        if (!buffer.empty()) std::memcpy(r.text.bytes().data(), buffer.data(), buffer.size());
        d.dispatch(r);
        return r;
    };
    EXPECT_EQ(request(REQ_INVENTORY_PANEL_CREATE).result, 1);
    EXPECT_EQ(request(REQ_FUEL_PANEL_CREATE).result, 1);
    EXPECT_EQ(request(REQ_LOYALTY_PANEL_OPEN).result, 1);
    EXPECT_EQ(request(REQ_CARD_STATUS_TEXT, Bytes{3, 7, 'D', 'I', 'A', 'L', ' ', ' ', 0}).result, 1);
    EXPECT_EQ(side.calls.back().name, "card_status_text");
    EXPECT_EQ(side.calls.back().text, "DIAL");
    EXPECT_EQ(side.calls.back().args, (std::vector<long>{3, 7}));
    EXPECT_EQ(request(REQ_CARD_STATUS_TEXT, Bytes{10, 7, 'X', 0}).result, 0);
    side.replies["swipe_panel_read"].result = 1;
    side.replies["swipe_panel_read"].text = ";4111=2512?";
    PostedRequest swipe = request(REQ_SWIPE_PANEL_READ);
    EXPECT_EQ(swipe.result, 1);
    EXPECT_EQ(text_of(swipe), ";4111=2512?");
    side.replies["swipe_panel_read"].result = -1;
    swipe = request(REQ_SWIPE_PANEL_READ, text("OLD"));
    EXPECT_EQ(swipe.result, 0xFFFF);
    EXPECT_EQ(text_of(swipe), "");
}

}  // namespace
}  // namespace pos::shell
