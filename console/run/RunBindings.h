#pragma once
// The two binding handles of a run, one per node: filled by the node workers, kept after they
// end for the cross-node ping step, and freed when the run's flow is over.
#include "platform/rpc/Rpc.h"

#include <array>

namespace console::run {

class RunBindings {
public:
    RunBindings() = default;
    ~RunBindings();
    RunBindings(const RunBindings&) = delete;
    RunBindings& operator=(const RunBindings&) = delete;

    // Node 1 uses the first slot, node 2 the second.
    RPC_BINDING_HANDLE& Slot(int node) { return m_handles.at(static_cast<std::size_t>(node - 1)); }

private:
    std::array<RPC_BINDING_HANDLE, 2> m_handles{};
};

} // namespace console::run
