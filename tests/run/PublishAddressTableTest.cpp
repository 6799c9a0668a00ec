// A node's parsed addresses reach its address table whole and in order, replacing what an
// earlier publication left there.
#include "console/run/PublishAddressTable.h"

#include <gtest/gtest.h>

namespace {

using console::interpret::NodeAddresses;
using console::interpret::ParsedAdapters;

TEST(PublishAddressTable, CopiesEachAdapterAddressesInOrder) {
    ParsedAdapters parsed;
    parsed.adapters.resize(2);
    parsed.adapters[0].addresses = {u"10.0.0.1", u"10.0.0.2"};
    parsed.adapters[0].masks = {u"255.0.0.0", u"255.255.0.0"};
    parsed.adapters[1].addresses = {u"192.168.1.1"};
    parsed.adapters[1].masks = {u"255.255.255.0"};

    NodeAddresses table{{{u"stale"}, {u"stale"}, {u"stale"}}};
    console::run::PublishAddressTable(parsed, table);
    EXPECT_EQ(table.adapters,
              (std::vector<std::vector<std::u16string>>{{u"10.0.0.1", u"10.0.0.2"}, {u"192.168.1.1"}}));
}

TEST(PublishAddressTable, ANodeWithoutAdaptersPublishesNone) {
    NodeAddresses table{{{u"10.0.0.1"}}};
    console::run::PublishAddressTable(ParsedAdapters{}, table);
    EXPECT_TRUE(table.adapters.empty());
}

} // namespace
