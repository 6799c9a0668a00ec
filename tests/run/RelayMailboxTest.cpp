/*
 * Checks RelayMailbox's slot rules through helpers that post a byte vector and fetch into a buffer
 * of a chosen capacity. A message posted under one key and tag goes once, and only to a fetch with
 * another key and the same tag. Slots are searched from the lowest, twelve slots exist, a message
 * larger than the buffer stays in place, and clearing frees every slot. The last test reaches the
 * same mailbox through the node agent's callback interface.
 */
#include "console/run/RelayMailbox.h"

#include "platform/win32/WinError.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using console::run::RelayMailbox;

// Two distinct nonzero tags; PostRelayMessage refuses tag 0.
constexpr LONG kDomainTag = 0x40000;
constexpr LONG kDriveTag = 0x20000;

// Each int is truncated to one BYTE.
std::vector<BYTE> Bytes(std::initializer_list<int> values) {
    std::vector<BYTE> bytes;
    for (int v : values) {
        bytes.push_back(static_cast<BYTE>(v));
    }
    return bytes;
}

RPC_STATUS Post(RelayMailbox& mailbox, LONG key, LONG tag, const std::vector<BYTE>& data) {
    return mailbox.PostRelayMessage(key, tag, data.data(), static_cast<LONG>(data.size()));
}

struct Fetched {
    RPC_STATUS status;
    std::vector<BYTE> data;
};

Fetched Fetch(RelayMailbox& mailbox, LONG key, LONG tag, LONG capacity = 64) {
    std::vector<BYTE> buffer(static_cast<std::size_t>(capacity));
    // Starts at -1, so the buffer is cut to the size FetchRelayMessage itself wrote, which is 0 on
    // failure.
    LONG size = -1;
    RPC_STATUS status = mailbox.FetchRelayMessage(key, tag, buffer.data(), capacity, &size);
    buffer.resize(static_cast<std::size_t>(size));
    return {status, buffer};
}

TEST(RelayMailbox, HandsAMessageOnlyToTheOtherNodeAndOnlyOnce) {
    RelayMailbox mailbox;
    ASSERT_EQ(Post(mailbox, 1, kDomainTag, Bytes({'A', 0})), RPC_S_OK);

    // Key 1 posted the message, so only key 2 may take it.
    EXPECT_EQ(Fetch(mailbox, 1, kDomainTag).status, RPC_S_OUT_OF_RESOURCES) << "own message";
    EXPECT_EQ(Fetch(mailbox, 2, kDriveTag).status, RPC_S_OUT_OF_RESOURCES) << "other tag";
    Fetched fetched = Fetch(mailbox, 2, kDomainTag);
    EXPECT_EQ(fetched.status, RPC_S_OK);
    EXPECT_EQ(fetched.data, Bytes({'A', 0}));
    EXPECT_EQ(Fetch(mailbox, 2, kDomainTag).status, RPC_S_OUT_OF_RESOURCES) << "fetched twice";
}

// Post order does not decide: 1 and 2 fill the first two slots, and 3 refills the first, so 2
// comes out last.
TEST(RelayMailbox, TakesTheLowestMatchingSlotFirst) {
    RelayMailbox mailbox;
    ASSERT_EQ(Post(mailbox, 1, kDriveTag, Bytes({1})), RPC_S_OK);
    ASSERT_EQ(Post(mailbox, 1, kDriveTag, Bytes({2})), RPC_S_OK);
    EXPECT_EQ(Fetch(mailbox, 2, kDriveTag).data, Bytes({1}));
    // The freed lowest slot is taken by the next post, which is then found first again.
    ASSERT_EQ(Post(mailbox, 1, kDriveTag, Bytes({3})), RPC_S_OK);
    EXPECT_EQ(Fetch(mailbox, 2, kDriveTag).data, Bytes({3}));
    EXPECT_EQ(Fetch(mailbox, 2, kDriveTag).data, Bytes({2}));
}

TEST(RelayMailbox, AnEmptyMessageIsAMessage) {
    RelayMailbox mailbox;
    ASSERT_EQ(mailbox.PostRelayMessage(2, kDriveTag, nullptr, 0), RPC_S_OK);
    Fetched fetched = Fetch(mailbox, 1, kDriveTag);
    EXPECT_EQ(fetched.status, RPC_S_OK);
    EXPECT_TRUE(fetched.data.empty());
}

TEST(RelayMailbox, TwelveSlotsThenFullUntilAFetchFreesOne) {
    RelayMailbox mailbox;
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(Post(mailbox, 1, kDriveTag, Bytes({i})), RPC_S_OK) << "post " << i + 1;
    }
    // The thirteenth post finds no free slot.
    EXPECT_EQ(Post(mailbox, 1, kDriveTag, Bytes({12})), RPC_S_OUT_OF_RESOURCES);
    EXPECT_EQ(Fetch(mailbox, 2, kDriveTag).data, Bytes({0}));
    // Fetching message 0 freed exactly one slot, so one more post fits and the next is refused.
    EXPECT_EQ(Post(mailbox, 1, kDriveTag, Bytes({12})), RPC_S_OK);
    EXPECT_EQ(Post(mailbox, 1, kDriveTag, Bytes({13})), RPC_S_OUT_OF_RESOURCES);
}

TEST(RelayMailbox, AMessageLargerThanTheBufferStaysAndBlocksLaterOnes) {
    RelayMailbox mailbox;
    ASSERT_EQ(Post(mailbox, 1, kDriveTag, Bytes({1, 2, 3, 4})), RPC_S_OK);
    ASSERT_EQ(Post(mailbox, 1, kDriveTag, Bytes({5})), RPC_S_OK);

    // Capacity 3 cannot hold the 4-byte message, so it keeps its slot, and the 1-byte message
    // behind it is not handed out in its place.
    Fetched tooSmall = Fetch(mailbox, 2, kDriveTag, 3);
    EXPECT_EQ(tooSmall.status, RPC_S_OUT_OF_RESOURCES);
    EXPECT_TRUE(tooSmall.data.empty()) << "the size is reset on failure";
    EXPECT_EQ(Fetch(mailbox, 2, kDriveTag, 4).data, Bytes({1, 2, 3, 4}));
    EXPECT_EQ(Fetch(mailbox, 2, kDriveTag, 4).data, Bytes({5}));
}

TEST(RelayMailbox, ClearFreesEverySlot) {
    RelayMailbox mailbox;
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(Post(mailbox, 1, kDomainTag, Bytes({i})), RPC_S_OK);
    }
    mailbox.ClearRelayMailbox();
    // Nothing is left to fetch, and all twelve slots accept posts again.
    EXPECT_EQ(Fetch(mailbox, 2, kDomainTag).status, RPC_S_OUT_OF_RESOURCES);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(Post(mailbox, 1, kDomainTag, Bytes({i})), RPC_S_OK);
    }
}

TEST(RelayMailbox, RefusesArgumentsThatDescribeNoMessage) {
    RelayMailbox mailbox;
    std::array<BYTE, 4> data{};
    LONG size = 7;
    EXPECT_EQ(mailbox.PostRelayMessage(1, 0, data.data(), 4), RPC_S_OUT_OF_RESOURCES)
        << "tag 0 marks free slots";
    EXPECT_EQ(mailbox.PostRelayMessage(1, kDriveTag, data.data(), -1), RPC_S_OUT_OF_RESOURCES);
    EXPECT_EQ(mailbox.PostRelayMessage(1, kDriveTag, nullptr, 4), RPC_S_OUT_OF_RESOURCES);
    // A matching zero-length message now exists, so the negative capacity alone makes the fetch
    // fail, and size goes from 7 to 0.
    ASSERT_EQ(mailbox.PostRelayMessage(1, kDriveTag, data.data(), 0), RPC_S_OK);
    EXPECT_EQ(mailbox.FetchRelayMessage(2, kDriveTag, data.data(), -1, &size), RPC_S_OUT_OF_RESOURCES);
    EXPECT_EQ(size, 0);
}

TEST(RelayMailbox, ServesTheNodeAgentCallbacks) {
    RelayMailbox mailbox;
    // Going through the base reference checks that RelayPost and RelayFetch act on this mailbox's
    // slots.
    nodeagent::CallbackRoutines& callbacks = mailbox;
    std::array<BYTE, 2> posted{'X', 0};
    ASSERT_EQ(callbacks.RelayPost(1, kDomainTag, posted.data(), 2), RPC_S_OK);
    std::array<BYTE, 8> buffer{};
    LONG size = 0;
    EXPECT_EQ(callbacks.RelayFetch(2, kDomainTag, buffer.data(), 8, &size), RPC_S_OK);
    // size reports the 2 bytes posted, not the 8-byte capacity.
    EXPECT_EQ(size, 2);
    EXPECT_EQ(buffer[0], 'X');
}

} // namespace
