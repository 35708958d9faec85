/*
 * Fills a table of function pointers from the payment library at run time. The site's setting
 * gives the file, the file is opened, and then the entry points are looked up by name. The first
 * failure ends the load, and its text is passed up with the library's name in front.
 */
#include "consoletools/txlink/payment_library.h"

#include <filesystem>

#include "platform/library_file.h"

namespace pos::txlink {
namespace {

// Fn is deduced from the table field, so each pointer has the type of its declaration in
// pt_core_sdk.h.
template <class Fn>
bool take(platform::DynamicLibrary& lib, const char* name, Fn* entry, std::string* error) {
    *entry = lib.function<Fn>(name);
    if (*entry) return true;
    *error = lib.error();
    return false;
}

bool take_all(platform::DynamicLibrary& lib, PaymentLibrary* e, std::string* error) {
    // The chain stops at the first missing name, so error describes that one; fields filled before
    // it stay set until the caller clears them.
    return take(lib, "PT_create_processor", &e->create_processor, error) &&
           take(lib, "PT_create_transaction", &e->create_transaction, error) &&
           take(lib, "PT_merchant_ID", &e->merchant_id, error) &&
           take(lib, "PT_terminal_ID", &e->terminal_id, error) &&
           take(lib, "PT_set_method", &e->set_method, error) &&
           take(lib, "PT_send_transaction", &e->send_transaction, error) &&
           take(lib, "PT_error_code", &e->error_code, error) &&
           take(lib, "PT_error_message", &e->error_message, error) &&
           take(lib, "PT_response_size", &e->response_size, error) &&
           take(lib, "PT_response_data", &e->response_data, error) &&
           take(lib, "PT_free_transaction", &e->free_transaction, error) &&
           take(lib, "PT_destroy_processor", &e->destroy_processor, error);
}

}  // namespace

bool load_payment_library(platform::DynamicLibrary& lib, PaymentLibrary* entries, std::string* error) {
    std::filesystem::path file = platform::library_file(kPaymentLibraryName);
    if (file.empty()) {
        *error = std::string(kPaymentLibraryName) + ": the site names no file for it in \"" +
                 platform::kLibrariesKey + "\"";
        return false;
    }
    std::string why;
    if (!lib.open(file) || !take_all(lib, entries, &why)) {
        // A failed open skips take_all and leaves why empty, so the text comes from lib.
        if (why.empty()) why = lib.error();
        *error = std::string(kPaymentLibraryName) + " (" + file.string() + "): " + why;
        *entries = PaymentLibrary{};
        lib.close();
        return false;
    }
    return true;
}

}  // namespace pos::txlink
