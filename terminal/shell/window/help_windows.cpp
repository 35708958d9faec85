/*
 * Opens help viewers that run beside the program and tracks them in windows_ through guarded
 * pointers. A viewer deletes itself when closed, which turns its entry null, so entries are tested
 * before use; null ones stay in the list until CloseAll.
 */
#include "terminal/shell/window/help_windows.h"

#include "terminal/shell/window/message_box.h"

namespace pos::shell {

HelpWindows::~HelpWindows() {
    CloseAll();
}

bool HelpWindows::Show(std::string_view help_file, QWidget* owner) {
    const std::string page = help_file_page(help_file);
    // Checked before a viewer is made, so a missing page leaves no empty window behind.
    if (!read_help_page(page).found) {
        show_message_box(owner, kInformationNotAvailable, MessageBoxStyle::kOk);
        return false;
    }
    auto* viewer = new CHelpFileDlg(owner);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowTitle(QString::fromLatin1(help_file.data(), static_cast<int>(help_file.size())));
    viewer->set_file_name(page);
    viewer->OnInitDialog();
    viewer->show();
    windows_.emplace_back(viewer);
    return true;
}

void HelpWindows::CloseAll() {
    for (auto& w : windows_) {
        if (w) {
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            delete w.data();
        }
    }
    windows_.clear();
}

std::vector<CHelpFileDlg*> HelpWindows::open() const {
    std::vector<CHelpFileDlg*> v;
    for (const auto& w : windows_) {
        // A closed viewer is deleted only later, by the event loop; until then its pointer is
        // still set, and isVisible() is what leaves it out.
        if (w && w->isVisible()) v.push_back(w.data());
    }
    return v;
}

}  // namespace pos::shell
