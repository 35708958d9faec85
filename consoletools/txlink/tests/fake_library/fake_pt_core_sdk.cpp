// A payment library for the tests of Txlink. Every call is written as one line to the file that
// FAKE_PT_CALLS names, with "P" / "T" for the processor and transaction it made (anything else is
// "?"), texts in brackets and request bytes in hex. PT_create_processor reads what to do from the
// file FAKE_PT_SCRIPT names, one instruction a line:
//   no_processor               the processor cannot be created
//   send_error CODE TEXT       the send fails with that code and text
//   response HEX               the send succeeds with these bytes (none: a 0-byte response)
// Built also without PT_response_data (FAKE_WITHOUT_RESPONSE_DATA): a library Txlink cannot use.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "consoletools/txlink/pt_core_sdk.h"

namespace {

struct Script {
    bool no_processor = false;
    bool send_fails = false;
    int error_code = 0;
    std::string error_text;
    std::string response;
};

struct Transaction {};

Script g_script;
int g_processor_tag;
Transaction* g_transaction = nullptr;

void note(const std::string& line) {
    const char* path = std::getenv("FAKE_PT_CALLS");
    if (!path) return;
    if (std::FILE* f = std::fopen(path, "ab")) {
        std::fputs((line + "\n").c_str(), f);
        std::fclose(f);
    }
}

std::string hex(const char* bytes, int n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

std::string unhex(const std::string& h) {
    std::string s;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        s += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
    return s;
}

Script read_script() {
    Script s;
    const char* path = std::getenv("FAKE_PT_SCRIPT");
    if (!path) return s;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string what;
        words >> what;
        if (what == "no_processor") {
            s.no_processor = true;
        } else if (what == "send_error") {
            s.send_fails = true;
            words >> s.error_code;
            std::getline(words >> std::ws, s.error_text);
        } else if (what == "response") {
            std::string h;
            words >> h;
            s.response = unhex(h);
        }
    }
    return s;
}

const char* p(PT_processor processor) {
    return processor == &g_processor_tag ? "P" : "?";
}
const char* t(PT_transaction transaction) {
    return g_transaction && transaction == g_transaction ? "T" : "?";
}

}  // namespace

#define FAKE_EXPORT __attribute__((visibility("default")))

extern "C" {

FAKE_EXPORT PT_processor PT_create_processor(int options) {
    g_script = read_script();
    note("PT_create_processor " + std::to_string(options));
    return g_script.no_processor ? nullptr : &g_processor_tag;
}

FAKE_EXPORT PT_transaction PT_create_transaction(void) {
    note("PT_create_transaction");
    delete g_transaction;
    g_transaction = new Transaction;
    return g_transaction;
}

FAKE_EXPORT void PT_merchant_ID(PT_transaction transaction, const char* merchant_id) {
    note(std::string("PT_merchant_ID ") + t(transaction) + " [" + merchant_id + "]");
}

FAKE_EXPORT void PT_terminal_ID(PT_transaction transaction, const char* terminal_id) {
    note(std::string("PT_terminal_ID ") + t(transaction) + " [" + terminal_id + "]");
}

FAKE_EXPORT void PT_set_method(PT_transaction transaction, int method) {
    note(std::string("PT_set_method ") + t(transaction) + " " + std::to_string(method));
}

FAKE_EXPORT int PT_send_transaction(PT_processor processor, PT_transaction transaction, const char* request,
                                    int length) {
    note(std::string("PT_send_transaction ") + p(processor) + " " + t(transaction) + " " +
         std::to_string(length) + " [" + hex(request, length) + "]");
    return g_script.send_fails ? 1 : 0;
}

FAKE_EXPORT int PT_error_code(PT_transaction transaction) {
    note(std::string("PT_error_code ") + t(transaction));
    return g_script.error_code;
}

FAKE_EXPORT const char* PT_error_message(PT_transaction transaction) {
    note(std::string("PT_error_message ") + t(transaction));
    return g_script.error_text.c_str();
}

FAKE_EXPORT int PT_response_size(PT_transaction transaction) {
    note(std::string("PT_response_size ") + t(transaction));
    return static_cast<int>(g_script.response.size());
}

#ifndef FAKE_WITHOUT_RESPONSE_DATA
FAKE_EXPORT void PT_response_data(PT_transaction transaction, char* buffer, int size) {
    note(std::string("PT_response_data ") + t(transaction) + " " + std::to_string(size));
    g_script.response.copy(buffer, static_cast<std::size_t>(size));
}
#endif

FAKE_EXPORT void PT_free_transaction(PT_transaction transaction) {
    note(std::string("PT_free_transaction ") + t(transaction));
    if (transaction == g_transaction) {
        delete g_transaction;
        g_transaction = nullptr;
    }
}

FAKE_EXPORT void PT_destroy_processor(PT_processor processor) {
    note(std::string("PT_destroy_processor ") + p(processor));
}

}  // extern "C"
