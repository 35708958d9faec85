// CFunctionControlDlg: the manager's menu (form 382, "Function CONTROL Dialog"). Six buttons
// choose a manager function and end the dialog with Cancel, the chosen function kept for the key
// view; a tree of help topics and seven buttons open help pages. Cancel leaves the chosen
// function at 0.
#pragma once

#include <string_view>

#include "terminal/shell/window/modal_run.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace pos::shell {

class CBtnEnh;

class CFunctionControlDlg : public FormDialog {
  public:
    static constexpr int kFormId = 382;
    static constexpr int kTreeId = 1420;
    static constexpr char kCaption[] = "Function CONTROL Dialog";
    static constexpr char kHelpGroupCaption[] = "Credit Card Help";

    explicit CFunctionControlDlg(QWidget* parent = nullptr);

    int chosen_function() const { return chosen_; }
    QTreeWidget* tree() const { return tree_; }
    CBtnEnh* button(int id) const;
    // The tree's item of that label, none when there is none.
    QTreeWidgetItem* item(std::string_view label) const;
    // What a double click on the item does: opens its page when it has one.
    void OnDblClickTree(QTreeWidgetItem* item);

  private:
    void fill_tree();

    int chosen_ = 0;
    QTreeWidget* tree_;
};

}  // namespace pos::shell
