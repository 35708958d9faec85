/*
 * Describes a CBtnEnh for a touch map; whether on_click is set at that moment decides the kind.
 * Other widgets leave `t` unchanged.
 */
#include "common/ui/btn_enh_touch.h"

#include "common/ui/btn_enh.h"
#include "common/ui/qt_text.h"

namespace pos::shell {

bool describe_btn_enh(QWidget* w, touchmap::TouchTarget* t) {
    auto* field = dynamic_cast<CBtnEnh*>(w);
    if (!field) return false;
    t->kind = field->on_click ? "button" : "field";
    t->caption = screen_text(field->GetCaption()).toStdString();
    return true;
}

}  // namespace pos::shell
