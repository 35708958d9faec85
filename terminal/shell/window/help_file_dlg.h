// CHelpFileDlg: the help page viewer (form 394), one page read-only in a text browser. It shows
// the terminal's help pages (C:\POSHelp) for the manager's menu and the other dialogs, and the
// help files the engine asks for by name (HelpWindows). A page that is not there is said in a
// message box, "Information file not available", and the viewer stays empty until Cancel.
#pragma once

#include <string>
#include <string_view>

#include "terminal/shell/window/modal_run.h"
#include "terminal/shell/window/model/help_page.h"

class QTextBrowser;

namespace pos::shell {

class CHelpFileDlg : public FormDialog {
  public:
    static constexpr int kFormId = 394;
    static constexpr int kRichEditId = 1374;
    static constexpr char kCaption[] = "Help";

    explicit CHelpFileDlg(QWidget* parent = nullptr);

    // The page's Windows path.
    void set_file_name(std::string name) { file_name_ = std::move(name); }
    const std::string& file_name() const { return file_name_; }
    // Empties the viewer and shows the page; false (and the message box) when it is not there.
    bool OnInitDialog();

    QTextBrowser* viewer() const { return viewer_; }
    // The text the viewer shows, in the system's code page.
    std::string shown_text() const;

  private:
    std::string file_name_;
    QTextBrowser* viewer_;
};

// Opens the page in a modal viewer without a parent, as the menu's page buttons do.
void ShowHelpFile(std::string_view windows_path);

}  // namespace pos::shell
