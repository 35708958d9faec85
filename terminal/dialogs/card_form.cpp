/*
 * Creates the card forms' shared controls, files buttons, edits and labels by id, and finds them
 * there again for the text and visibility helpers. eventFilter turns focus, touch and Enter on the
 * line edits into moves and queued calls of the virtual on_ handlers, which a derived form
 * overrides. Posting a request and taking one up again both go through run_request, which disables
 * the controls and swaps the host's wait for the time of the exchange, then restores them and
 * reports no answer or busy on the message line.
 */
#include "terminal/dialogs/card_form.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <vector>

#include "platform/touchmap/touch_targets.h"
#include "terminal/dialogs/card_texts.h"
#include "terminal/dialogs/form_widgets.h"
#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"

namespace pos::shell {

namespace {
namespace cardform {

constexpr char kNoResponse[] = "No Respones to Request";
constexpr char kBusy[] = "Authorization Active";
constexpr int kReaderLimit = 300;

QRect qrect(const PixelRect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

}  // namespace cardform
}  // namespace

// The whole text stays in text_ while the edit gets only the shortened form. The edit is filled
// from text_ because the parameter has been moved from; without an edit the text is still kept.
void TrackField::set(std::string text) {
    text_ = std::move(text);
    if (edit_) edit_->setText(screen_text(card::shown_card_number(text_)));
}

// host_ is declared before exchange_ in the class, so it is already built when the exchange
// receives it; the parameter has been moved from by then.
CardForm::CardForm(QWidget* parent, int form_id, std::string_view name, std::string_view caption,
                   CardHost host)
    : FormDialog(parent, form_id, name, caption), host_(std::move(host)), exchange_(host_) {
    form::paint(this, kBackground);
}

// Does nothing until add_message_line has made the line. repaint() draws at once, so the text
// shows even when the caller goes straight on without returning to the event loop.
void CardForm::ShowMessage(std::string_view text) {
    if (!message_) return;
    message_->hide();
    message_->SetCaptionEx(text, colour::kWhite, colour::kBlue);
    message_->show();
    message_->repaint();
}

std::string CardForm::message() const {
    return message_ ? message_->GetCaption() : std::string();
}

CBtnEnh* CardForm::button(int id) const {
    const auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

QLineEdit* CardForm::edit(int id) const {
    const auto it = edits_.find(id);
    return it == edits_.end() ? nullptr : it->second;
}

QLabel* CardForm::label(int id) const {
    const auto it = labels_.find(id);
    return it == labels_.end() ? nullptr : it->second;
}

std::string CardForm::text(int id) const {
    QLineEdit* e = edit(id);
    return e ? system_text(e->text()) : std::string();
}

void CardForm::set_text(int id, std::string_view text) {
    if (QLineEdit* e = edit(id)) e->setText(screen_text(text));
}

void CardForm::focus_and_select(int id) {
    if (QLineEdit* e = edit(id)) {
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
    }
}

CBtnEnh* CardForm::add_button(int id, std::string_view caption, const PixelRect& rect,
                              std::function<void()> on_click) {
    CBtnEnh* b = CBtnEnh::Create(caption, rect, this, id);
    b->on_click = std::move(on_click);
    buttons_[id] = b;
    return b;
}

CBtnEnh* CardForm::add_message_line(int id, const PixelRect& rect) {
    message_ = add_button(id, "", rect, {});
    message_->SetCaptionEx("", colour::kWhite, colour::kBlue);
    return message_;
}

// The filter installed here brings the field's Enter, focus and touch to eventFilter; without it
// none of the on_ handlers would run for the field.
QLineEdit* CardForm::add_edit(int id, const PixelRect& rect, int limit) {
    QLineEdit* e = form::line_edit(this, id, limit);
    e->setGeometry(cardform::qrect(rect));
    e->installEventFilter(this);
    edits_[id] = e;
    return e;
}

QLineEdit* CardForm::add_reader_entry(int id, const PixelRect& rect) {
    QLineEdit* e = add_edit(id, rect, cardform::kReaderLimit);
    // A card's or a check's track never shows, nor can it be copied out of the entry.
    e->setEchoMode(QLineEdit::Password);
    // eventFilter looks for this mark when the focus leaves, and calls on_reader_done only for
    // edits that carry it.
    e->setProperty("pos_reader_entry", true);
    return e;
}

QLineEdit* CardForm::add_card_number_edit(int id, const PixelRect& rect, int limit) {
    QLineEdit* e = add_edit(id, rect, limit);
    e->setProperty(touchmap::kCardDataProperty, true);
    return e;
}

QLabel* CardForm::add_label(int id, std::string_view text, const PixelRect& rect) {
    auto* l = new QLabel(screen_text(text), this);
    set_control_id(l, id);
    form::paint(l, kBackground);
    l->setGeometry(cardform::qrect(rect));
    labels_[id] = l;
    return l;
}

QProgressBar* CardForm::add_progress(int id, const PixelRect& rect) {
    progress_ = new QProgressBar(this);
    set_control_id(progress_, id);
    progress_->setGeometry(cardform::qrect(rect));
    progress_->setRange(0, kPolls);
    progress_->setTextVisible(false);
    progress_->hide();
    return progress_;
}

void CardForm::show_with_label(int id, int label_id, bool shown) {
    if (QLineEdit* e = edit(id)) e->setVisible(shown);
    if (CBtnEnh* b = button(id)) b->setVisible(shown);
    if (QLabel* l = label(label_id)) l->setVisible(shown);
}

void CardForm::clear_bridge(std::size_t n) {
    const std::string zeros(n, '\0');
    put_bridge(zeros.data(), zeros.size());
}

void CardForm::put_bridge(const void* bytes, std::size_t n) {
    if (host_.put_bridge_text) host_.put_bridge_text(bytes, n);
}

// The callbacks read the form's state when the exchange calls them, so a give-up asked during a
// wait is seen at the next check.
CardRequestExchange::Result CardForm::post_request(std::span<const std::uint8_t> data, std::string_view card) {
    return run_request([&] {
        return exchange_.post(data, [this](int attempt) { show_progress(attempt); }, [this] { return give_up_asked_; },
                              card);
    });
}

CardRequestExchange::Result CardForm::take_up_request(std::string_view card) {
    return run_request([&] {
        return exchange_.take_up(card, [this](int attempt) { show_progress(attempt); },
                                 [this] { return give_up_asked_; });
    });
}

// Attempt 0 starts the bar afresh, which also brings back one hidden after an unanswered request.
// Later attempts only move it: with a range of 25, attempt 5 stands at a fifth. The repaint shows
// the step without waiting for the event loop.
void CardForm::show_progress(int attempt) {
    if (!progress_) return;
    if (attempt == 0) {
        progress_->setRange(0, kPolls);
        progress_->setValue(0);
        progress_->show();
    } else {
        progress_->setValue(attempt);
    }
    progress_->repaint();
}

CardRequestExchange::Result CardForm::run_request(const std::function<CardRequestExchange::Result()>& run) {
    // Every control but the give-up button stops taking touches while the request is out.
    std::vector<QWidget*> disabled;
    // findChildren goes down through nested children too. Only controls enabled now are noted, so
    // one the form had disabled beforehand is still disabled after the request.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!w->isEnabled() || control_id(w) == give_up_id_ || w == message_ || w == progress_) continue;
        if (!dynamic_cast<CBtnEnh*>(w) && !qobject_cast<QLineEdit*>(w)) continue;
        w->setEnabled(false);
        disabled.push_back(w);
    }
    posting_ = true;
    // Clears an earlier request's give-up, which would otherwise still count as asked in this one.
    give_up_asked_ = false;
    // The request's waits take the touches that come: only the give-up button acts on them.
    const auto wait = host_.wait;
    // A host without wait_taking_touches keeps its usual wait; the saved one goes back after the
    // run, for waits outside a request.
    if (host_.wait_taking_touches) host_.wait = host_.wait_taking_touches;
    const auto result = run();
    host_.wait = wait;
    posting_ = false;
    for (QWidget* w : disabled) w->setEnabled(true);
    if (result == CardRequestExchange::Result::kNoResponse) {
        ShowMessage(cardform::kNoResponse);
        if (progress_) progress_->hide();
    } else if (result == CardRequestExchange::Result::kBusy) {
        ShowMessage(cardform::kBusy);
    }
    return result;
}

bool CardForm::eventFilter(QObject* watched, QEvent* event) {
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (!e) return FormDialog::eventFilter(watched, event);
    const int id = control_id(e);
    // A request out: its disabling moves the focus, which ends nothing.
    if (posting_ && event->type() != QEvent::KeyPress) return FormDialog::eventFilter(watched, event);
    // The handlers are queued so that they run after Qt has finished the event. Queued calls keep
    // their order: a touch that brings the focus gives on_field_focus first, then
    // on_field_touched. The form is their context object, so calls still waiting when it is
    // destroyed are dropped.
    switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Enter moves on as Tab does: the reader's closing Enter ends its entry.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                enter_moves_on();
                // Consumed here: passed on, the key could reach the form's keyPressEvent and move
                // the focus a second time.
                return true;
            }
            break;
        }
        case QEvent::FocusIn:
            QMetaObject::invokeMethod(
                this, [this, id] { on_field_focus(id); }, Qt::QueuedConnection);
            break;
        case QEvent::MouseButtonPress:
            QMetaObject::invokeMethod(
                this, [this, id] { on_field_touched(id); }, Qt::QueuedConnection);
            break;
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Another window taking the keyboard does not end a swipe.
            if (e->property("pos_reader_entry").toBool() && reason != Qt::ActiveWindowFocusReason &&
                reason != Qt::PopupFocusReason)
                QMetaObject::invokeMethod(
                    this, [this, id] { on_reader_done(id); }, Qt::QueuedConnection);
            break;
        }
        default:
            break;
    }
    return FormDialog::eventFilter(watched, event);
}

void CardForm::keyPressEvent(QKeyEvent* event) {
    // While a request is out no key acts (Escape would end the form under it).
    if (posting_) return;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        enter_moves_on();
        return;
    }
    FormDialog::keyPressEvent(event);
}

void CardForm::enter_moves_on() {
    focusNextChild();
    // Enter typed at the keyboard (a reader's, a scanner's) moves on as Tab does; the field it
    // reaches is chosen as a touch chooses it, after its focus handler, so that the form's keypad
    // and prompt go on with the focus as they do with the keypad's own Enter.
    auto* reached = qobject_cast<QLineEdit*>(focusWidget());
    // The focus may have landed on a button, which leaves no field to choose.
    if (!reached || reached->window() != this) return;
    const QPointer<QLineEdit> field(reached);
    const int id = control_id(reached);
    // Posted after the move, so the on_field_focus queued by the field's FocusIn runs first. If
    // that handler sent the focus elsewhere, or the edit was deleted meanwhile (the QPointer is
    // then null), the check drops the touch.
    QMetaObject::invokeMethod(
        this,
        [this, field, id] {
            if (field && field == focusWidget()) on_field_touched(id);
        },
        Qt::QueuedConnection);
}

}  // namespace pos::shell
