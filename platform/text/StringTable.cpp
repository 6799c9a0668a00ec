/*
 * Keeps the process's registered string tables and serves LoadStringW from them.
 * RegisterStringTable appends a table and returns the address of its list element as the instance
 * handle. LoadStringW resolves a handle back to that element, binary-searches the id and copies
 * the text with truncation. One mutex guards the list for both calls.
 */
#include "platform/text/StringTable.h"

#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <algorithm>
#include <list>
#include <mutex>

namespace {

struct RegisteredTable {
    std::span<const platform::StringTableEntry> entries;
};

struct Registry {
    std::mutex lock;
    // push_back never moves existing list elements, so handles that have already been returned
    // stay valid.
    std::list<RegisteredTable> tables; // a list: the handles are the elements' addresses
};

// Constructed on first use, so that tables registering during static initialisation find it.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// The table an instance handle names, or null with the last error set.
const RegisteredTable* FindTable(Registry& registry, HINSTANCE instance) {
    // With no table at all, every instance fails the same way.
    if (registry.tables.empty()) {
        return platform::Fail(ERROR_RESOURCE_DATA_NOT_FOUND, nullptr);
    }
    // A null instance resolves only when exactly one table is registered.
    if (instance == nullptr) {
        if (registry.tables.size() == 1) {
            return &registry.tables.front();
        }
        return platform::Fail(ERROR_INVALID_HANDLE, nullptr);
    }
    for (const RegisteredTable& table : registry.tables) {
        // A handle is matched only by the element's address.
        if (&table == instance) {
            return &table;
        }
    }
    return platform::Fail(ERROR_INVALID_HANDLE, nullptr);
}

} // namespace

namespace platform {

HINSTANCE RegisterStringTable(std::span<const StringTableEntry> entries) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    // A span does not own its entries, so the table's array must outlive every lookup.
    registry.tables.push_back({entries});
    return &registry.tables.back();
}

} // namespace platform

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int capacity) {
    if (buffer == nullptr || capacity < 1) {
        return platform::Fail(ERROR_INVALID_PARAMETER, 0);
    }
    // Set before any lookup, so every later failure leaves an empty string.
    buffer[0] = 0;
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    const RegisteredTable* table = FindTable(registry, instance);
    if (table == nullptr) {
        return 0;
    }
    // Binary search, which is correct only if the entries are sorted by id.
    const auto entry =
        std::lower_bound(table->entries.begin(), table->entries.end(), id,
                         [](const platform::StringTableEntry& e, UINT wanted) { return e.id < wanted; });
    if (entry == table->entries.end() || entry->id != id) {
        return platform::Fail(ERROR_RESOURCE_NAME_NOT_FOUND, 0);
    }
    // Long texts are cut. For example, length 10 with capacity 5 copies 4 characters and a NUL and
    // returns 4. Capacity 1 copies nothing and returns 0.
    const UINT count = std::min(entry->length, static_cast<UINT>(capacity - 1));
    std::copy_n(entry->text, count, buffer);
    buffer[count] = 0;
    return static_cast<int>(count);
}
