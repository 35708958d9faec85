// What the dialog tests share: a driver that works each modal dialog as the operator would,
// chosen by the dialog's class name, and the terminal dialogs as a script that records what each
// was given. Header-only, like the shell's fakes.
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "terminal/shell/window/modal_run.h"
#include "terminal/shell/window/terminal_dialogs.h"

namespace pos::shell::testing {

// While it lives, each dialog that runs modally is handed to the handler of its class name; one
// without a handler is cancelled (Escape).
class DialogDriver {
  public:
    DialogDriver() {
        set_modal_driver([this](QDialog& d) {
            const std::string name = d.objectName().toStdString();
            seen.push_back(name);
            auto it = on.find(name);
            if (it != on.end()) it->second(d);
        });
    }
    ~DialogDriver() { set_modal_driver({}); }
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    template <class T>
    void when(const std::string& name, std::function<void(T&)> handler) {
        on[name] = [handler](QDialog& d) { handler(static_cast<T&>(d)); };
    }

    std::map<std::string, std::function<void(QDialog&)>> on;
    std::vector<std::string> seen;
};

class ScriptedTerminalDialogs : public TerminalDialogs {
  public:
    bool run_report_date(ReportDateFields& fields, std::string_view title) override {
        calls.push_back("report_date");
        date_given = fields;
        title_given = title;
        return on_report_date ? on_report_date(fields) : false;
    }
    bool run_age_verify() override { return note("age_verify", ok); }
    bool run_guest_entry(BridgeText&) override { return note("guest_entry", ok); }
    bool run_card_dialog(RequestCode code, std::string_view request, BridgeText&) override {
        calls.push_back("card_dialog " + std::to_string(code) + " " + std::string(request));
        return ok;
    }
    void run_table_map() override { calls.push_back("table_map"); }
    void run_closed_orders(BridgeText&) override { calls.push_back("closed_orders"); }
    void run_drive_up_orders(int count, BridgeText&) override {
        calls.push_back("drive_up_orders " + std::to_string(count));
    }
    void run_split_checks(int mode, std::string_view text) override {
        calls.push_back("split_checks " + std::to_string(mode) + " " + std::string(text));
    }
    void run_open_orders(std::string_view text, int count, int value, BridgeText&) override {
        calls.push_back("open_orders " + std::string(text) + " " + std::to_string(count) + " " +
                        std::to_string(value));
    }
    bool run_fuel_select(int count, BridgeText&) override {
        return note("fuel_select " + std::to_string(count), ok);
    }
    int run_card_help() override {
        calls.push_back("card_help");
        return answer;
    }
    int run_delivery_history(std::string_view text, BridgeText&, int count, int value) override {
        calls.push_back("delivery_history " + std::string(text) + " " + std::to_string(count) + " " +
                        std::to_string(value));
        return answer;
    }
    SwipeCardAnswer run_swipe_card() override {
        calls.push_back("swipe_card");
        return swipe;
    }
    int run_transfer() override {
        calls.push_back("transfer");
        return answer;
    }
    void run_preset_editor() override {
        calls.push_back("preset_editor");
        if (on_preset_editor) on_preset_editor();
    }
    void edit_preset_button(int row, int column) override {
        calls.push_back("edit_preset_button " + std::to_string(row) + " " + std::to_string(column));
    }
    void run_plu_maintenance(int value) override {
        calls.push_back("plu_maintenance " + std::to_string(value));
    }
    void run_employee_editor() override { calls.push_back("employee_editor"); }

    std::vector<std::string> calls;
    std::optional<ReportDateFields> date_given;
    std::string title_given;
    // The operator's work on the date dialog: true for OK.
    std::function<bool(ReportDateFields&)> on_report_date;
    // The operator's work while the preset editor runs.
    std::function<void()> on_preset_editor;
    bool ok = true;
    int answer = 0;
    SwipeCardAnswer swipe;

  private:
    bool note(std::string call, bool result) {
        calls.push_back(std::move(call));
        return result;
    }
};

}  // namespace pos::shell::testing
