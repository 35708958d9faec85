#include "terminal/engine/load/parameter_records.h"

#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/server/server_records.h"

namespace pos::engine {

namespace pr = parameter_record;

namespace {

constexpr int kReadMode = 1;
constexpr int kLocationInReceipt = 19;
constexpr int kReceiptLine = 40;
constexpr int kCardFormats = 6;
constexpr int kCardFormatName = 12;
constexpr int kMediaNames = 6;
constexpr std::int16_t kFirstMediaMessage = 176;
constexpr std::int16_t kFirstReceiptMessage = 274;
constexpr int kSiteCodeDigits = 3;
constexpr std::int16_t kLastSiteCode = 999;

std::int16_t word(const std::uint8_t* r, std::size_t offset) { return platform::get_i16(r + offset); }

void words(const std::uint8_t* r, std::size_t offset, std::int16_t* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = word(r, offset + 2 * static_cast<std::size_t>(i));
}

bool blank(const std::uint8_t* r, std::size_t offset, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (r[offset + i] != ' ') return false;
    return true;
}

std::int16_t option(const LoadedParameters& p, std::size_t offset) {
    return p.option_words[(offset - pr::kOptionWords) / 2];
}

void unpack_header(Engine& e, const std::uint8_t* r) {
    LoadedParameters& p = e.state.facility.loaded;
    words(r, pr::kHeaderWords, p.header_words, pr::kHeaderWordCount);
    p.item_count_option = word(r, pr::kHeaderItemCount);
    e.state.terminal.sound_off = word(r, pr::kHeaderSoundOff);
    e.state.facility.totals.totals_line_off = word(r, pr::kHeaderTotalsLineOff);
    e.state.facility.totals.member_savings = word(r, pr::kHeaderMemberSavings);
    e.state.receipt.settings.card_setting = word(r, pr::kHeaderCardAndTipLimit);
}

void unpack_location_words(Engine& e, const std::uint8_t* r) {
    LoadedParameters& p = e.state.facility.loaded;
    p.clock_option = word(r, pr::kClockOption);
    e.state.facility.time_pricing = word(r, pr::kTimePricing);
    p.location_word_212 = word(r, pr::kLocationWord212);
    p.checkout_slip = word(r, pr::kCheckoutSlip);
    e.state.facility.amount_mode = word(r, pr::kAmountMode);
    p.currency_divisor = platform::get_u32(r + pr::kCurrencyDivisor);
}

// The site code that employee cards must carry, as the 3 digits the card reading compares; 0 (or a
// number that has no 3-digit form) configures none.
void take_employee_site_code(OrderSettings& s, std::int16_t code) {
    std::memset(s.employee_card_prefix, 0, sizeof s.employee_card_prefix);
    s.employee_card_prefix_length = 0;
    if (code < 1 || code > kLastSiteCode) return;
    for (int i = kSiteCodeDigits - 1; i >= 0; --i, code = static_cast<std::int16_t>(code / 10))
        s.employee_card_prefix[i] = static_cast<char>('0' + code % 10);
    s.employee_card_prefix_length = kSiteCodeDigits;
}

void unpack_location(Engine& e, const std::uint8_t* r) {
    LoadedParameters& p = e.state.facility.loaded;
    std::memcpy(p.location_text, r + pr::kLocationText, pr::kLocationTextSize);
    unpack_location_words(e, r);
    p.entry_style = word(r, pr::kEntryStyle);
    std::memcpy(p.discount_options, r + pr::kDiscountOptions, sizeof p.discount_options);
    words(r, pr::kTaxRates, e.state.facility.totals.TaxRates, 5);
    words(r, pr::kSalesClassOfKind, e.state.facility.totals.SalesClassOfKind, 8);
    p.employee_site_code = word(r, pr::kEmployeeSiteCode);
    take_employee_site_code(e.state.orders.settings, p.employee_site_code);
    std::memset(p.options_text, ' ', sizeof p.options_text);
    std::memset(p.option_bytes, 0, sizeof p.option_bytes);
    p.check_header_print[0] = 0;
    p.check_header_print[1] = 1;
    p.check_header_print[2] = 36;
    std::memset(e.state.text.blank_field, ' ', sizeof e.state.text.blank_field);
    e.state.startup.location_loaded = 1;
}

void unpack_terminal(Engine& e, const std::uint8_t* r) {
    LoadedParameters& p = e.state.facility.loaded;
    FacilityParameters& f = e.state.facility;
    for (int i = 0; i < pr::kDigitOptionCount; ++i)
        p.digit_options[i] = static_cast<std::int16_t>(r[pr::kDigitOptions + static_cast<std::size_t>(i)] - '0');
    p.printer_type = printer_type_of(static_cast<char>(r[pr::kPrinterType]));
    p.digit_options[pr::kPrinterType - pr::kDigitOptions] = p.printer_type;
    f.scanner_port = p.digit_options[pr::kScannerPort - pr::kDigitOptions];
    f.customer_display_kind = p.digit_options[pr::kCustomerDisplay - pr::kDigitOptions];
    f.key_reader_option = p.digit_options[pr::kKeyReaderOption - pr::kDigitOptions];
    f.tare_option = p.digit_options[pr::kTareOption - pr::kDigitOptions];
    e.state.receipt.settings.voucher_mode = p.digit_options[pr::kVoucherMode - pr::kDigitOptions];
    words(r, pr::kTerminalTimeRows, &f.time_rows[0][0], 9 * 3);
    std::memcpy(p.check_print_options, r + pr::kCheckPrintOptions, sizeof p.check_print_options);
    f.line_digit = word(r, pr::kCheckPrintOptions);
    p.terminal_word_166 = word(r, pr::kTerminalWord166);
    p.own_preset_set = word(r, pr::kOwnPresetSet);
    p.terminal_word_170 = word(r, pr::kTerminalWord170);
    f.check_service_level = word(r, pr::kCheckServiceLevel);
    p.terminal_word_246 = word(r, pr::kTerminalWord246);
    p.server_order_lines = word(r, pr::kServerOrderLines);
    p.terminal_word_252 = word(r, pr::kTerminalWord252);
    p.terminal_word_254 = word(r, pr::kTerminalWord254);
    p.scanned_code_form = 2;
    f.quick_list_options[0] = 1;
}

void take_options_text(LoadedParameters& p, const std::uint8_t* r) {
    std::memcpy(p.options_text, r + pr::kOptionsText, sizeof p.options_text);
    std::memcpy(p.option_bytes, r + pr::kOptionBytes, sizeof p.option_bytes);
}

// The lane prints as two digits (its last two).
void take_lane_number(ReceiptSettings& s, std::int16_t lane) {
    const int n = lane < 0 ? 0 : lane % 100;
    s.lane_number[0] = static_cast<char>('0' + n / 10);
    s.lane_number[1] = static_cast<char>('0' + n % 10);
}

void unpack_terminal_options(Engine& e, const std::uint8_t* r) {
    LoadedParameters& p = e.state.facility.loaded;
    FacilityParameters& f = e.state.facility;
    words(r, pr::kOptionWords, p.option_words, pr::kOptionWordCount);
    f.order_stream_option = option(p, pr::kOptionOrderStream);
    f.feed_prefix = option(p, pr::kOptionFeedPrefix);
    f.key_handling_option = option(p, pr::kOptionKeyHandling);
    f.pole_message_mode = option(p, pr::kOptionPoleMode);
    f.display_scanner_port = option(p, pr::kOptionDisplayPort);
    f.scale_slot = option(p, pr::kOptionScale);
    f.totals.whole_check_tax = option(p, pr::kOptionWholeCheckTax);
    f.totals.check_limit = option(p, pr::kOptionCheckLimit);
    f.totals.retail_mode = option(p, pr::kOptionRetailMode);
    f.totals.age_check = option(p, pr::kOptionAgeCheck);
    f.combine_option = option(p, pr::kOptionCombine);
    // The card terminal: its port slot (1-5; anything else, none), whether long messages carry
    // the kept request, and whether "888" accounts are posted through it.
    CardTerminalState& card_terminal = e.state.cards.terminal;
    const std::int16_t port = option(p, pr::kOptionCardTerminalPort);
    card_terminal.port = port >= 1 && port <= 5 ? port : 0;
    card_terminal.append_option = option(p, pr::kOptionCardTerminalAppend);
    card_terminal.frequent_shopper = option(p, pr::kOptionFrequentShopper);
    e.state.modifiers.keys.card_terminal = card_terminal.port != 0 ? 1 : 0;
    // Like the other switches of the record, 1 turns it on.
    e.state.orders.settings.sign_on_dialog = option(p, pr::kOptionSignOnDialog) == 1 ? 1 : 0;
    e.state.tender.settings.tip_option = option(p, pr::kOptionChargedTips) == 1 ? 1 : 0;
    const std::int16_t lanes = option(p, pr::kOptionDriveUpLanes);
    e.state.tender.drive_up_count = lanes > 0 ? lanes : 0;
    std::memset(p.host_request_result, 0, sizeof p.host_request_result);
    f.quick_list_options[0] = 0;
    take_lane_number(e.state.receipt.settings, option(p, pr::kOptionLaneNumber));
    f.quick_list_options[1] = 0;
    if (!blank(r, pr::kOptionsLocationText, kLocationInReceipt))
        std::memcpy(p.location_text, r + pr::kOptionsLocationText, 24);
    if (!blank(r, pr::kOptionsText, 24)) take_options_text(p, r);
}

void unpack_facility_options(Engine& e, const std::uint8_t* r) {
    LoadedParameters& p = e.state.facility.loaded;
    std::memcpy(p.options_text, r + pr::kOptionsText, sizeof p.options_text);
    p.check_header_print[0] = 0;
    p.check_header_print[1] = word(r, pr::kCheckHeaderWord2);
    p.check_header_print[2] = word(r, pr::kCheckHeaderWord3);
}

void unpack_extension(Engine& e, const std::uint8_t* r) {
    FacilityParameters& f = e.state.facility;
    words(r, pr::kTimeSchedules, &f.time_schedules[0][0][0], 4 * 7 * 3);
    f.time_schedules_present = 1;
}

bool read_found(Engine& e, const char* key) {
    std::int16_t out = 1;
    read_server_record(e, key, kReadMode, out);
    return out == 0;
}

void write_message_record(Engine& e, std::int16_t number, const char* text) {
    e.state.tables.write(Role::kMessages, number, text);
}

void load_location_line(Engine& e) {
    char key[server_record::kKeySize];
    record_key(key, "001601");
    if (!read_found(e, key)) return;
    const std::uint8_t* r = e.state.server.record;
    LoadedParameters& p = e.state.facility.loaded;
    std::memcpy(p.location_text, r + pr::kLocationText, pr::kLocationTextSize);
    char line[kReceiptLine];
    std::memset(line, ' ', sizeof line);
    line[0] = '0';
    line[1] = 14;
    std::memcpy(line + 2, p.location_text, kLocationInReceipt);
    line[2 + kLocationInReceipt] = 15;
    line[3 + kLocationInReceipt] = 13;
    e.state.tables.write(Role::kPrintTemplates, 1, line);
    unpack_location_words(e, r);
}

void load_options(Engine& e) {
    LoadedParameters& p = e.state.facility.loaded;
    std::memset(p.options_text, ' ', sizeof p.options_text);
    std::memset(p.option_bytes, 0, sizeof p.option_bytes);
    char key[server_record::kKeySize];
    record_key(key, "001602");
    if (read_found(e, key)) take_options_text(p, e.state.server.record);
    terminal_keyed(e, "001602", key);
    if (read_found(e, key)) {
        take_options_text(p, e.state.server.record);
        std::memcpy(p.location_text, e.state.server.record + pr::kOptionsLocationText, 24);
    }
}

void load_card_formats(Engine& e) {
    std::uint8_t format[16];
    std::memset(format, ' ', kCardFormatName);
    std::memset(format + kCardFormatName, 0, 4);
    for (int n = 1; n <= kCardFormats; ++n) e.state.tables.write(Role::kCardFormats, n, format);
    char key[server_record::kKeySize];
    record_key(key, "0016019");
    if (!read_found(e, key)) return;
    const std::uint8_t* r = e.state.server.record;
    for (int n = 1; n <= kCardFormats; ++n) {
        std::size_t w = pr::kCardWords + 8 * static_cast<std::size_t>(n - 1);
        if (word(r, w + 4) <= 0 || word(r, w + 6) <= 0) continue;
        std::memcpy(format, r + pr::kCardNames + kCardFormatName * static_cast<std::size_t>(n - 1), kCardFormatName);
        for (int i = 0; i < 4; ++i) format[kCardFormatName + i] = r[w + 2 * static_cast<std::size_t>(i)];
        e.state.tables.write(Role::kCardFormats, n, format);
    }
}

void load_media_names(Engine& e) {
    char key[server_record::kKeySize];
    terminal_keyed(e, "001603", key);
    if (!read_found(e, key)) return;
    const std::uint8_t* r = e.state.server.record;
    for (int n = 0; n < kMediaNames; ++n) {
        char text[kMessageRecordLength];
        std::memset(text, ' ', sizeof text);
        std::memcpy(text, r + pr::kMediaCodes + 6 * static_cast<std::size_t>(n), 5);
        std::memcpy(text + 6, r + pr::kMediaNames + 12 * static_cast<std::size_t>(n), 8);
        write_message_record(e, static_cast<std::int16_t>(kFirstMediaMessage + n), text);
    }
}

void load_receipt_texts(Engine& e) {
    char key[server_record::kKeySize];
    record_key(key, "001604");
    if (!read_found(e, key)) return;
    for (int n = 0; n < 3; ++n)
        write_message_record(e, static_cast<std::int16_t>(kFirstReceiptMessage + n),
                             reinterpret_cast<const char*>(e.state.server.record + pr::kReceiptTexts[n]));
}

void load_print_options(Engine& e) {
    LoadedParameters& p = e.state.facility.loaded;
    std::memset(p.print_options_text, ' ', sizeof p.print_options_text);
    char key[server_record::kKeySize];
    terminal_keyed(e, "001606", key);
    if (!read_found(e, key)) return;
    std::memcpy(p.print_options_text, e.state.server.record + pr::kPrintOptionsText, sizeof p.print_options_text);
    words(e.state.server.record, pr::kPrintOptionWords, p.print_option_words, 4);
}

}  // namespace

std::int16_t printer_type_of(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::int16_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::int16_t>(c - 'A' + 11);
    if (c >= 'a' && c <= 'f') return static_cast<std::int16_t>(c - 'a' + 11);
    return 0;
}

void record_key(char* key22, const char* text) {
    std::memset(key22, ' ', server_record::kKeySize);
    std::memcpy(key22, text, std::strlen(text));
}

void terminal_record_key(Engine& e, char* key22) {
    std::memset(key22, ' ', server_record::kKeySize);
    key22[0] = '1';
    key22[1] = '7';
    std::memcpy(key22 + 2, e.state.terminal.number_text, 3);
}

void terminal_keyed(Engine& e, const char* stem, char* key22) {
    std::memset(key22, ' ', server_record::kKeySize);
    std::memcpy(key22, stem, std::strlen(stem));
    key22[14] = e.state.terminal.number_text[1];
    key22[15] = e.state.terminal.number_text[2];
}

void unpack_parameter_record(Engine& e, std::int16_t kind) {
    const std::uint8_t* r = e.state.server.record;
    switch (kind) {
        case kLocationRecord: unpack_location(e, r); break;
        case kTerminalRecord: unpack_terminal(e, r); break;
        case kTerminalOptionsRecord: unpack_terminal_options(e, r); break;
        case kFacilityOptionsRecord: unpack_facility_options(e, r); break;
        case kTerminalExtensionRecord: unpack_extension(e, r); break;
        default: unpack_header(e, r); break;
    }
}

void load_parameter_texts(Engine& e) {
    std::memset(e.state.text.blank_field, ' ', sizeof e.state.text.blank_field);
    e.state.startup.item_capacity = kItemCapacity;
    load_location_line(e);
    load_options(e);
    load_card_formats(e);
    load_media_names(e);
    load_receipt_texts(e);
    load_print_options(e);
}

}  // namespace pos::engine
