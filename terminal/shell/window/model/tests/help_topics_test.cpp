// The manager menu's tree of help topics as its table builds it, and its buttons.
#include "terminal/shell/window/model/help_topics.h"

#include <gtest/gtest.h>

#include <string>

namespace pos::shell {
namespace {

// Walks the program's own table. A group is a bold root without a page, and each entry under it
// has a page and no children, so this table gives a tree of two levels.
TEST(HelpTopics, GroupsAreBoldAtTheRootWithTheirPagesUnderThem) {
    const auto tree = build_help_tree(kHelpTopics);
    std::vector<std::string> groups;
    for (const auto& g : tree) {
        groups.push_back(g.label);
        EXPECT_TRUE(g.bold) << g.label;
        EXPECT_EQ(g.page, nullptr) << g.label;
        for (const auto& item : g.children) {
            EXPECT_FALSE(item.bold) << item.label;
            EXPECT_NE(item.page, nullptr) << item.label;
            EXPECT_TRUE(item.children.empty()) << item.label;
        }
    }
    EXPECT_EQ(groups, (std::vector<std::string>{"Reversals", "Closed ORDER", "T&A Manager Edits", "Taxation",
                                                "Next Process"}));
    ASSERT_EQ(tree[1].children.size(), 5u);
    EXPECT_EQ(tree[1].children[0].label, "Review  LOCAL Orders Closed on this terminal");
    EXPECT_EQ(std::string(tree[1].children[0].page), "C:\\POSHelp\\ReviewOrdList.rtf");
    // The same label stands fifth under both of the first two groups, so a label alone does not
    // identify a node.
    EXPECT_EQ(tree[1].children[4].label, tree[0].children[4].label);
    ASSERT_EQ(tree[3].children.size(), 4u);
    EXPECT_EQ(tree[3].children[2].label, "Product Crossover");
    EXPECT_EQ(std::string(tree[3].children[2].page), "C:\\POSHelp\\Taxing.rtf");
    // A group without pages still keeps its place at the root.
    EXPECT_TRUE(tree[4].children.empty());
}

TEST(HelpTopics, AChildTableGoesUnderTheEntryJustBeforeItAndATableEndsAtAnEmptyLabel) {
    // The empty entry ends the table, so the entry behind it must not become a second child beside
    // "leaf".
    const HelpTopic leaves[] = {
        {nullptr, "leaf", "C:\\POSHelp\\Leaf.rtf", 1, 1}, {}, {nullptr, "after the end", "x"}};
    const HelpTopic middle[] = {{nullptr, "item", "C:\\POSHelp\\Item.rtf", 1, 1}, {leaves, "c"}, {}};
    // An entry with a child table makes no node itself: "c" appears nowhere in the tree, which
    // comes out as group, item, leaf.
    const HelpTopic top[] = {{nullptr, "group"}, {middle, "c"}, {}};
    const auto tree = build_help_tree(top);
    ASSERT_EQ(tree.size(), 1u);
    ASSERT_EQ(tree[0].children.size(), 1u);
    ASSERT_EQ(tree[0].children[0].children.size(), 1u);
    EXPECT_EQ(tree[0].children[0].children[0].label, "leaf");
}

}  // namespace
}  // namespace pos::shell
