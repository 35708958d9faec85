// The payment library's entry points, taken from the file the site names for "ptCoreSDK.dll".
// Txlink loads it before it looks at anything else, so that without the library the tool does not
// run at all, as a program whose imported library is missing.
#pragma once

#include <string>

#include "consoletools/txlink/pt_core_sdk.h"
#include "platform/dynlib.h"

namespace pos::txlink {

struct PaymentLibrary {
    decltype(&PT_create_processor) create_processor = nullptr;
    decltype(&PT_create_transaction) create_transaction = nullptr;
    decltype(&PT_merchant_ID) merchant_id = nullptr;
    decltype(&PT_terminal_ID) terminal_id = nullptr;
    decltype(&PT_set_method) set_method = nullptr;
    decltype(&PT_send_transaction) send_transaction = nullptr;
    decltype(&PT_error_code) error_code = nullptr;
    decltype(&PT_error_message) error_message = nullptr;
    decltype(&PT_response_size) response_size = nullptr;
    decltype(&PT_response_data) response_data = nullptr;
    decltype(&PT_free_transaction) free_transaction = nullptr;
    decltype(&PT_destroy_processor) destroy_processor = nullptr;
};

// Opens the library the site names in "Libraries" and takes every entry point. False with
// `error` (one line's text: which file, what failed) when the site names none, the file does not
// load, or an entry point is missing; `lib` then holds nothing.
bool load_payment_library(platform::DynamicLibrary& lib, PaymentLibrary* entries, std::string* error);

}  // namespace pos::txlink
