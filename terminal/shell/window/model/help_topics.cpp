/*
 * Holds the help topics as flat, linked tables and turns them into a tree of nodes. The top table
 * names a group and follows it with an entry that points to the group's own table; build_help_tree
 * walks the tables through the recursive insert. Labels are copied into the nodes, while page
 * paths stay pointers into the tables' string literals, so a table passed in must keep its page
 * strings alive as long as the tree is used.
 */
#include "terminal/shell/window/model/help_topics.h"

namespace pos::shell {

namespace {

// Pages that more than one topic opens; the two order tables share the first three, and all four
// tax topics open the last.
constexpr char kGlobalClosed[] = "C:\\POSHelp\\GlobalClosedOrdList.rtf";
constexpr char kReviewGlobal[] = "C:\\POSHelp\\ReViewGlobalOrdList.rtf";
constexpr char kReopenGlobal[] = "C:\\POSHelp\\ReOpenGlobalOrdList.rtf";
constexpr char kTaxing[] = "C:\\POSHelp\\Taxing.rtf";

// Every table ends with an entry without a label.
const HelpTopic kReversals[] = {
    {nullptr, "Reverse  A sales transaction", "C:\\POSHelp\\ReverseItems.rtf", 1, 1},
    {nullptr, "Reverse  A Charge Card transaction", "C:\\POSHelp\\ReverseChargeCardItems.rtf", 1, 1},
    {nullptr, "GLOBAL Closed Orders", kGlobalClosed, 1, 1},
    {nullptr, "Re-View GLOBAL Orders", kReviewGlobal, 1, 1},
    {nullptr, "Re-Open GLOBAL Orders", kReopenGlobal, 1, 1},
    {},
};

const HelpTopic kClosedOrders[] = {
    {nullptr, "Review  LOCAL Orders Closed on this terminal", "C:\\POSHelp\\ReviewOrdList.rtf", 1, 1},
    {nullptr, "Re-Open LOCAL Orders Closed on this terminal", "C:\\POSHelp\\ReOpenOrdList.rtf", 1, 1},
    {nullptr, "GLOBAL Closed Orders", kGlobalClosed, 1, 1},
    {nullptr, "Re-View GLOBAL Orders", kReviewGlobal, 1, 1},
    {nullptr, "Re-Open GLOBAL Orders", kReopenGlobal, 1, 1},
    {},
};

const HelpTopic kTimeAndAttendance[] = {
    {nullptr, "T&A Manager On-Line Edits", "C:\\POSHelp\\Time&AttendanceEdits.rtf", 1, 1},
    {nullptr, "T&A Loaner Card Assignment", "C:\\POSHelp\\T&ALoanerCard.rtf", 1, 1},
    {nullptr, "T&A Employee Schedule Edits", "C:\\POSHelp\\T&AServerScheduleEdit.rtf", 1, 1},
    {nullptr, "T&A ALL Employee Schedules Edits", "C:\\POSHelp\\T&AAllScheduleEdit.rtf", 1, 1},
    {},
};

const HelpTopic kTaxation[] = {
    {nullptr, "Tax Tables", kTaxing, 1, 1},
    {nullptr, "Terminal Crossover", kTaxing, 1, 1},
    {nullptr, "Product Crossover", kTaxing, 1, 1},
    {nullptr, "No Tax / Tax All Buttons", kTaxing, 1, 1},
    {},
};

// The label of a children entry only has to be non-empty.
constexpr char kChildren[] = "children";

// Appends the table's entries to the level in table order. The closing {} entry stops the loop
// because its label defaults to an empty string, not to null, so both tests are needed; a table
// without that entry would be read past its end.
void insert(const HelpTopic* table, std::vector<HelpTreeNode>& level) {
    for (const HelpTopic* e = table; e->label && *e->label; ++e) {
        if (e->children) {
            // Under the entry inserted just before; with none before, at this level.
            insert(e->children, level.empty() ? level : level.back().children);
            continue;
        }
        // An entry without a page becomes a bold group; its child list starts empty and is filled
        // only if a children entry follows.
        level.push_back(HelpTreeNode{e->label, e->page, e->page == nullptr, {}});
    }
}

}  // namespace

// Order matters here: each children entry must directly follow its group. "Reversals" is inserted
// first, then the five topics of kReversals go under it; "Next Process" has no children entry and
// stays an empty group.
const HelpTopic kHelpTopics[] = {
    {nullptr, "Reversals", nullptr, 0, 0},         {kReversals, kChildren, nullptr, 0, 0},
    {nullptr, "Closed ORDER", nullptr, 0, 0},      {kClosedOrders, kChildren, nullptr, 0, 0},
    {nullptr, "T&A Manager Edits", nullptr, 0, 0}, {kTimeAndAttendance, kChildren, nullptr, 0, 0},
    {nullptr, "Taxation", nullptr, 0, 0},          {kTaxation, kChildren, nullptr, 0, 0},
    {nullptr, "Next Process", nullptr, 0, 0},      {},
};

std::vector<HelpTreeNode> build_help_tree(const HelpTopic* table) {
    std::vector<HelpTreeNode> root;
    insert(table, root);
    return root;
}

}  // namespace pos::shell
