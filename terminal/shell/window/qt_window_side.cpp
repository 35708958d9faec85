/*
 * Carries requests for the window side to the main frame's views, the key screen's panels, the
 * terminal dialogs and the progress popup, and sends key bytes from the windows back to the
 * document. The constructor builds the frame first, because the panels and the list panel are made
 * on top of it; the document comes later through attach_document, and input before that is
 * dropped. Panel requests go down a chain: the dialogs answer first, then for panel_command the
 * key screen's panels, and what is left falls to the seam or to UnavailableWindowSide.
 */
#include "terminal/shell/window/qt_window_side.h"

#include <QCoreApplication>
#include <QEvent>

#include "platform/paths.h"
#include "terminal/shell/window/list_box_panel_dlg.h"
#include "terminal/shell/window/message_box.h"
#include "terminal/shell/window/program_windows.h"

namespace pos::shell {

namespace {

constexpr char kAlarmSoundFile[] = "C:\\Windows\\Media\\Zader.ezi";

}  // namespace

// Both key callbacks go through put_key, which looks at doc_ at the time of the key, so the
// windows can exist before there is a document.
QtWindowSide::QtWindowSide(ScreenSize screen, const ServiceContext& context, frames::TraceSink& trace,
                           PopupPositionStore* positions)
    : UnavailableWindowSide(context, trace), positions_(positions), trace_(trace) {
    frame_ = std::make_unique<CMainFrame>(screen, [this](std::uint8_t b) { put_key(b); });
    panels_ = std::make_unique<KeyScreenPanels>(screen, *frame_, [this](std::uint8_t b) { put_key(b); });
    list_panel_ = new CListBoxPanelDlg(&frame_->key_view());
    list_panel_->CreatePanel();
    // Turning edit mode off hands the panels a null editor, so the same call both installs and
    // removes grid_preset_editor_.
    preset_grid_edit_mode = [this](bool on) {
        panels_->SetPresetEditor(on ? &grid_preset_editor_ : nullptr);
    };
}

QtWindowSide::~QtWindowSide() = default;

// The list view's callbacks capture this side, not the document, and read doc_ on each call;
// attaching another document therefore redirects them without further work.
void QtWindowSide::attach_document(CPelmoraDoc* doc) {
    doc_ = doc;
    panels_->attach_document(doc);
    CVListView::Host host;
    host.set_selected_line = [this](int line) {
        if (doc_) doc_->set_selected_line(line);
    };
    host.push_input = [this](std::uint8_t b) {
        if (doc_) doc_->PushInput(b);
    };
    // sendEvent delivers at once and does not take ownership, so the list view's key event stays
    // with its caller.
    host.pass_key = [this](QKeyEvent* e) { QCoreApplication::sendEvent(&frame_->key_view(), e); };
    host.open_settings_sheet = [this] { open_settings_sheet(); };
    frame_->list_view().set_host(std::move(host));
}

void QtWindowSide::put_key(std::uint8_t b) {
    if (doc_) doc_->PutKey(b);
}

// ---- top view ----

void QtWindowSide::append_top_field_char(int field, std::uint8_t c) { frame_->top_view().AppendChar(field, c); }

void QtWindowSide::append_top_field_text(int field, std::string_view text) {
    frame_->top_view().AppendText(field, text);
}

// ---- order line list ----

void QtWindowSide::list_add_line(std::string_view text, bool scroll_into_view) {
    // AddLineQuiet is the variant for a caller that does not want the new line scrolled into view.
    if (scroll_into_view) {
        frame_->list_view().AddLine(text);
    } else {
        frame_->list_view().AddLineQuiet(text);
    }
}

void QtWindowSide::list_replace_line(int index, std::string_view text) { frame_->list_view().ReplaceSelectedLine(index, text); }
void QtWindowSide::list_redraw() { frame_->list_view().Redraw(); }

// The views' updates wait as posted events behind the engine's requests; only those are delivered
// here (no touch, key or timer runs inside a host transaction).
void QtWindowSide::paint_pending() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }

// n 0 clears every line.
void QtWindowSide::list_deselect_line(int n) { frame_->list_view().ClearLineState(n - 1); }
void QtWindowSide::list_focus() { frame_->list_view().FocusAndRepaint(); }
void QtWindowSide::list_set_mark(std::uint16_t mark) { frame_->list_view().SetMark(mark); }
void QtWindowSide::list_highlight_line(int index) { frame_->list_view().HighlightLine(index); }
void QtWindowSide::list_deselect_lines(int n) { frame_->list_view().ClearLineState(n > 0 ? n - 1 : -1); }
std::string QtWindowSide::list_read_line(int n) { return frame_->list_view().ReadLine(n); }
void QtWindowSide::list_clear() { frame_->list_view().Clear(); }
void QtWindowSide::list_truncate(int n) { frame_->list_view().Truncate(n); }

// ---- key view ----

void QtWindowSide::focus_key_view() { frame_->key_view().setFocus(Qt::OtherFocusReason); }

void QtWindowSide::set_program_key_captions(const std::array<std::string, 12>& captions) {
    frame_->key_view().SetProgramKeyCaptions(captions);
}

int QtWindowSide::show_progress(int count, std::string_view title) { return progress_.ShowProgress(count, title); }
void QtWindowSide::reset_progress_position() { progress_.reset_position(); }
void QtWindowSide::show_copy_progress(int count) { progress_.show_copy_progress(count); }
void QtWindowSide::set_main_window_title(std::string_view title) { frame_->SetTitle(title); }

// ---- the key screen's panels ----

// The terminal dialogs make their own panels; a panel they do not have is a service that is not
// available. The key view's answers around them are its own: it has the inventory item, fuel
// pump and loyalty panels once it has made them (1), sets a card status line (1), and reads the
// swipe panel as cancelled while there is none.
std::optional<int> QtWindowSide::dialog_panel(Panel panel, PanelCommand command) {
    // An empty result means that the dialogs do not answer for this panel, and panel_command goes
    // on to the next candidate. An answer of 0 is still an answer and ends the search.
    switch (panel) {
        case Panel::kTableMap:
            return dialogs_->table_map_panel(command);
        case Panel::kSwipePanel:
            return dialogs_->swipe_panel(command);
        case Panel::kLoyaltyPanel:
            return dialogs_->loyalty_panel(command);
        case Panel::kOrderDisplay: {
            // The command runs before the place is read, since it can change whether and where the
            // sheet is shown. The keypad is then updated after every command, and an empty place
            // lifts the earlier restriction.
            const std::optional<int> answer = dialogs_->count_sheet_panel(command);
            // The rows are typed on the keypad: the sheet hides none of its keys.
            std::optional<PixelRect> over;
            if (const std::optional<QRect> place = dialogs_->count_sheet_place()) {
                // The sheet's place is in screen coordinates and the panels work in the frame's.
                // The far edges are start plus size: a 300 by 200 sheet at (10, 20) gives 10, 20,
                // 310, 220, whereas QRect::right() would be one less than the 310.
                const QPoint at = frame().mapFromGlobal(place->topLeft());
                over = PixelRect{at.x(), at.y(), at.x() + place->width(), at.y() + place->height()};
            }
            panels_->KeepKeypadClearOf(over);
            return answer;
        }
        case Panel::kFuelPump:
            return dialogs_->fuel_panel(command);
        case Panel::kSkuPanel:
            return dialogs_->sku_panel(command);
        case Panel::kInventoryPanel:
            return dialogs_->inventory_panel(command);
        case Panel::kCardStatus:
            return dialogs_->card_status_panel(command);
        default:
            return std::nullopt;
    }
}

// The order decides who wins: a terminal dialog, then a key screen panel, then the special case
// for creation, and last the base class.
int QtWindowSide::panel_command(Panel panel, PanelCommand command) {
    if (std::optional<int> answer = dialog_panel(panel, command)) return *answer;
    if (std::optional<int> answer = panels_->Command(panel, command)) return *answer;
    const bool made_on_create =
        panel == Panel::kInventoryPanel || panel == Panel::kFuelPump || panel == Panel::kLoyaltyPanel;
    if (made_on_create && command == PanelCommand::kCreate) {
        // Creation counts as done once the seam call is answered at all; the result inside the
        // reply is not looked at. The call's name is the panel's name with ".create" added.
        return seam(SeamCall{std::string(panel_name(panel)) + ".create", {}, {}}).answered ? 1 : 0;
    }
    return UnavailableWindowSide::panel_command(panel, command);
}

void QtWindowSide::table_set_status(int table, int status) {
    // The dialogs return false when they have not handled the call, and only then does the base
    // class get it. The other table and card calls below follow the same pattern.
    if (!dialogs_->table_set_status(table, status)) UnavailableWindowSide::table_set_status(table, status);
}

void QtWindowSide::table_set_server(int table, std::string_view text) {
    if (!dialogs_->table_set_server(table, text)) UnavailableWindowSide::table_set_server(table, text);
}

void QtWindowSide::table_status_report(int report) {
    if (!dialogs_->table_status_report(report)) UnavailableWindowSide::table_status_report(report);
}

void QtWindowSide::card_status_show_type(int type) {
    if (!dialogs_->card_status_show_type(type)) UnavailableWindowSide::card_status_show_type(type);
}

int QtWindowSide::card_status_text(int line_code, int selector, std::string_view text) {
    if (std::optional<int> answer = dialogs_->card_status_text(line_code, selector, text)) return *answer;
    // Without a dialog's answer, the caller gets 1 if the seam answered and 0 if not, whatever
    // result the reply holds.
    return seam(SeamCall{"card_status_text", {line_code, selector}, std::string(text)}).answered ? 1 : 0;
}

PanelAnswer QtWindowSide::swipe_panel_read() {
    constexpr int kCancelled = -1;
    if (std::optional<PanelAnswer> answer = dialogs_->swipe_panel_read()) return *answer;
    const SeamReply r = seam(SeamCall{"swipe_panel_read", {}, {}});
    // An unanswered read has to look like a cancelled swipe, -1 with no text, and not like a
    // result of 0. An answered one without text gives an empty string.
    if (!r.answered) return {kCancelled, {}};
    return {r.result, r.text.value_or(std::string())};
}

int QtWindowSide::loyalty_show_account(BridgeText& buffer) {
    if (std::optional<int> answer = dialogs_->loyalty_show_account(buffer)) return *answer;
    return UnavailableWindowSide::loyalty_show_account(buffer);
}

int QtWindowSide::order_panel_message(RequestCode code, std::span<const std::uint8_t> message) {
    if (std::optional<int> answer = dialogs_->count_sheet_message(code, message)) return *answer;
    return UnavailableWindowSide::order_panel_message(code, message);
}

PanelAnswer QtWindowSide::fuel_panel_start(int count) {
    // The count goes only to the base class; the dialogs start their fuel panel without it.
    if (std::optional<PanelAnswer> answer = dialogs_->fuel_panel_start()) return *answer;
    return UnavailableWindowSide::fuel_panel_start(count);
}

void QtWindowSide::stop_fuel_panel_if_present() {
    if (!dialogs_->stop_fuel_panel()) UnavailableWindowSide::stop_fuel_panel_if_present();
}

void QtWindowSide::load_panel_buttons(Panel panel, std::span<const std::uint8_t> records) {
    panels_->Load(panel, records);
}

void QtWindowSide::set_keypad_mode(std::uint16_t max_length, std::uint16_t value, std::string_view prompt) {
    panels_->SetKeypadMode(max_length, value, prompt);
}

void QtWindowSide::set_picture_banner_text(std::string_view text) { panels_->SetPictureBannerText(text); }
void QtWindowSide::open_message_banner(std::string_view text) { panels_->OpenMessageBanner(text); }
void QtWindowSide::make_message_banner() { panels_->MakeMessageBanner(); }

void QtWindowSide::load_key_bitmap(int slot, const std::string& windows_path) {
    panels_->pictures().Load(slot, windows_path);
}

void QtWindowSide::release_key_bitmaps() { panels_->pictures().Release(); }

int QtWindowSide::message_box(std::string_view text, MessageBoxStyle style) {
    // A hidden frame cannot serve as the box's parent, so before the frame is shown the box gets
    // neither a parent nor the key view.
    const bool shown = frame_->isVisible();
    return show_message_box(shown ? frame_.get() : nullptr, text, style, shown ? &frame_->key_view() : nullptr);
}

int QtWindowSide::raise_program_window(std::string_view program) {
    const bool raised = raise_shown_program_window(program);
    // Tracing is checked first, so the text is built only when someone records it. The trace also
    // notes the case where no window of that program was shown, which the caller sees as 0.
    if (trace_.tracing())
        trace_.trace(std::string("[PmBios]RaiseWindow ") + std::string(program) + (raised ? "" : ": none shown"));
    return raised ? 1 : 0;
}

void QtWindowSide::play_sound() {
    if (trace_.tracing()) trace_.trace(std::string("[PmBios]PlaySound ") + kAlarmSoundFile);
    // The trace keeps the Windows path as written, while the alarm gets the path that resolve_path
    // makes of it.
    alarm_.sound(platform::resolve_path(kAlarmSoundFile));
}

// The popup is a child of the key view but is held by the returned window's unique_ptr, so that
// window must be destroyed before the key view. Deleting the popup takes it off its parent's list.
// With positions_ null it is centred and its place is not saved.
std::unique_ptr<ProgressWindow> QtWindowSide::PopupFactory::make(std::string_view title) {
    auto popup = std::make_unique<CProgressPopup>(&side_.frame_->key_view(), title, false, side_.positions_);
    // The callback captures the frame itself, so it does not depend on the factory still being
    // there when Cancel is pressed; the frame must outlive the popup.
    CMainFrame* frame = side_.frame_.get();
    popup->on_cancel = [frame] {
        frame->raise();
        frame->activateWindow();
    };
    return std::make_unique<PopupProgressWindow>(std::move(popup));
}

}  // namespace pos::shell
