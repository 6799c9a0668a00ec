/*
 * Lays one parsed TOML table over another in place: tables written as sections merge key by key,
 * and every other overlay value replaces the base's whole.
 */
#include "platform/lab/internal/TomlMerge.h"

namespace platform::lab {

void MergeOnto(toml::table& base, const toml::table& overlay) {
    for (const auto& entry : overlay) {
        const toml::key& key = entry.first; // a plain reference: clang 14 cannot capture a structured binding
        const toml::node& value = entry.second;
        toml::node* existing = base.get(key.str());
        if (existing != nullptr && existing->is_table() && value.is_table() &&
            !value.as_table()->is_inline()) {
            MergeOnto(*existing->as_table(), *value.as_table());
        } else {
            // visit passes the node as its concrete type, so insert_or_assign stores a copy of
            // that type, replacing even a base table.
            value.visit([&](const auto& copy) { base.insert_or_assign(key, copy); });
        }
    }
}

} // namespace platform::lab
