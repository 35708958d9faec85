// What the credit settings' editor asks of its window: OK boxes and Yes/No questions. Tests answer
// them instead of an operator.
#pragma once

#include <string_view>

namespace pos::creditconfig {

class ConfigBoxes {
  public:
    virtual ~ConfigBoxes() = default;
    // An OK box.
    virtual void message(std::string_view text) = 0;
    // A Yes/No question whose default button is No: true for Yes.
    virtual bool ask_yes_no(std::string_view text) = 0;
};

}  // namespace pos::creditconfig
