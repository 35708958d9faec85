/*
 * Changes the next batch number: reads the stored text, offers a number from it, stores the
 * confirmed one and notes it in the log. The log line is appended only after the registry write
 * has succeeded, so it does not name a number that was not stored. A failure to log is shown in a
 * box, and the stored number stays as it is.
 */
#include "termserver/backoffice/batch_number.h"

#include <cerrno>
#include <cstdio>

#include "platform/clock.h"
#include "platform/locked_append.h"
#include "platform/paths.h"
#include "termserver/backoffice/report_options.h"
#include "termserver/server/credit_settings.h"

namespace pos::backoffice {

namespace {

// The format must hold exactly one %s, which takes the key's name; a text over 255 characters is
// cut.
std::string with_key(const char* format) {
    char text[256];
    std::snprintf(text, sizeof text, format, ts::kCreditKey);
    return text;
}

}  // namespace

std::optional<int> check_batch_number(std::string_view field, std::string* message) {
    std::optional<long> v = check_integer_field(field, kMinBatchNumber, kMaxBatchNumber, message);
    if (!v) return std::nullopt;
    return static_cast<int>(*v);
}

int offered_batch_number(std::string_view stored) {
    // The leading digits, as far as they fit the field's int.
    long v = 0;
    for (char c : stored) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        if (v > 999999999) break;
    }
    // A stored "0045x" offers 45; a text that does not start with a digit leaves v at 0 and offers
    // 1.
    return v == 0 ? 1 : static_cast<int>(v);
}

std::string batch_number_log_line(int number, std::time_t when) {
    std::tm tm{};
    localtime_r(&when, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%m-%d-%y %H:%M:%S", &tm);
    char line[128];
    std::snprintf(line, sizeof line, "%s SET BATCH NBR  %.4d%30.30s\r\n", stamp, number, "");
    return line;
}

int append_to_deposit_log(std::string_view line, bool* writing, std::string_view windows_path) {
    *writing = false;
    const std::filesystem::path path = platform::resolve_path(windows_path);
    // A path that cannot be resolved counts as a failure to open, since writing is still false
    // here.
    if (path.empty()) return ENOENT;
    // The deposit program appends its result lines under the same lock and gives way as long.
    const int error = platform::append_locked_error(path, line, platform::kSharedLogLockWaitMs, writing);
    // The lock was still held by another writer when the wait ran out; the operator then sees
    // error 32.
    return error == EWOULDBLOCK ? kSharingViolation : error;
}

void set_new_batch_number(BatchNumberUi& ui, platform::Registry& registry) {
    bool existed = false;
    if (!registry.create_key(ts::kCreditKey, &existed)) {
        ui.message_box(with_key("Aborting Operation, Could Not Access Registry Key %s for Update"));
        return;
    }
    // Offered when the key has only just been created; an existing key's value replaces it below.
    std::string stored = "1";
    if (existed) {
        std::optional<std::string> value = registry.read_string(ts::kCreditKey, kNextBatchValue);
        stored = value ? ts::trim_value(*value) : std::string();
        // A missing or empty value is written back empty, so that the tools find it there.
        if (stored.empty() && !registry.write_string(ts::kCreditKey, kNextBatchValue, stored)) return;
    }
    std::optional<int> number = ui.ask_batch_number(offered_batch_number(stored));
    if (!number) return;

    // The key may have been removed while the dialog was open, so it is opened or created again
    // before the write.
    if (!registry.create_key(ts::kCreditKey)) {
        ui.message_box(with_key("Operation Aborted, Could Not Access Registry Key %s for Update"));
        return;
    }
    // Guards the stored range against whatever the dialog returns: 0 or 1000 is stored as 1.
    if (*number < kMinBatchNumber || *number > kMaxBatchNumber) number = 1;
    if (!registry.write_string(ts::kCreditKey, kNextBatchValue, std::to_string(*number))) return;

    bool writing = false;
    const int error =
        append_to_deposit_log(batch_number_log_line(*number, platform::clock().now()), &writing);
    if (error != 0) {
        char text[96];
        std::snprintf(text, sizeof text,
                      writing ? "Error: %d writing C:\\Pos\\Cmn.Log" : "Error: %d opening C:\\Pos\\Cmn.Log",
                      error);
        ui.message_box(text);
    }
}

}  // namespace pos::backoffice
