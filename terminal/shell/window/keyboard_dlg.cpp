/*
 * Builds one button for each entry of the keyboard_keys() table; a click passes the entry's id to
 * Press(), which finds the key in the same table and types it through put_key_.
 */
#include "terminal/shell/window/keyboard_dlg.h"

#include <QPushButton>

#include "common/ui/control_ids.h"
#include "terminal/shell/window/model/panel_forms.h"

namespace pos::shell {

CKeyboardDlg::CKeyboardDlg(QWidget* parent, PutKeyFunction put_key)
    : EnginePanel(parent, kBackground), put_key_(std::move(put_key)) {
    for (const PadKey& k : keyboard_keys()) {
        auto* b =
            new QPushButton(QString::fromLatin1(k.caption.data(), static_cast<int>(k.caption.size())), this);
        set_control_id(b, k.id);
        // A touched button must not take the focus from the panel, or a typed space would click
        // that button again.
        b->setFocusPolicy(Qt::NoFocus);
        const int id = k.id;
        connect(b, &QAbstractButton::clicked, this, [this, id] { Press(id); });
        keys_[id] = b;
    }
    const PixelRect size = panel_place(kKeyboardForm);
    resize(size.width(), size.height());
    // Needs the size set just above and the buttons already in keys_, since key places are scaled
    // to the panel's present size.
    LayOutKeys();
}

void CKeyboardDlg::CreatePanel(const KeyScreenArea& area) {
    Place(keyboard_form::panel_rect(area));
    EnginePanel::ShowPanel();
}

void CKeyboardDlg::LayOutKeys() {
    for (const PadKey& k : keyboard_keys()) {
        const PixelRect r = keyboard_form::key_rect(k.place, {width(), height()});
        if (QAbstractButton* b = key(k.id)) b->setGeometry(r.left, r.top, r.width(), r.height());
    }
}

QAbstractButton* CKeyboardDlg::key(int id) const {
    auto it = keys_.find(id);
    return it == keys_.end() ? nullptr : it->second;
}

}  // namespace pos::shell
