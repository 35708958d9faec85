// The dialogs' on-screen keys, on Qt's offscreen platform (an 800 x 600 screen).
#include "terminal/shell/widgets/touch_keys.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pos::shell {
namespace {

QApplication& touch_keys_application() {
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "shell_widgets_tests";
        static char* argv[] = {name, nullptr};
        auto* a = new QApplication(argc, argv);
        install_touch_keys();
        return a;
    }();
    return *app;
}

// The patterns the record forms give their number fields.
constexpr const char* kCount = " *[0-9]*";
constexpr const char* kSignedCount = " *-?[0-9]*";
constexpr const char* kAmount = " *-?[0-9]*\\.?[0-9]*";

QLineEdit* field(QWidget* parent, const char* pattern) {
    auto* e = new QLineEdit(parent);
    if (pattern)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), e));
    return e;
}

// A form's Enter goes on to its next field, as the record forms' does.
class EnterMovesOn : public QDialog {
  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return) {
            focusNextChild();
            return;
        }
        QDialog::keyPressEvent(event);
    }
};

// A dialog of the given fields, shown at `place` and active, as a form the terminal runs.
struct Form {
    std::unique_ptr<QDialog> dialog = std::make_unique<EnterMovesOn>();
    std::vector<QLineEdit*> fields;

    // `mark` marks the form or its fields before it shows (its first field takes the focus then).
    Form(std::vector<const char*> patterns, QRect place, const std::function<void(Form&)>& mark = {}) {
        auto* layout = new QVBoxLayout(dialog.get());
        for (const char* p : patterns) {
            fields.push_back(field(dialog.get(), p));
            layout->addWidget(fields.back());
        }
        if (mark) mark(*this);
        dialog->setGeometry(place);
        dialog->show();
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog.get());
        QApplication::processEvents();
    }
    TouchKeys* keys() const { return TouchKeys::find(dialog.get()); }
    void touch(const char* captions) const {
        for (const char* c = captions; *c; ++c)
            EXPECT_TRUE(keys()->press(QString(QChar::fromLatin1(*c)))) << *c;
    }
};

// A finger on the field: the press, and the focus it gives.
void touch(QLineEdit* field) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), field->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &press);
    field->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

QRect on_screen(const QWidget* w) {
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

TEST(TouchKeysTest, AFieldGetsTheDigitPadOrTheKeyboardByWhatItTakes) {
    touch_keys_application();
    struct Case {
        const char* what;
        const char* pattern;
        bool marked;  // by its form: a number read when the form is saved
        TouchKeys::Layout layout;
        bool minus;
    } cases[] = {
        {"a count", kCount, false, TouchKeys::Layout::kDigits, false},
        {"a signed count", kSignedCount, false, TouchKeys::Layout::kDigits, true},
        {"an amount", kAmount, false, TouchKeys::Layout::kDigits, true},
        {"a name", nullptr, false, TouchKeys::Layout::kKeyboard, false},
        {"a number its form reads", nullptr, true, TouchKeys::Layout::kDigits, true},
    };
    for (const auto& c : cases) {
        Form f({c.pattern}, QRect(250, 200, 300, 60), [&](Form& form) {
            if (c.marked) wants_digit_pad(form.fields[0]);
        });
        touch(f.fields[0]);
        TouchKeys* keys = f.keys();
        ASSERT_NE(keys, nullptr) << c.what;
        EXPECT_TRUE(keys->isVisible()) << c.what;
        EXPECT_EQ(keys->target(), f.fields[0]) << c.what;
        EXPECT_EQ(keys->layout(), c.layout) << c.what;
        const bool has_letters = keys->key(QStringLiteral("Q")) != nullptr;
        EXPECT_EQ(has_letters, c.layout == TouchKeys::Layout::kKeyboard) << c.what;
        if (c.layout == TouchKeys::Layout::kDigits) {
            EXPECT_EQ(keys->key(QStringLiteral("-"))->isVisible(), c.minus) << c.what;
        }
    }
}

// A price typed by touch alone: digits and one point, a rub-out, Enter (the form's: on to the
// name), letters, and Close puts the keys away until the field is touched again.
TEST(TouchKeysTest, KeysTypeIntoTheFieldAndEnterIsTheFormsEnter) {
    touch_keys_application();
    Form f({kAmount, nullptr}, QRect(250, 150, 300, 90));
    touch(f.fields[0]);
    ASSERT_NE(f.keys(), nullptr);
    f.touch("12.5.09");
    EXPECT_EQ(f.fields[0]->text(), QStringLiteral("12.509")) << "a second point is refused";
    EXPECT_TRUE(f.keys()->press(QStringLiteral("<<--")));
    EXPECT_EQ(f.fields[0]->text(), QStringLiteral("12.50"));
    EXPECT_TRUE(f.keys()->press(QStringLiteral("Enter")));
    QApplication::processEvents();
    EXPECT_EQ(f.keys()->target(), f.fields[1]);
    EXPECT_EQ(f.keys()->layout(), TouchKeys::Layout::kKeyboard);
    // The engine's keyboard has CLEAR there, an engine key no field takes: here it is Close.
    EXPECT_EQ(f.keys()->key(QStringLiteral("CLEAR")), nullptr);
    ASSERT_TRUE(f.keys()->key(QStringLiteral("Close")) && f.keys()->key(QStringLiteral("/")));
    EXPECT_LT(f.keys()->key(QStringLiteral("Close"))->geometry().right(),
              f.keys()->key(QStringLiteral("/"))->geometry().left());
    f.touch("STEAK");
    EXPECT_TRUE(f.keys()->press(QStringLiteral("<=")));
    EXPECT_TRUE(f.keys()->press(QStringLiteral("")));  // the space bar
    f.touch("2");
    EXPECT_EQ(f.fields[1]->text(), QStringLiteral("STEA 2"));
    EXPECT_EQ(f.fields[0]->text(), QStringLiteral("12.50"));
    EXPECT_TRUE(f.keys()->press(QStringLiteral("Close")));
    EXPECT_FALSE(f.keys()->isVisible());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), f.fields[1]->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.fields[1], &press);
    EXPECT_TRUE(f.keys()->isVisible()) << "a touch on the field brings them back";
}

// The keys stand clear of the dialog where the screen has room, else clear of the field.
TEST(TouchKeysTest, TheKeysCoverNeitherTheDialogNorTheFieldBeingTyped) {
    touch_keys_application();
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        const char* pattern;
        QRect place;
        int field;  // the field typed into, of four
        bool clear_of_dialog;
    } cases[] = {
        {"digits below a small form", kCount, QRect(250, 100, 300, 150), 0, true},
        {"the keyboard above a form low on the screen", nullptr, QRect(200, 380, 400, 150), 1, true},
        {"digits beside a tall form", kAmount, QRect(20, 20, 400, 560), 2, true},
        {"the keyboard on a whole-screen form, field high", nullptr, screen, 0, false},
        {"the keyboard on a whole-screen form, field low", nullptr, screen, 3, false},
    };
    for (const auto& c : cases) {
        Form f({c.pattern, c.pattern, c.pattern, c.pattern}, c.place);
        touch(f.fields[static_cast<std::size_t>(c.field)]);
        ASSERT_NE(f.keys(), nullptr) << c.what;
        const QRect keys = f.keys()->frameGeometry();
        EXPECT_TRUE(screen.contains(keys)) << c.what;
        const QRect typed = on_screen(f.fields[static_cast<std::size_t>(c.field)]);
        EXPECT_FALSE(keys.intersects(typed)) << c.what << " keys " << keys.y() << "+" << keys.height()
                                             << " field " << typed.y() << "+" << typed.height();
        if (c.clear_of_dialog) {
            EXPECT_FALSE(keys.intersects(f.dialog->frameGeometry())) << c.what;
        }
    }
}

// A form as tall as the screen leaves no room beside it: the keys stand over it, but never over
// its buttons (a person touches Exit or Accept with the keys up) nor the field typed into.
TEST(TouchKeysTest, OverATallFormTheKeysHideNoneOfItsButtons) {
    touch_keys_application();
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        const char* pattern;
        int field;  // the field typed into, of four
    } cases[] = {
        {"the keyboard, a field high", nullptr, 0},
        {"the keyboard, a field low", nullptr, 3},
        {"digits, a field low", kAmount, 3},
    };
    for (const auto& c : cases) {
        std::vector<QPushButton*> buttons;
        // The employee editor's place on the screen: its whole width, all but a fifth of its height.
        const QRect place(10, 40, screen.width() - 40, screen.height() * 4 / 5 - 40);
        Form f({c.pattern, c.pattern, c.pattern, c.pattern}, place, [&](Form& form) {
            auto* row = new QHBoxLayout;
            for (const char* caption : {"Add", "Delete", "Accept Changes", "Exit"}) {
                buttons.push_back(new QPushButton(QString::fromLatin1(caption), form.dialog.get()));
                buttons.back()->setMinimumHeight(44);
                row->addWidget(buttons.back());
            }
            static_cast<QVBoxLayout*>(form.dialog->layout())->addLayout(row);
        });
        touch(f.fields[static_cast<std::size_t>(c.field)]);
        ASSERT_NE(f.keys(), nullptr) << c.what;
        const QRect keys = f.keys()->frameGeometry();
        EXPECT_TRUE(screen.contains(keys)) << c.what;
        EXPECT_TRUE(keys.intersects(f.dialog->frameGeometry())) << c.what << ": no room beside the form";
        EXPECT_FALSE(keys.intersects(on_screen(f.fields[static_cast<std::size_t>(c.field)]))) << c.what;
        for (QPushButton* b : buttons)
            EXPECT_FALSE(keys.intersects(on_screen(b))) << c.what << ": " << b->text().toStdString();
    }
}

// The place rule alone: beside the dialog where the screen has room, else over it clear of every
// button and of the field, else (no such place) clear of the field only.
TEST(TouchKeysTest, KeysPlaceHidesNoButtonNorTheField) {
    const QRect small(0, 0, 800, 600), large(0, 0, 1024, 768);
    // A whole-screen editor's row of buttons along its foot.
    auto foot = [](const QRect& dialog) {
        std::vector<QRect> row;
        const int w = (dialog.width() - 60) / 5;
        for (int i = 0; i < 5; ++i) row.emplace_back(dialog.left() + 10 + i * (w + 10), dialog.bottom() - 55, w, 45);
        return row;
    };
    const QRect editor(10, 40, 760, 440), editor_large(130, 120, 760, 520);
    struct Case {
        const char* what;
        QRect screen;
        QRect dialog;
        QSize keys;
        QRect field;
        std::vector<QRect> buttons;
        bool beside;        // room beside the dialog
        bool buttons_clear;  // a place clear of the buttons exists
    } cases[] = {
        {"a small form, room below", small, QRect(250, 100, 300, 150), QSize(280, 180), QRect(270, 120, 100, 24),
         {QRect(450, 210, 90, 30)}, true, true},
        {"the keyboard over a whole-screen editor, a field at its top", small, editor, QSize(720, 225),
         QRect(357, 52, 195, 20), foot(editor), false, true},
        {"the keyboard over it at 1024 x 768", large, editor_large, QSize(921, 290), QRect(480, 132, 195, 24),
         foot(editor_large), false, true},
        {"the digit pad over it, a field by its buttons", small, editor, QSize(280, 180), QRect(700, 390, 50, 20),
         foot(editor), false, true},
        {"the keyboard over a field low on it", small, editor, QSize(720, 225), QRect(280, 380, 195, 20),
         foot(editor), false, true},
        {"buttons down both sides and the field in the middle: no place clear of them", small,
         QRect(0, 0, 800, 600), QSize(720, 225), QRect(300, 290, 200, 20),
         {QRect(0, 0, 60, 600), QRect(740, 0, 60, 600)}, false, false},
    };
    for (const auto& c : cases) {
        const QRect keys(keys_place(c.screen, c.dialog, c.keys, c.field, c.buttons), c.keys);
        EXPECT_TRUE(c.screen.contains(keys)) << c.what;
        EXPECT_FALSE(keys.intersects(c.field)) << c.what;
        EXPECT_EQ(!keys.intersects(c.dialog), c.beside) << c.what;
        if (!c.buttons_clear) continue;
        for (const QRect& b : c.buttons)
            EXPECT_FALSE(keys.intersects(b)) << c.what << ": button at " << b.x() << "," << b.y();
    }
}

// A form that opens with its first field in the focus keeps its lists and rows uncovered: the
// keys wait for a touch on a field.
TEST(TouchKeysTest, TheKeysComeForATouchNotForTheFocusAFormOpensWith) {
    touch_keys_application();
    Form f({kCount, nullptr}, QRect(250, 200, 300, 90));
    f.fields[0]->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(f.keys() == nullptr || !f.keys()->isVisible());
    touch(f.fields[1]);
    ASSERT_NE(f.keys(), nullptr);
    EXPECT_TRUE(f.keys()->isVisible());
    EXPECT_EQ(f.keys()->target(), f.fields[1]);
}

TEST(TouchKeysTest, AFieldWithAPadOfItsOwnGetsNoKeys) {
    touch_keys_application();
    Form f({kCount, kCount}, QRect(250, 200, 300, 90), [](Form& form) { keeps_own_pad(form.fields[0]); });
    touch(f.fields[0]);
    EXPECT_EQ(f.keys(), nullptr);
    touch(f.fields[1]);
    ASSERT_NE(f.keys(), nullptr);
    EXPECT_EQ(f.keys()->target(), f.fields[1]);

    Form own({nullptr}, QRect(250, 200, 300, 60), [](Form& form) { keeps_own_pad(form.dialog.get()); });
    touch(own.fields[0]);
    EXPECT_EQ(own.keys(), nullptr);
}

}  // namespace
}  // namespace pos::shell
