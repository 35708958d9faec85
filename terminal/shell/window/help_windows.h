// The help windows of the engine's requests 40 to 49: a help file asked for by name opens its
// page (help_page.h) in a viewer of its own beside the program's windows; a close-all request
// closes every one of them. A help file without its page is said in a message box, "Information
// file not available", and opens nothing.
#pragma once

#include <QPointer>
#include <string_view>
#include <vector>

#include "terminal/shell/window/help_file_dlg.h"

namespace pos::shell {

class HelpWindows {
  public:
    HelpWindows() = default;
    ~HelpWindows();
    HelpWindows(const HelpWindows&) = delete;
    HelpWindows& operator=(const HelpWindows&) = delete;

    // Opens the page of the help file over `owner` (none: on its own); true when it opened.
    bool Show(std::string_view help_file, QWidget* owner);
    void CloseAll();
    // The viewers still open.
    std::vector<CHelpFileDlg*> open() const;

  private:
    std::vector<QPointer<CHelpFileDlg>> windows_;
};

}  // namespace pos::shell
