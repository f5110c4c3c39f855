/*
 * Tests the tree of string-named nodes. Children are listed in the order addChild received them.
 * The shared node pointers count their holders. Nodes stay registered in the leak table while
 * alive and are freed together with their root. Stepping a child iterator past its end stops the
 * process through the assertion.
 */
#include "DataStructures/Hierarchy.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

using Quarn::DataStructures::Hierarchy;
using Node = Hierarchy<std::string>;

namespace {

// Reads the leak table's count under the node type's typeid name; tests compare it with an earlier
// reading instead of assuming zero.
int liveNodes() {
    return Quarn::Memory::LeakTable::instance().count(typeid(Node).name());
}

std::vector<std::string> childNames(Node& node) {
    std::vector<std::string> names;
    for (Node::ChildIterator it = node.children(); !it.atEnd(); ++it)
        names.push_back((*it)->data());
    return names;
}

} // namespace

TEST(Hierarchy, ChildrenKeepInsertionOrderAndShareTheirCount) {
    Node::NodePointer root(new Node("Bip01_Pelvis"));
    Node::NodePointer spine(new Node("Bip01_Spine"));
    root->addChild(spine);
    root->addChild(Node::NodePointer(new Node("Bip01_L_Thigh")));
    root->addChild(Node::NodePointer(new Node("Bip01_R_Thigh")));
    spine->addChild(Node::NodePointer(new Node("Bip01_Neck")));

    EXPECT_EQ((std::vector<std::string>{"Bip01_Spine", "Bip01_L_Thigh", "Bip01_R_Thigh"}), childNames(*root));
    EXPECT_EQ(std::vector<std::string>{"Bip01_Neck"}, childNames(*spine));
    // The local spine pointer and root's child list are two holders; copying the first child out
    // of the iterator below makes a third.
    EXPECT_EQ(2, spine.useCount());
    Node::NodePointer first = *root->children();
    EXPECT_EQ(spine, first);
    EXPECT_EQ(3, spine.useCount());
}

TEST(Hierarchy, NodesAreTracedAndFreedWithTheirTree) {
    int before = liveNodes();
    {
        Node::NodePointer root(new Node("root"));
        for (int i = 0; i < 3; ++i)
            root->addChild(Node::NodePointer(new Node("leaf")));
        // The root plus three leaves add four live nodes; when the scope ends, dropping root also
        // frees its children, so the count returns.
        EXPECT_EQ(before + 4, liveNodes());
    }
    EXPECT_EQ(before, liveNodes());
}

TEST(HierarchyDeathTest, AdvancingPastTheLastChildFailsTheAssertion) {
    Node leaf("leaf");
    // A leaf has no children, so its iterator already sits at the end and ++ trips the assertion;
    // the expected message is a regular expression, hence the escaped asterisks and parentheses.
    EXPECT_EXIT(++leaf.children(), ::testing::ExitedWithCode(255),
                "\\*\\*ASSERT FAILED\\*\\* m_Iterator != m_Owner->m_Children.end\\(\\), file .*Hierarchy.h");
}
