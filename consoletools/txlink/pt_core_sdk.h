// The payment library's entry points as the payment transmission tool calls them: a C interface
// of our own for the processor's library, which lies outside the suite and is loaded at run time
// from the file the site names in "Libraries" ("ptCoreSDK.dll"). Handles are opaque; the tool
// looks only at the results named here.
#pragma once

extern "C" {

typedef void* PT_processor;  // 0: the processor could not be created
typedef void* PT_transaction;

enum PT_method { PT_METHOD_HCS = 0, PT_METHOD_TCS = 1, PT_METHOD_DEFAULT = 99 };

PT_processor PT_create_processor(int options);
PT_transaction PT_create_transaction(void);
void PT_merchant_ID(PT_transaction transaction, const char* merchant_id);
void PT_terminal_ID(PT_transaction transaction, const char* terminal_id);
void PT_set_method(PT_transaction transaction, int method);
// 0 when the request was sent and answered; any other value is a failure.
int PT_send_transaction(PT_processor processor, PT_transaction transaction, const char* request, int length);
int PT_error_code(PT_transaction transaction);
const char* PT_error_message(PT_transaction transaction);
int PT_response_size(PT_transaction transaction);
void PT_response_data(PT_transaction transaction, char* buffer, int size);
void PT_free_transaction(PT_transaction transaction);
void PT_destroy_processor(PT_processor processor);

}  // extern "C"

namespace pos::txlink {

// The library's file name as the site names it in "Libraries".
inline constexpr char kPaymentLibraryName[] = "ptCoreSDK.dll";

}  // namespace pos::txlink
