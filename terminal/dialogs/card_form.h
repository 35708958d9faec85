// What the card forms (credit card, check, debit and gift card) share: their colours, the message
// line (white on blue), the polling progress bar, the reader's entry (its text masked; the
// reader's closing Enter moves on as Tab does), the track field that shows only the card number's
// last four digits, their enhanced buttons, the engine bridge's buffer, and the request record
// exchange with the credit program, shown on the progress bar while the form takes no input.
#pragma once

#include <QProgressBar>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "terminal/dialogs/card_request_exchange.h"
#include "terminal/shell/window/modal_run.h"
#include "common/uimodel/colour_ref.h"
#include "common/uimodel/screen_geometry.h"

class QLabel;
class QLineEdit;

namespace pos::shell {

class CBtnEnh;

// A field that holds a track or a card number but shows only the number's last four digits.
class TrackField {
  public:
    TrackField() = default;
    explicit TrackField(QLineEdit* edit) : edit_(edit) {}
    void set(std::string text);
    const std::string& text() const { return text_; }
    QLineEdit* edit() const { return edit_; }

  private:
    QLineEdit* edit_ = nullptr;
    std::string text_;
};

class CardForm : public FormDialog {
  public:
    // RGB 253,224,220.
    static constexpr ColourRef kBackground = 0xDCE0FD;

    CardForm(QWidget* parent, int form_id, std::string_view name, std::string_view caption, CardHost host);

    // The message line: hidden, set white on blue, shown again.
    void ShowMessage(std::string_view text);
    std::string message() const;

    CBtnEnh* button(int id) const;
    QLineEdit* edit(int id) const;
    QLabel* label(int id) const;
    // An edit's text as the system's single-byte text ("" for a control the form lacks). Virtual
    // for a form whose field holds more than the edit shows.
    virtual std::string text(int id) const;
    QProgressBar* progress() const { return progress_; }
    CardHost& host() { return host_; }

  protected:
    // The form's controls, placed at their rectangles (the form's coordinates).
    CBtnEnh* add_button(int id, std::string_view caption, const PixelRect& rect,
                        std::function<void()> on_click);
    // The message line (white on blue, no action).
    CBtnEnh* add_message_line(int id, const PixelRect& rect);
    QLineEdit* add_edit(int id, const PixelRect& rect, int limit = 0);
    // A card reader's entry: what the reader types shows masked and cannot be copied out.
    QLineEdit* add_reader_entry(int id, const PixelRect& rect);
    // A field that may hold a keyed card number: the touch map shows only its last four digits.
    QLineEdit* add_card_number_edit(int id, const PixelRect& rect, int limit);
    QLabel* add_label(int id, std::string_view text, const PixelRect& rect);
    QProgressBar* add_progress(int id, const PixelRect& rect);
    void set_text(int id, std::string_view text);
    // The whole text selected, so that the next key typed replaces it. Virtual for a form that
    // keeps track of where the focus lands.
    virtual void focus_and_select(int id);
    // Shows or hides an edit (or any control of the form) with the label named for it.
    void show_with_label(int id, int label_id, bool shown);

    // The engine bridge's buffer: n zero bytes from its start, or the given bytes.
    void clear_bridge(std::size_t n);
    void put_bridge(const void* bytes, std::size_t n);

    // Posts the request data for `card` through the exchange with the progress bar (range 0-25)
    // shown and stepped. Meanwhile the form's controls are disabled, so that a touch does nothing
    // then nor later, but for the button named by set_give_up_button: touched, it gives the
    // request up at once (kGivenUp). On kNoResponse the bar is hidden and "No Respones to
    // Request" shown; on kBusy "Authorization Active".
    CardRequestExchange::Result post_request(std::span<const std::uint8_t> data, std::string_view card = {});
    // Polls again for the request given up for `card`, as post_request does.
    CardRequestExchange::Result take_up_request(std::string_view card);
    bool request_given_up_for(std::string_view card) const { return exchange_.given_up_for(card); }
    void set_give_up_button(int id) { give_up_id_ = id; }
    bool posting() const { return posting_; }
    bool give_up_asked() const { return give_up_asked_; }
    void ask_give_up() { give_up_asked_ = true; }
    const RequestRecord& answer() const { return exchange_.answer(); }

    // The reader's entry lost the focus (its swipe is done); the form's handler.
    virtual void on_reader_done(int /*id*/) {}
    // A field received the focus.
    virtual void on_field_focus(int /*id*/) {}
    // A field was touched (pressed with the finger or the mouse), after its focus, or reached with
    // the keyboard's Enter: the operator chose it, as the form's keypad Enter chooses.
    virtual void on_field_touched(int /*id*/) {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The keyboard's Enter: on to the next field, which the operator has then chosen.
    void enter_moves_on();
    void show_progress(int attempt);
    CardRequestExchange::Result run_request(const std::function<CardRequestExchange::Result()>& run);

    CardHost host_;
    int give_up_id_ = 0;
    bool posting_ = false;
    bool give_up_asked_ = false;
    CardRequestExchange exchange_;
    CBtnEnh* message_ = nullptr;
    QProgressBar* progress_ = nullptr;
    std::map<int, CBtnEnh*> buttons_;
    std::map<int, QLineEdit*> edits_;
    std::map<int, QLabel*> labels_;
};

}  // namespace pos::shell
