// What a finger can touch on a program's screen right now: the buttons, fields and lists of the
// windows that take input, the menu bar's items and, while a menu is popped up, its items, with
// their captions and screen rectangles. A test reads them from the touch map
// (touch_map_writer.h) and touches by caption rather than by guessed pixels. A program adds its
// own widget kinds through WidgetKinds.
#pragma once

#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace pos::touchmap {

// A line edit with this property set true holds a card's number: the map shows only its last
// four digits, the other digits as '*'.
inline constexpr char kCardDataProperty[] = "pos_card_data";

struct TouchTarget {
    std::string window;  // the title of the top-level window it is on (UTF-8)
    // "button" (a button, check box or radio button), "edit" (a line edit, the text as it shows
    // it, so a masked field stays masked), "field" (a message box's text), "list" (a combo box,
    // its current text as the caption), "menu" (an item of the menu bar or of an open popup
    // menu), or a kind of the program's own.
    std::string kind;
    int id = 0;  // its control id; 0 when it has none
    QRect rect;  // on the screen, in the screen's pixels
    bool enabled = true;
    // As shown, UTF-8, without the '&' that marks a mnemonic.
    std::string caption;
    bool operator==(const TouchTarget&) const = default;
};

// A program's own widget kinds, tried before the standard ones. Each part may be empty.
struct WidgetKinds {
    // Gives the kind and caption of a widget of the program's own kinds; false for any other.
    std::function<bool(QWidget* w, TouchTarget* t)> describe;
    // The widget's control id, 0 for none; a widget the program gives none has its object name
    // as its id when that is a number (a dialog's "1050").
    std::function<int(const QWidget* w)> control_id;
    // Called after the widget's target `t` is listed: adds targets for parts of it (a list's
    // rows) to `out`.
    std::function<void(QWidget* w, const TouchTarget& t, std::vector<TouchTarget>* out)> after;
    // The texts a shown widget cannot show whole in its room by its own font (a caption wider
    // than its key, a field that scrolls its text), none when all show. Each follows the
    // window's targets as a target of kind "cut" over the widget, with the whole text as its
    // caption, so that a reader finds a clipped text on any screen it walks to. Without this
    // part no "cut" target is written.
    std::function<std::vector<std::string>(QWidget* w)> cut_texts;
};

// The texts that Qt's standard widgets cannot show whole by their own font: a label's text wider
// (or, wrapped, taller) than its room, a button's caption wider than its face, a line edit's or
// a combo box's text wider than its field, the text of a list's, tree's or table's shown cell
// wider (or, wrapped, taller) than its cell less a tree's indentation, the margins and the icon
// beside it. Empty for other widgets and for texts that fit.
std::vector<std::string> standard_cut_texts(QWidget* w);

// The text as Qt shows it on a button or menu item: "&Cancel" as "Cancel", "&&" as one '&'.
QString without_mnemonic(const QString& text);

// The kind and caption of Qt's standard widgets that take touches or show what a box asks; false
// for a widget that is no touch target.
bool describe_standard_widget(QWidget* w, TouchTarget* t);

// While a popup menu is open (a submenu over its parent menu), the items of every open popup
// menu, since a touch elsewhere only closes it; else the targets of the modal window when one is
// up (the others take no input then), else of every shown top-level window, with the items of
// their menu bars. A target whose centre is covered by another window or widget is left out,
// since a touch there would not reach it. In reading order: window, top to bottom, left to right.
std::vector<TouchTarget> visible_touch_targets(const WidgetKinds& kinds = {});

// The map file's text: a first line "# touch targets GENERATION", then one line a target:
//   window TAB kind TAB id TAB x TAB y TAB width TAB height TAB enabled (1 or 0) TAB caption
// each ending in LF. Tabs and line breaks in a window title or caption become blanks.
std::string format_touch_map(std::uint64_t generation, const std::vector<TouchTarget>& targets);

}  // namespace pos::touchmap
