// The About dialog of Help > About: the program's icon, version and list of modifications, and
// an OK button.
#pragma once

#include <QDialog>

namespace pos::tswindow {

class CAboutDlg : public QDialog {
  public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace pos::tswindow
