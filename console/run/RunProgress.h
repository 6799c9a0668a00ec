#pragma once
// Where a run tells what it is doing, so that a long run never looks hung. Called on the node
// workers' threads (one call at a time per node) and on the thread that runs the flow.
#include <string>

namespace console::run {

enum class RunStep {
    Deploy,         // installing the agent
    Redeploy,       // removing what the failed install left, and installing once more
    Connect,        // binding, procedures 0 and 1
    Header,         // procedure 2
    AdapterSlots,   // procedure 5
    TcpIp,          // procedure 7
    Domain,         // procedure 6
    Storage,        // procedure 9, or 10, 11, 13 and 12
    SystemSoftware, // procedures 3 and 4
    Ping,           // procedure 8, once per address of the other node
    Remove,         // removing the agent
};

class RunProgress {
public:
    virtual ~RunProgress() = default;
    virtual void StepStarted(int node, const std::u16string& computer, RunStep step) = 0;
};

} // namespace console::run
