// The credit settings' dialog of TKV_TS's Utility menu: the card service, the modem ports and
// dial numbers for authorizations and deposits, American Express split dialing, the accepted card
// types, transaction logging and the credit program's file-server hosts, over the editor's model
// (creditconfig::CreditConfiguration). The window only shows what the model holds and passes each
// change of a control to it; outside test mode the dialog is a viewer. From it open the processor
// dialogs, the modem port setup, the add-host and the test-parameters password dialogs.
#pragma once

#include <QGroupBox>
#include <QListWidget>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"
#include "termserver/creditconfig/credit_configuration.h"
#include "termserver/window/credit_form.h"
#include "termserver/window/ts_message_box.h"

namespace pos::tswindow {

// The editor's boxes and its two small dialogs, over the program's boxes.
class QtCreditConfigUi : public creditconfig::CreditConfigUi {
  public:
    QtCreditConfigUi(MessageBoxes& boxes, DialogRunner run) : boxes_(boxes), run_(std::move(run)) {}
    void set_owner(QWidget* owner) { owner_ = owner; }

    void message(std::string_view text) override;
    bool ask_yes_no(std::string_view text) override;
    std::optional<std::string> ask_host_name() override;
    std::optional<std::string> ask_test_password() override;

  private:
    MessageBoxes& boxes_;
    DialogRunner run_;
    QWidget* owner_ = nullptr;
};

class CDlgCreditConfiguration : public CreditForm {
  public:
    static constexpr int kResource = 148;
    // Control ids.
    static constexpr int kService = 1058;
    static constexpr int kConfigureService = 1063;
    static constexpr int kLogTransactions = 1125;
    static constexpr int kHosts = 1101;
    static constexpr int kAddServer = 1102;
    static constexpr int kRemoveServer = 1103;
    static constexpr int kConfigureAmex = 1127;
    static constexpr int kSetTestParams = 3;

    CDlgCreditConfiguration(QWidget* parent, MessageBoxes& boxes, platform::Registry& registry,
                            bool test_mode, DialogRunner run = run_modally);

    // Opens the settings and runs the dialog.
    int DoModal();
    creditconfig::CreditConfiguration& model() { return model_; }

    // OK: the model's checks and save; the dialog stays open on a refusal, with the focus on the
    // control refused.
    void accept() override;

  private:
    struct PortGroup;
    void build();
    QGroupBox* port_group(std::string_view title, const PortGroup& g);
    void connect_controls();
    // Shows the model's values, selections, hosts and the controls' states.
    void show_all();
    void configure_service();
    void configure_amex();
    void setup_port(creditconfig::Port port);

    QtCreditConfigUi ui_;
    DialogRunner run_;
    creditconfig::CreditConfiguration model_;
};

}  // namespace pos::tswindow
