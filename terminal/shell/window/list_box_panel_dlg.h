// CListBoxPanelDlg: the list box panel (form 196) that the key view makes hidden when it starts
// and never shows or fills.
#pragma once

#include <QWidget>

class QListWidget;

namespace pos::shell {

class CListBoxPanelDlg : public QWidget {
  public:
    static constexpr int kFormId = 196;
    static constexpr int kListId = 1034;

    // Owned by the key view.
    explicit CListBoxPanelDlg(QWidget* view);
    // Makes the panel's window over the view, hidden.
    bool CreatePanel();
    QListWidget* list() const { return list_; }

  private:
    QListWidget* list_ = nullptr;
};

}  // namespace pos::shell
