/*
 * Routes each engine request through Command() to a handler for its panel, which builds the panel
 * on the first create and fills it with placeholder captions until Load() brings the engine's
 * records. The grid, edits panel, keypad and keyboard are watched: when one of them is shown or
 * hidden, arrange() places the others round the grid and then tells the frame which rectangles the
 * order list must avoid. Positions are worked out again from the frame's and the grid's present
 * geometry each time, so the grid has to be in its place before the others are placed.
 */
#include "terminal/shell/window/key_screen_panels.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "terminal/shell/window/model/panel_buttons.h"
#include "terminal/shell/window/model/panel_forms.h"

namespace pos::shell {

KeyScreenPanels::KeyScreenPanels(ScreenSize screen, CMainFrame& frame, PutKeyFunction put_key)
    : screen_(screen), frame_(frame), put_key_(std::move(put_key)) {}

// The panels go before the frame whose children they are; none reports its going.
KeyScreenPanels::~KeyScreenPanels() {
    // The callbacks run arrange(), which reads all the panel pointers; a panel reporting while the
    // members are being destroyed would reach pointers already gone. The sale and action panels
    // are never watched, so they have nothing to clear.
    for (EnginePanel* p :
         std::initializer_list<EnginePanel*>{grid_.get(), edits_.get(), keypad_.get(), keyboard_.get()}) {
        if (p) p->on_shown_or_hidden = nullptr;
    }
}

namespace {

// The right and bottom edges lie one past the last pixel, while QRect::right() is the last pixel
// itself: left 10 and width 5 give 15 here, not 14. The overlap test in keypad_place() counts on
// this.
PixelRect pixel_rect(const QRect& g) {
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

// isVisibleTo() also counts a panel as shown while the frame itself is still hidden, where
// isVisible() would say no and the layout would ignore the panel. A panel not yet built counts as
// not shown.
bool shown_on(const QWidget* panel, const QWidget& frame) {
    return panel && panel->isVisibleTo(&frame);
}

}  // namespace

KeyScreenArea KeyScreenPanels::area() const {
    return key_screen_area(screen_, pixel_rect(frame_.key_view().geometry()));
}

PixelRect KeyScreenPanels::grid_place() const {
    return grid_form::panel_rect(area(), frame_.list_row().top, screen_scale(screen_));
}

// Only a shown grid narrows the room; a hidden one gives its space back at the next arrange().
KeyScreenArea KeyScreenPanels::room() const {
    if (!shown_on(grid_.get(), frame_)) return area();
    return beside_grid(area(), pixel_rect(grid_->geometry()));
}

// Only the left or right edge moves; top and bottom stay. With the keypad at 100 to 500 and the
// window at 150 to 300, there are 200 pixels free on the right and 50 on the left, so the keypad
// starts at 300 plus the gap. Equal room goes to the right.
PixelRect KeyScreenPanels::keypad_place() const {
    PixelRect r = keypad_form::panel_rect(room());
    if (!keypad_clear_of_) return r;
    const PixelRect& over = *keypad_clear_of_;
    // Strict comparisons: rectangles that only share an edge do not overlap, and the keypad keeps
    // its full place.
    const bool overlaps =
        over.left < r.right && over.right > r.left && over.top < r.bottom && over.bottom > r.top;
    if (!overlaps) return r;
    // Beside it on the side with the more room.
    if (r.right - over.right >= over.left - r.left) {
        r.left = std::max(r.left, over.right + kPanelGap);
    } else {
        r.right = std::min(r.right, over.left - kPanelGap);
    }
    return r;
}

// The rectangle is kept even when there is no keypad yet, so that a keypad built later, and each
// later arrange(), still avoids it.
void KeyScreenPanels::KeepKeypadClearOf(std::optional<PixelRect> over) {
    keypad_clear_of_ = over;
    if (keypad_) keypad_->Place(keypad_place());
}

// Hidden panels are placed too, so that they come up in the right spot. The grid is not moved
// here, since the others are placed by it, and the sale and action panels take no part.
void KeyScreenPanels::arrange() {
    const KeyScreenArea a = room();
    if (keypad_) keypad_->Place(keypad_place());
    if (edits_) edits_->Place(edits_form::panel_rect(a));
    if (keyboard_) keyboard_->Place(keyboard_form::panel_rect(a));
    // Collected after the Place() calls above: read earlier, the geometry would be the old one and
    // the list would keep clear of places the panels have left.
    std::vector<PixelRect> over_list;
    for (const QWidget* p :
         std::initializer_list<const QWidget*>{grid_.get(), keypad_.get(), edits_.get(), keyboard_.get()}) {
        if (shown_on(p, frame_)) over_list.push_back(pixel_rect(p->geometry()));
    }
    frame_.KeepListClearOf(std::move(over_list));
    keep_banner_hide_clear();
}

// The keypad stands over the picture banner (its digits start the operator's work): the banner's
// Hide key stands clear of the keypad's place from the banner's first showing, whether the keypad
// is up yet or not. A key that moved when the keypad came would move from under a finger on its
// way, and the touch would land on the banner's face, which passes it to the key under it.
void KeyScreenPanels::keep_banner_hide_clear() {
    if (!logo_) return;
    logo_->KeepHideClearOf(keypad_place());
}

void KeyScreenPanels::watch(EnginePanel& panel) {
    panel.on_shown_or_hidden = [this] { arrange(); };
    pass_keys_on(panel);
}

// A panel touched has the focus: what a keyboard card reader types then still reaches the engine
// through the key screen's view.
void KeyScreenPanels::pass_keys_on(EnginePanel& panel) {
    // sendEvent() delivers at once and does not take the event over, so the event the panel is
    // still handling can be handed on as it is.
    panel.pass_on = [this](QKeyEvent* e) { QCoreApplication::sendEvent(&frame_.key_view(), e); };
}

void KeyScreenPanels::focus_key_view() { frame_.key_view().setFocus(Qt::OtherFocusReason); }

// A request for a panel of this class that is not built still answers 0, so the empty answer says
// only that the panel is handled elsewhere.
std::optional<int> KeyScreenPanels::Command(Panel panel, PanelCommand command) {
    switch (panel) {
        case Panel::kPresetGrid: return grid_command(command);
        case Panel::kEditsPanel: return edits_command(command);
        case Panel::kSalePanel: return sale_command(command);
        case Panel::kActionPanel: return action_command(command);
        case Panel::kKeypad: return keypad_command(command);
        case Panel::kKeyboard: return keyboard_command(command);
        case Panel::kPictureBanner: return picture_banner_command(command);
        case Panel::kMessageBanner: return message_banner_command(command);
        default: return std::nullopt;
    }
}

int KeyScreenPanels::grid_command(PanelCommand command) {
    if (command == PanelCommand::kCreate) {
        if (!grid_) {
            grid_ = std::make_unique<CButtonGridDlg>(
                screen_, &frame_,
                [this](int row, int column) {
                    // The document is looked up at the touch, not when the grid is built, so it
                    // may be attached later; a touch before that is dropped.
                    if (doc_) doc_->QueuePresetKey(row, column);
                },
                pictures_);
            // Watched before CreatePanel(), so that a showing it causes already reaches arrange().
            watch(*grid_);
        }
        grid_->CreatePanel(grid_place());
        // A repeated create puts the placeholders back over loaded captions, but leaves
        // grid_record_ alone. The colours go by row.
        for (int r = 0; r < CButtonGridDlg::kRows; ++r) {
            const PanelColours c = placeholder_colours(r);
            for (int col = 0; col < CButtonGridDlg::kColumns; ++col) {
                grid_->SetButtonText(r, col, preset_placeholder(r, col));
                grid_->SetButtonColors(r, col, c.face, c.text);
            }
        }
        grid_->setFocus(Qt::OtherFocusReason);
        return 0;
    }
    if (!grid_) return 0;
    if (command == PanelCommand::kHide) grid_->HidePanel();
    if (command == PanelCommand::kShow) {
        grid_->ShowPanel();
        // The shown grid does not keep the focus: typed keys then reach the key view directly,
        // without pass_on.
        focus_key_view();
    }
    return 0;
}

int KeyScreenPanels::edits_command(PanelCommand command) {
    if (command == PanelCommand::kCreate) {
        if (!edits_) {
            edits_ = std::make_unique<CEditsPanelDlg>(&frame_);
            edits_->on_touch = [this](int row, int column) {
                if (doc_) doc_->QueueEditsKey(row, column);
            };
            watch(*edits_);
            // Called only when the panel is built; a repeated create renews the captions and the
            // focus, and arrange() does the moving.
            edits_->CreatePanel(room());
        }
        for (int r = 0; r < edits_->rows(); ++r) {
            const PanelColours c = placeholder_colours(r);
            for (int col = 0; col < edits_->columns(); ++col) {
                edits_->SetButtonText(r, col, edits_placeholder(r, col));
                edits_->SetButtonColors(r, col, c.face, c.text);
            }
        }
        edits_->setFocus(Qt::OtherFocusReason);
        return 0;
    }
    if (!edits_) return 0;
    if (command == PanelCommand::kHide) edits_->HidePanel();
    if (command == PanelCommand::kShow) {
        // Here the panel keeps the focus. Qt holds a focus request made to a hidden widget until
        // the widget appears, so asking before the showing works.
        edits_->setFocus(Qt::OtherFocusReason);
        edits_->ShowPanel();
    }
    return 0;
}

int KeyScreenPanels::sale_command(PanelCommand command) {
    if (command == PanelCommand::kCreate) {
        if (!sale_) {
            sale_ = std::make_unique<CSalePanelDlg>(&frame_);
            pass_keys_on(*sale_);
            sale_->on_touch = [this](int row, int column) {
                if (doc_) doc_->QueueSaleKey(row, column);
            };
        }
        // Placed in area(), not room(): a shown grid does not narrow the sale panel.
        sale_->CreatePanel(area(), screen_scale(screen_));
        for (int r = 0; r < sale_->rows(); ++r) {
            const PanelColours c = placeholder_colours(r);
            for (int col = 0; col < sale_->columns(); ++col) {
                sale_->SetButtonText(r, col, sale_placeholder(r, col));
                sale_->SetButtonColors(r, col, c.face, c.text);
            }
        }
        sale_->setFocus(Qt::OtherFocusReason);
        return 0;
    }
    if (!sale_) return 0;
    if (command == PanelCommand::kHide) sale_->HidePanel();
    if (command == PanelCommand::kShow) sale_->ShowPanel();
    return 0;
}

int KeyScreenPanels::action_command(PanelCommand command) {
    if (command == PanelCommand::kCreate) {
        if (!action_) {
            action_ = std::make_unique<CActionPanelDlg>(&frame_);
            pass_keys_on(*action_);
            // The action panel is a single row, so the position alone names the key, and the
            // placeholder colours go by position.
            action_->on_touch = [this](int, int position) {
                if (doc_) doc_->QueueActionKey(position);
            };
            action_->CreatePanel(area(), screen_scale(screen_));
        }
        for (int i = 0; i < action_->columns(); ++i) {
            const PanelColours c = placeholder_colours(i);
            action_->SetButtonText(i, action_placeholder(i));
            action_->SetButtonColors(i, c.face, c.text);
        }
        // The focus goes to the grid, not to the new panel; without a grid it stays where it was.
        if (grid_) grid_->setFocus(Qt::OtherFocusReason);
        return 0;
    }
    if (!action_) return 0;
    if (command == PanelCommand::kHide) action_->HidePanel();
    if (command == PanelCommand::kShow) action_->ShowPanel();
    return 0;
}

int KeyScreenPanels::keypad_command(PanelCommand command) {
    if (command == PanelCommand::kCreate) {
        if (!keypad_) {
            keypad_ = std::make_unique<CKeypadDlg>(&frame_, put_key_);
            keypad_->pass_on = [this](QKeyEvent* e) { QCoreApplication::sendEvent(&frame_.key_view(), e); };
            watch(*keypad_);
        }
        return keypad_->CreatePanel(keypad_place());
    }
    if (!keypad_) return 0;
    if (command == PanelCommand::kHide) keypad_->HidePanel();
    if (command == PanelCommand::kShow) keypad_->ShowAndFocus();
    return 0;
}

int KeyScreenPanels::keyboard_command(PanelCommand command) {
    if (command == PanelCommand::kCreate) {
        if (!keyboard_) {
            keyboard_ = std::make_unique<CKeyboardDlg>(&frame_, put_key_);
            watch(*keyboard_);
        }
        keyboard_->CreatePanel(room());
        return 0;
    }
    if (!keyboard_) return 0;
    if (command == PanelCommand::kHide) keyboard_->HidePanel();
    if (command == PanelCommand::kShow) keyboard_->ShowAndFocus();
    return 0;
}

int KeyScreenPanels::picture_banner_command(PanelCommand command) {
    if (command == PanelCommand::kCreate) {
        if (!logo_) {
            logo_ = std::make_unique<CLogoDlg>(&frame_, pictures_);
            // A key typed while the banner has the focus is the screen's under it.
            pass_keys_on(*logo_);
        }
        logo_->CreatePanel(screen_);
        keep_banner_hide_clear();
        return 0;
    }
    // Closing destroys the banner, so the next create builds a new one. Hide and show requests
    // change nothing here.
    if (command == PanelCommand::kClose && logo_) {
        logo_->EndDialog(CLogoDlg::kCancelled);
        logo_.reset();
    }
    return 0;
}

// Only a close acts here; the banner is built and opened through MakeMessageBanner() and
// OpenMessageBanner().
int KeyScreenPanels::message_banner_command(PanelCommand command) {
    if (command == PanelCommand::kClose) banner_.reset();
    return 0;
}

void KeyScreenPanels::Load(Panel panel, std::span<const std::uint8_t> records) {
    switch (panel) {
        case Panel::kPresetGrid:
            if (!grid_) break;
            // The span only views the caller's bytes, so they are copied for GiveBackGrid().
            // Records that come before the grid is built are not kept.
            grid_record_.assign(records.begin(), records.end());
            grid_->LoadButtons(records);
            break;
        case Panel::kEditsPanel:
            if (edits_) edits_->LoadPanel(records);
            break;
        case Panel::kSalePanel:
            if (sale_) sale_->LoadPanel(records);
            break;
        case Panel::kActionPanel:
            if (action_) action_->LoadPanel(records);
            break;
        default: break;
    }
}

void KeyScreenPanels::SetKeypadMode(int max_length, int prompt_number, std::string_view prompt) {
    // This also shows the keypad and gives it the focus, so no separate show request is needed.
    if (keypad_) keypad_->SetMode(max_length, prompt_number, prompt);
}

void KeyScreenPanels::HideKeypad() {
    // Hiding empties the prompt too; a plain show afterwards brings the keypad up without one.
    if (keypad_) keypad_->HidePanel();
}

void KeyScreenPanels::SetPictureBannerText(std::string_view text) {
    if (logo_) logo_->SetText(text);
}

void KeyScreenPanels::MakeMessageBanner() {
    if (!banner_) banner_ = std::make_unique<CBannerDlg>(&frame_);
}

void KeyScreenPanels::OpenMessageBanner(std::string_view text) {
    MakeMessageBanner();
    banner_->CreatePanel();
    banner_->SetText(text);
}

void KeyScreenPanels::SetPresetEditor(PresetEditor* editor) {
    // The editor is not remembered here: a grid built later starts without it.
    if (grid_) grid_->SetEditMode(editor);
}

void KeyScreenPanels::GiveBackGrid(bool shown) {
    if (!grid_) return;
    // Goes straight to the grid, because Load() would assign grid_record_ from a view of itself,
    // which std::vector does not allow.
    grid_->LoadButtons(grid_record_);
    if (shown) {
        grid_->ShowPanel();
    } else {
        grid_->HidePanel();
    }
}

}  // namespace pos::shell
