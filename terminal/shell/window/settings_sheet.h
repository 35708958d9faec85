// CPSheet with its one page CPPage1 (form 102, "Page 1"): the server's computer name and this
// terminal's address on it, as the document holds them. OK keeps the sheet open with a message
// while a field is refused (connection_settings.h); the page says when a change takes effect.
#pragma once

#include <optional>

#include "terminal/shell/settings/connection_settings.h"
#include "terminal/shell/window/modal_run.h"

class QLabel;
class QLineEdit;
class QTabWidget;

namespace pos::shell {

class CPPage1 : public QWidget {
  public:
    static constexpr int kFormId = 102;
    static constexpr int kServerNameId = 1001;
    static constexpr int kTerminalId = 1002;
    static constexpr char kCaption[] = "Page 1";
    static constexpr char kServerNameLabel[] = "Server Computer Name";
    static constexpr char kTerminalLabel[] = "Terminal Address on Server";

    explicit CPPage1(QWidget* parent = nullptr);

    void set(const ConnectionSettings& settings);
    QLineEdit* server_name() const { return server_; }
    QLineEdit* terminal() const { return terminal_; }
    QLabel* note() const { return note_; }

  private:
    QLineEdit* server_;
    QLineEdit* terminal_;
    QLabel* note_;
};

class CPSheet : public FormDialog {
  public:
    static constexpr char kCaption[] = "Settings";

    CPSheet(QWidget* parent, const ConnectionSettings& settings);

    CPPage1& page() { return *page_; }
    // The settings after OK.
    const std::optional<ConnectionSettings>& settings() const { return settings_; }

    // Takes the fields when they can be used; else says why and stays open.
    void accept() override;

  private:
    CPPage1* page_;
    std::optional<ConnectionSettings> settings_;
};

}  // namespace pos::shell
