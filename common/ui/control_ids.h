// Controls keep the ids of their forms, so that code finds a form's control by its id as the
// dialogs always did.
#pragma once

#include <QVariant>
#include <QWidget>

namespace pos::shell {

inline constexpr char kControlIdProperty[] = "controlId";

inline void set_control_id(QWidget* w, int id) {
    w->setProperty(kControlIdProperty, id);
}

inline int control_id(const QWidget* w) {
    const QVariant v = w->property(kControlIdProperty);
    return v.isValid() ? v.toInt() : 0;
}

// The child of `parent` (at any depth) with the id, of type T; null when there is none. (Our
// widget classes carry no meta-object of their own, so the type is told by dynamic_cast.)
template <class T>
T* find_control(QWidget* parent, int id) {
    if (!parent) return nullptr;
    for (QWidget* child : parent->findChildren<QWidget*>()) {
        if (control_id(child) != id) continue;
        if (T* typed = dynamic_cast<T*>(child)) return typed;
    }
    return nullptr;
}

}  // namespace pos::shell
