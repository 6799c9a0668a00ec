/*
 * Converts a document to and from its file bytes: the configuration, the fourteen line counts in
 * kCountOrder, the node count, then each block of kBlockOrder as archive strings. The writer and
 * the reader walk the same two tables, so changing either table changes the file format for both.
 * Reading fills a separate document, checks every count before sizing anything by it and stops at
 * the first failure the ArchiveReader records; only a fully read document is moved into the
 * caller's.
 */
#include "console/store/DocumentSerialization.h"

#include "console/store/ArchiveReader.h"
#include "console/store/ArchiveWriter.h"

#include <array>
#include <cstdint>

namespace console::store {
namespace {

using Category = ReportCategory;

// The order of the line counts after the configuration, each for node 1 then node 2.
constexpr std::array<Category, kCategoryCount> kCountOrder = {
    Category::Header, Category::Storage, Category::SystemSoftware, Category::AdapterSlot,
    Category::Domain, Category::TcpIp,   Category::Ping,
};

// The order of the blocks after the node count. The NetStatus words stand before each node's
// adapter slot lines.
enum class Block { Lines, NetStatus };
struct BlockEntry {
    Block kind;
    Category category;
    int node;
};
// Sixteen entries: fourteen line blocks and the two NetStatus words, whose category field is
// ignored.
constexpr std::array<BlockEntry, 16> kBlockOrder = {{
    {Block::Lines, Category::Header, 1},
    {Block::Lines, Category::Header, 2},
    {Block::NetStatus, Category::Header, 1},
    {Block::Lines, Category::AdapterSlot, 1},
    {Block::NetStatus, Category::Header, 2},
    {Block::Lines, Category::AdapterSlot, 2},
    {Block::Lines, Category::Domain, 1},
    {Block::Lines, Category::Domain, 2},
    {Block::Lines, Category::TcpIp, 1},
    {Block::Lines, Category::TcpIp, 2},
    {Block::Lines, Category::Ping, 1},
    {Block::Lines, Category::Ping, 2},
    {Block::Lines, Category::Storage, 1},
    {Block::Lines, Category::Storage, 2},
    {Block::Lines, Category::SystemSoftware, 1},
    {Block::Lines, Category::SystemSoftware, 2},
}};

// Names a category for failure messages only; it plays no part in the format.
const char* CategoryName(Category category) {
    switch (category) {
    case Category::Header:
        return "Header";
    case Category::AdapterSlot:
        return "Adapter slot";
    case Category::Domain:
        return "Domain";
    case Category::TcpIp:
        return "TCP/IP";
    case Category::Ping:
        return "Ping";
    case Category::Storage:
        return "Storage";
    case Category::SystemSoftware:
        return "System software";
    }
    return "?";
}

} // namespace

std::vector<BYTE> SerializeDocument(const CMDIEXAMPLEDoc& document) {
    ArchiveWriter writer;
    writer.WriteInt32(document.configuration);
    for (const Category category : kCountOrder) {
        for (const int node : {1, 2}) {
            // Each count goes out as a 4-byte signed integer; reading refuses a negative one.
            writer.WriteInt32(static_cast<LONG>(document.Lines(node, category).size()));
        }
    }
    writer.WriteInt32(document.nodeCount);
    for (const BlockEntry& block : kBlockOrder) {
        if (block.kind == Block::NetStatus) {
            // One string per NetStatus word with no count before it, so reading always takes
            // exactly one.
            writer.WriteString(document.NetStatus(block.node));
            continue;
        }
        for (const std::u16string& line : document.Lines(block.node, block.category)) {
            writer.WriteString(line);
        }
    }
    return writer.Bytes();
}

bool DeserializeDocument(std::span<const BYTE> bytes, CMDIEXAMPLEDoc& document, std::string& message) {
    ArchiveReader reader(bytes);
    CMDIEXAMPLEDoc read;
    // Results are not checked here: after a failure, later reads return false and leave their
    // values at zero, and the failure is examined once below.
    reader.ReadInt32(read.configuration);
    std::array<std::array<LONG, kNodeCount>, kCategoryCount> counts{};
    for (const Category category : kCountOrder) {
        for (const int node : {1, 2}) {
            reader.ReadInt32(counts[static_cast<std::size_t>(category)][static_cast<std::size_t>(node - 1)]);
        }
    }
    reader.ReadInt32(read.nodeCount);
    // Every string takes at least one byte, so all the lines and the two NetStatus words together
    // cannot take fewer bytes than their number: a count beyond what is left is refused before
    // anything is sized by it.
    std::uint64_t stringsNeeded = kNodeCount;
    for (const Category category : kCountOrder) {
        for (const int node : {1, 2}) {
            const LONG count = counts[static_cast<std::size_t>(category)][static_cast<std::size_t>(node - 1)];
            // A negative count is refused but the loop goes on; only the first message is kept,
            // and the count adds zero to the sum.
            if (count < 0) {
                reader.Fail(std::string("the ") + CategoryName(category) + " line count of node " +
                            std::to_string(node) + " is negative (" + std::to_string(count) + ")");
            }
            stringsNeeded += static_cast<std::uint64_t>(count < 0 ? 0 : count);
        }
    }
    // Example: counts summing to 10 need 12 strings with the two NetStatus words, so with only 11
    // bytes left the file is refused.
    if (reader.Failure().empty() && stringsNeeded > reader.Remaining()) {
        reader.Fail("the line counts call for " + std::to_string(stringsNeeded) + " strings, but only " +
                    std::to_string(reader.Remaining()) + " bytes follow them");
    }
    for (const BlockEntry& block : kBlockOrder) {
        if (!reader.Failure().empty()) {
            break;
        }
        if (block.kind == Block::NetStatus) {
            reader.ReadString(read.NetStatus(block.node));
            continue;
        }
        const LONG count =
            counts[static_cast<std::size_t>(block.category)][static_cast<std::size_t>(block.node - 1)];
        ReportLines& lines = read.Lines(block.node, block.category);
        // Sizing by the count is bounded here, since the total was already checked against the
        // bytes left.
        lines.resize(static_cast<std::size_t>(count));
        for (std::u16string& line : lines) {
            if (!reader.ReadString(line)) {
                // Stops this block; the check at the top of the outer loop then stops the rest.
                break;
            }
        }
    }
    if (!reader.Failure().empty()) {
        message = reader.Failure();
        return false;
    }
    // The caller's document changes only here, after every read succeeded.
    document = std::move(read);
    return true;
}

} // namespace console::store
