// The network tree of the node page on a lab's name directory (no computer needs to run): each
// level enumerated when it is opened and forgotten when it is closed, servers that cannot be
// opened, a failed open, and the names as the tree shows them.
#include "console/window/browse/CNetworkBrowseCtrl.h"
#include "platform/lab/LabEnvironment.h"
#include "tests/lab/support/NodeProcesses.h"
#include "tests/lab/support/TempLab.h"
#include "tests/support/QtApplication.h"

#include <QStringList>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using console::window::CNetworkBrowseCtrl;
using console::window::NetResourceEntry;
namespace env = platform::lab;

// Two domains, TARNDOM then EMPTYDOM, in the order the tree lists them. The given computer tables
// go between the domains and the Administrator account, with the workstation on NODE1.
std::string Network(const std::string& servers) {
    return R"([[domain]]
name = "TARNDOM"

[[domain]]
name = "EMPTYDOM"
)" + servers +
           R"(
[[account]]
name = "Administrator"
password = "right"

[workstation]
computer = "NODE1"
account = "Administrator"
)";
}

// Server("NODE1", 27401) gives a [[computer]] table named NODE1 in TARNDOM on port 27401. Every
// server lands in TARNDOM, so EMPTYDOM never has any.
std::string Server(const std::string& name, int port) {
    return "\n[[computer]]\nname = \"" + name + "\"\ndomain = \"TARNDOM\"\nport = " + std::to_string(port) +
           "\n";
}

// Only the direct children of `item`, not deeper levels. An unopened level's placeholder shows as
// an empty string.
QStringList Texts(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i) {
        texts.push_back(item->child(i)->text(0));
    }
    return texts;
}

class NetworkTree : public testing::Test {
protected:
    // The comma operator writes network.toml before the folder's path becomes the variable's
    // value. So the file exists before the variable names it and before the control is built.
    NetworkTree()
        : m_labVariable(env::kLabVariable, (m_lab.Write("network.toml", Network(Server("NODE1", 27401) +
                                                                                Server("NODE2", 27402))),
                                            m_lab.Folder().string())) {
        qttest::EnsureQtApplication();
        m_control = std::make_unique<CNetworkBrowseCtrl>();
        // With the limit at servers, server items get no expand button and do not open (checked
        // below).
        Tree().SetExpandLimit(RESOURCEDISPLAYTYPE_SERVER);
        Tree().FillRoot(false);
    }

    CNetworkBrowseCtrl& Tree() const { return *m_control; }
    QTreeWidgetItem* Root() const { return Tree().topLevelItem(0); }
    QTreeWidgetItem* Provider() const { return Root()->child(0); }
    // The provider opened; the domain `index` under it.
    QTreeWidgetItem* Domain(int index) {
        Tree().expandItem(Provider());
        return Provider()->child(index);
    }

    labtest::TempLab m_lab;
    labtest::ScopedVariable m_labVariable;
    std::unique_ptr<CNetworkBrowseCtrl> m_control; // made once the application is
};

TEST_F(NetworkTree, OpensEachLevelWhenAskedDownToTheServers) {
    ASSERT_EQ(Tree().topLevelItemCount(), 1);
    EXPECT_EQ(Root()->text(0), "Entire Network");
    EXPECT_EQ(Tree().GetItemResource(Root()), nullptr);
    // The provider keeps its name's case; unopened, it holds one empty placeholder.
    EXPECT_EQ(Texts(Root()), QStringList{"Microsoft Windows Network"});
    EXPECT_EQ(Texts(Provider()), QStringList{""});

    QTreeWidgetItem* tarndom = Domain(0);
    EXPECT_EQ(Texts(Provider()), (QStringList{"Tarndom", "Emptydom"}));
    EXPECT_EQ(Texts(tarndom), QStringList{""});

    Tree().expandItem(tarndom);
    EXPECT_EQ(Texts(tarndom), (QStringList{"Node1", "Node2"}));
    QTreeWidgetItem* node1 = tarndom->child(0);
    const NetResourceEntry* resource = Tree().GetItemResource(node1);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->displayType, RESOURCEDISPLAYTYPE_SERVER);
    // The resource keeps the UNC name, while the item shows "Node1", made by GetDisplayText.
    EXPECT_EQ(resource->remoteName, u"\\\\NODE1");

    // A server has no expand button and does not open.
    EXPECT_EQ(node1->childCount(), 0);
    Tree().expandItem(node1);
    EXPECT_EQ(node1->childCount(), 0);
    EXPECT_FALSE(node1->isExpanded());

    // A domain without servers opens to nothing.
    QTreeWidgetItem* empty = Provider()->child(1);
    Tree().expandItem(empty);
    EXPECT_EQ(empty->childCount(), 0);

    Tree().setCurrentItem(node1);
    // The selection gives back the same entry pointer that the item holds.
    EXPECT_EQ(Tree().GetSelectedResource(), resource);
}

TEST_F(NetworkTree, ReopeningAClosedLevelEnumeratesItAfresh) {
    QTreeWidgetItem* tarndom = Domain(0);
    Tree().expandItem(tarndom);
    EXPECT_EQ(Texts(tarndom), (QStringList{"Node1", "Node2"}));
    Tree().collapseItem(tarndom);
    // Closing a level drops its children and puts the single placeholder back.
    EXPECT_EQ(Texts(tarndom), QStringList{""});

    // This lab lists NODE3 where NODE2 was. The tree showing it proves the level is read again
    // when it reopens, not kept from before. laterLab is destroyed before `later`, so the variable
    // never names a deleted folder.
    labtest::TempLab later;
    later.Write("network.toml", Network(Server("NODE1", 27401) + Server("NODE3", 27403)));
    labtest::ScopedVariable laterLab(env::kLabVariable, later.Folder().string());
    Tree().expandItem(tarndom);
    EXPECT_EQ(Texts(tarndom), (QStringList{"Node1", "Node3"}));
}

TEST_F(NetworkTree, AnOpenThatFailsSaysNoResourcesFound) {
    QTreeWidgetItem* tarndom = Domain(0);
    // With the lab variable unset, enumeration fails, and the level gets one text-only item with
    // no resource.
    labtest::ScopedVariable noNetwork(env::kLabVariable, std::nullopt);
    Tree().expandItem(tarndom);
    EXPECT_EQ(Texts(tarndom), QStringList{"No resources found."});
    EXPECT_EQ(Tree().GetItemResource(tarndom->child(0)), nullptr);

    // Without a network the root stands alone.
    CNetworkBrowseCtrl alone;
    alone.FillRoot(false);
    ASSERT_EQ(alone.topLevelItemCount(), 1);
    EXPECT_EQ(alone.topLevelItem(0)->childCount(), 0);
}

// Only a server's leading backslashes are dropped; every display type but the network gets a
// capital first letter and lower-case rest. For example, a server "\\\\SQL01" becomes "SQL01",
// then "Sql01". A domain "\\\\CORP" keeps the backslashes, lower-cased to "\\\\corp", since the
// first character is no letter. The network name stays as written, and an empty name stays empty.
TEST(NetworkTreeText, IsTheRemoteNameWithACapitalFirstLetter) {
    struct Case {
        DWORD displayType;
        const char16_t* remoteName;
        const char* shown;
    };
    const Case cases[] = {
        {RESOURCEDISPLAYTYPE_SERVER, u"\\\\SQL01", "Sql01"},
        {RESOURCEDISPLAYTYPE_SERVER, u"FILESRV1", "Filesrv1"},
        {RESOURCEDISPLAYTYPE_DOMAIN, u"CORP", "Corp"},
        {RESOURCEDISPLAYTYPE_DOMAIN, u"\\\\CORP", "\\\\corp"}, // only a server loses the backslashes
        {RESOURCEDISPLAYTYPE_NETWORK, u"Microsoft Windows Network", "Microsoft Windows Network"},
        {RESOURCEDISPLAYTYPE_GENERIC, u"mIXED", "Mixed"},
        {RESOURCEDISPLAYTYPE_SERVER, u"", ""},
    };
    for (const Case& c : cases) {
        // Each entry has only its display type and remote name set, the two fields the text is
        // made from.
        NetResourceEntry entry;
        entry.displayType = c.displayType;
        entry.remoteName = c.remoteName;
        EXPECT_EQ(CNetworkBrowseCtrl::GetDisplayText(entry).toStdString(), c.shown);
    }
}

} // namespace
