/*
 * Runs one payment exchange from the command line and turns its outcome into an exit code.
 * txlink_main fills the table of library entry points and hands it to run_txlink, which reads the
 * request, creates a processor and a transaction, sends, and releases both. take_response runs
 * only after a successful send. The course of the exchange is reported on `out`; bad arguments,
 * file trouble and a library that does not load go to `err`.
 */
#include "consoletools/txlink/txlink.h"

#include <cstring>
#include <vector>

#include "consoletools/txlink/request_file.h"
#include "consoletools/txlink/response_file.h"

namespace pos::txlink {
namespace {

// The method the fifth argument asks for, compared exactly; its line goes to `out`.
int choose_method(int argc, char** argv, std::FILE* out) {
    if (argc < 6) return PT_METHOD_DEFAULT;
    if (std::strcmp(argv[5], "TCS") == 0) {
        std::fputs("Using method PT_METHOD_TCS\n", out);
        return PT_METHOD_TCS;
    }
    if (std::strcmp(argv[5], "HCS") == 0) {
        std::fputs("Using method PT_METHOD_HCS\n", out);
        return PT_METHOD_HCS;
    }
    // Any other fifth argument lands here, "tcs" included, since strcmp minds case. With no fifth
    // argument the default is taken without a line.
    std::fputs("Using method PT_METHOD_DEFAULT\n", out);
    return PT_METHOD_DEFAULT;
}

// After a send the library answered: the response's bytes to the output file and the console.
int take_response(const PaymentLibrary& pt, PT_transaction transaction, const char* output_path,
                  std::FILE* out, std::FILE* err) {
    int size = pt.response_size(transaction);
    std::fprintf(out, "Received [%d] bytes in the response.\n", size);
    // A negative size from the library is no response at all, not a buffer of wrapped length.
    std::size_t n = size > 0 ? static_cast<std::size_t>(size) : 0;
    // The extra byte gives data() a real buffer even when n is 0 and leaves a NUL behind the
    // response; the library is told n, not n + 1.
    std::vector<char> response(n + 1, '\0');
    pt.response_data(transaction, response.data(), static_cast<int>(n));
    // The file comes first: when it cannot be created or written, the function returns before the
    // echo.
    switch (write_response_file(output_path, response.data(), n)) {
        case ResponseWrite::kCannotCreate:
            std::fprintf(err, "Cannot create response file [%s]\n", output_path);
            return kExitFailed;
        case ResponseWrite::kCannotWrite:
            std::fprintf(err, "Cannot write response file [%s]\n", output_path);
            return kExitFailed;
        case ResponseWrite::kWritten:
            break;
    }
    echo_response(out, response.data(), n);
    return kExitDone;
}

}  // namespace

int run_txlink(int argc, char** argv, const PaymentLibrary& pt, std::FILE* out, std::FILE* err) {
    // argc counts the program name, so 5 means the four required arguments and 6 adds the method.
    if (argc != 5 && argc != 6) {
        std::fprintf(err, "Usage: %s <input-file> <output-file> <merchant-ID> <terminal-ID> (HCS|TCS)\n",
                     argc > 0 ? argv[0] : "Txlink");
        return kExitFailed;
    }
    std::vector<char> request;
    // With the request read before the processor is created, this failure can return with nothing
    // to release.
    if (!read_request_file(argv[1], &request, err)) return kExitFailed;
    int method = choose_method(argc, argv, out);

    PT_processor processor = pt.create_processor(0);
    if (!processor) {
        std::fputs("Failed to create a processor!\n", out);
        return kExitFailed;
    }
    std::fputs("Successfully created the processor!\n", out);

    PT_transaction transaction = pt.create_transaction();
    pt.merchant_id(transaction, argv[3]);
    pt.terminal_id(transaction, argv[4]);
    pt.set_method(transaction, method);

    // The request ends at its first NUL (the one put behind the file when it holds none).
    int length = static_cast<int>(std::strlen(request.data()));
    // A failed send leaves this at kExitDone: the failure shows only in the line on `out`, and the
    // output file is not touched.
    int code = kExitDone;
    if (pt.send_transaction(processor, transaction, request.data(), length) != 0) {
        int error = pt.error_code(transaction);
        const char* text = pt.error_message(transaction);
        std::fprintf(out, "Send request failed: error-code=[%d]: [%s]\n", error, text ? text : "");
    } else {
        code = take_response(pt, transaction, argv[2], out, err);
    }
    // Both branches above still ask the transaction for its error or its response, so it is freed
    // only here.
    pt.free_transaction(transaction);
    pt.destroy_processor(processor);
    return code;
}

int txlink_main(int argc, char** argv, std::FILE* out, std::FILE* err) {
    platform::DynamicLibrary lib;
    PaymentLibrary pt;
    std::string why;
    if (!load_payment_library(lib, &pt, &why)) {
        std::fprintf(err, "%s: cannot load the payment library %s\n", argc > 0 ? argv[0] : "Txlink",
                     why.c_str());
        return kExitLibraryMissing;
    }
    int code = run_txlink(argc, argv, pt, out, err);
    std::fflush(out);
    std::fflush(err);
    return code;
}

}  // namespace pos::txlink
