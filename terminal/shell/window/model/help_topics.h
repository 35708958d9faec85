// The manager's menu, the function control dialog: its tree of help topics and its buttons. The
// topic table is as the dialog always kept it: an entry with a child table inserts nothing itself
// but puts its children under the entry inserted just before it; an entry without a page is a
// group (shown bold); a table ends at the first entry without a label.
#pragma once

#include <string>
#include <vector>

namespace pos::shell {

struct HelpTopic {
    const HelpTopic* children = nullptr;
    const char* label = "";
    const char* page = nullptr;  // the help page it opens; none for a group
    int image = 0;
    int selected_image = 0;
};

// The dialog's topic table.
extern const HelpTopic kHelpTopics[];

struct HelpTreeNode {
    std::string label;
    const char* page = nullptr;
    bool bold = false;
    std::vector<HelpTreeNode> children;
};

// The tree the table builds, its root level first.
std::vector<HelpTreeNode> build_help_tree(const HelpTopic* table);

// The dialog's buttons: those that choose a manager function (1 to 6) end the dialog; the others
// open a help page.
struct FunctionButton {
    int id;
    const char* caption;
    int function;      // 0 for a help button
    const char* page;  // the help button's page
};

inline constexpr FunctionButton kFunctionButtons[] = {
    {1322, "Order TRANSFER Process", 1, nullptr},
    {1323, "Reports and Maintenance", 2, nullptr},
    {1324, "Edit Presets", 3, nullptr},
    {1325, "Edit PLU's", 4, nullptr},
    {1326, "Edit UPC's", 5, nullptr},
    {1327, "Edit Employee Rcs", 6, nullptr},
    {1413, "Sales Tax Methods", 0, "C:\\POSHelp\\Taxing.rtf"},
    {1414, "CC Manual", 0, "C:\\POSHelp\\CCManual.rtf"},
    {1415, "CC Forced ", 0, "C:\\POSHelp\\CCForced.rtf"},
    {1416, "CC Reversal", 0, "C:\\POSHelp\\CCReversal.rtf"},
    {1417, "CC AUTHORIZATION", 0, "C:\\POSHelp\\CCAuthorize.rtf"},
    {1418, "Special Functions", 0, "C:\\POSHelp\\SpecialFnc.rtf"},
    {1419, "Standard Functions", 0, "C:\\POSHelp\\StandardFnc.rtf"},
};

}  // namespace pos::shell
