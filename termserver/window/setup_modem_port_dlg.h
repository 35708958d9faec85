// The modem port setup dialog: the settings of one of the four modems (data length, parity, stop
// bits, port speed and the modem type with its two initialization strings from the modem
// definitions file), over the modem's settings (creditconfig::ModemPortSetup). Outside test mode
// the lists refuse a change.
#pragma once

#include "termserver/creditconfig/modem_settings.h"
#include "termserver/window/credit_form.h"
#include "termserver/window/ts_message_box.h"

namespace pos::tswindow {

class CDlgSetupModemPort : public CreditForm {
  public:
    static constexpr int kResource = 157;
    static constexpr int kPort = 1120;
    static constexpr int kInit1 = 1122;
    static constexpr int kInit2 = 1121;

    CDlgSetupModemPort(QWidget* parent, creditconfig::ModemPortSetup& model, DialogRunner run = run_modally);

    // Loads the modem's subkey and the definitions, shows them and runs the dialog.
    int DoModal();
    // OK: the lists' texts as shown go to the model, which saves what changed.
    void accept() override;

  private:
    void show_all();

    creditconfig::ModemPortSetup& model_;
    DialogRunner run_;
};

}  // namespace pos::tswindow
