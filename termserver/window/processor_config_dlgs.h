// The card processors' dialogs: one form for the whole family, built from the processor's table
// of values (edits, check boxes and lists with their ids and labels), over the processor's
// settings (creditconfig::ProcessorConfiguration). Outside test mode the edits and check boxes
// are disabled and the lists refuse a change.
#pragma once

#include <QGridLayout>
#include <cstddef>

#include "termserver/creditconfig/processor_settings.h"
#include "termserver/window/credit_form.h"
#include "termserver/window/ts_message_box.h"

namespace pos::tswindow {

class CDlgProcessorConfiguration : public CreditForm {
  public:
    CDlgProcessorConfiguration(QWidget* parent, creditconfig::ProcessorConfiguration& model,
                               DialogRunner run = run_modally);

    // Loads the processor's subkey, shows it under its title and runs the dialog.
    int DoModal();
    // OK: the values as shown go to the model, whose checks refuse (the focus then on the field
    // refused) or save what changed.
    void accept() override;

  private:
    void build();
    void add_field(QGridLayout* grid, std::size_t i);
    void show_all();

    creditconfig::ProcessorConfiguration& model_;
    DialogRunner run_;
};

}  // namespace pos::tswindow
