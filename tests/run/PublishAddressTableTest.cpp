// A node's parsed addresses reach its address table whole and in order; a text that filled its
// field keeps a terminator, and entries beyond the adapter count are left alone.
#include "console/run/PublishAddressTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using console::run::AddressText;

AddressText Text(std::u16string_view text) {
    AddressText field{};
    std::copy_n(text.begin(), std::min(text.size(), field.size()), field.begin());
    return field;
}

TEST(PublishAddressTable, CopiesEachAdapterAddressesAndMasksInOrder) {
    const auto parsed = std::make_unique<console::run::AdapterTable>();
    parsed->count = 2;
    parsed->adapters[0].addressCount = 2;
    parsed->adapters[0].addresses[0] = Text(u"10.0.0.1");
    parsed->adapters[0].masks[0] = Text(u"255.0.0.0");
    parsed->adapters[0].addresses[1] = Text(u"10.0.0.2");
    parsed->adapters[0].masks[1] = Text(u"255.255.0.0");
    parsed->adapters[1].addressCount = 1;
    parsed->adapters[1].addresses[0] = Text(u"123456789012345678"); // fills its field
    parsed->adapters[1].masks[0] = Text(u"255.255.255.0");

    const auto table = std::make_unique<console::run::NodeAddressTable>();
    table->entries[0].addressCount = 9; // stale, replaced
    table->entries[2].addressCount = 4; // beyond the count, left alone
    console::run::PublishAddressTable(*parsed, *table);

    EXPECT_EQ(table->adapterCount, 2u);
    EXPECT_EQ(table->entries[0].addressCount, 2u);
    EXPECT_EQ(table->entries[0].addresses[1], Text(u"10.0.0.2"));
    EXPECT_EQ(table->entries[0].masks[1], Text(u"255.255.0.0"));
    EXPECT_EQ(table->entries[0].addresses[2], AddressText{});
    EXPECT_EQ(table->entries[1].addressCount, 1u);
    EXPECT_EQ(std::u16string(table->entries[1].addresses[0].data()), u"123456789012345");
    EXPECT_EQ(table->entries[2].addressCount, 4u);
}

TEST(PublishAddressTable, ANodeWithoutAdaptersPublishesNone) {
    const auto parsed = std::make_unique<console::run::AdapterTable>();
    const auto table = std::make_unique<console::run::NodeAddressTable>();
    table->adapterCount = 3;
    console::run::PublishAddressTable(*parsed, *table);
    EXPECT_EQ(table->adapterCount, 0u);
}

} // namespace
