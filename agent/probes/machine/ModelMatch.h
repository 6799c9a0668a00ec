#pragma once
// The matching rule of the model tables: a row matches when its board key, ignoring letter
// case, begins with the whole board text; the first matching row wins.
#include "agent/probes/machine/ModelTables.h"
#include "platform/rpc/RpcInterface.h"

#include <span>
#include <string_view>

namespace agent::probes {

// The result of procedure 2 for a model that is not certified.
inline constexpr RPC_STATUS kModelNotCertified = 1200;

// The number of the first row of `table` that matches `boardText`; table.size() when none does.
// An empty text matches row 0.
std::size_t MatchModelRow(std::span<const ModelRow> table, std::u16string_view boardText);

// What the reply shows for a matched row: the alias's display name when the row's key is an
// alias key (exact comparison), else the key as stored.
std::u16string_view DisplayNameOf(const ModelRow& row);

} // namespace agent::probes
