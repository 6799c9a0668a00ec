/*
 * Carries one node through its pass: Deploy installs the agent with the node number as its only
 * argument, BindToAgent fills the node's slot in RunBindings, two calls check the agent, and the
 * interpret steps write into the shared staging arrays. Each step gets the other node's name,
 * empty in a one-node run. The adapters from the TCP/IP step are published only at the end, into
 * the node's own address table. The binding stays in RunBindings, which frees it.
 */
#include "console/run/NodeWorker.h"

#include "agent/include/NodeAgentClient.h"
#include "console/deploy/AgentDeployment.h"
#include "console/interpret/DomainCheck.h"
#include "console/interpret/HeaderStep.h"
#include "console/interpret/NetworkStep.h"
#include "console/interpret/StorageStep.h"
#include "console/interpret/SystemSoftwareStep.h"
#include "console/run/PublishAddressTable.h"
#include "platform/clock/Clock.h"
#include "platform/win32/WinError.h"

#include <memory>
#include <string>

namespace console::run {
namespace {

// Milliseconds between removing a failed install and the second try.
constexpr DWORD kRedeployWait = 1000;

void Report(RunProgress* progress, int node, const std::u16string& computer, RunStep step) {
    if (progress != nullptr) {
        progress->StepStarted(node, computer, step);
    }
}

// Installs at most twice; after a second failure it removes the agent again, so the node is left
// without one, and returns the install's status.
DWORD Deploy(const std::u16string& computer, int node, RunProgress* progress) {
    // The agent takes its start argument as its key in the relay mailbox.
    const std::u16string nodeText = node == 1 ? u"1" : u"2";
    LPCWSTR arguments[] = {nodeText.c_str()};
    Report(progress, node, computer, RunStep::Deploy);
    if (deploy::InstallAgent(computer.c_str(), 1, arguments) == ERROR_SUCCESS) {
        return ERROR_SUCCESS;
    }
    Report(progress, node, computer, RunStep::Redeploy);
    deploy::RemoveAgent(computer.c_str());
    Sleep(kRedeployWait);
    const DWORD status = deploy::InstallAgent(computer.c_str(), 1, arguments);
    if (status != ERROR_SUCCESS) {
        deploy::RemoveAgent(computer.c_str());
    }
    return status;
}

// Binds to the agent on `computer` through the computer's named pipes and its endpoint map.
RPC_STATUS BindToAgent(const std::u16string& computer, RPC_BINDING_HANDLE& binding) {
    std::u16string protocol = u"ncacn_np";
    std::u16string address = computer;
    RPC_WSTR text = nullptr;
    // The string binding is freed right after it becomes a handle; only the handle is kept.
    RPC_STATUS status =
        RpcStringBindingComposeW(nullptr, protocol.data(), address.data(), nullptr, nullptr, &text);
    if (status != RPC_S_OK) {
        return status;
    }
    status = RpcBindingFromStringBindingW(text, &binding);
    RpcStringFreeW(&text);
    if (status != RPC_S_OK) {
        return status;
    }
    // If this call fails, the handle is already in the node's slot, so RunBindings still frees it.
    return RpcBindingSetAuthInfoW(binding, nullptr, RPC_C_AUTHN_LEVEL_NONE, RPC_C_AUTHN_WINNT, nullptr,
                                  RPC_C_AUTHZ_NONE);
}

} // namespace

DWORD NodeWorker(const NodeWorkerParams& params, VerificationState& state, RunBindings& bindings,
                 RunProgress* progress) {
    const int node = params.nodeNumber;
    // Node 1 reads computers[0]; for the other node, 2 - node gives index 1 for node 1 and 0 for
    // node 2.
    const std::u16string& computer = state.selection.computers.at(static_cast<std::size_t>(node - 1));
    // The other node's name: empty in a one-node run.
    const std::u16string otherNode = state.selection.nodeCount == 2
                                         ? state.selection.computers.at(static_cast<std::size_t>(2 - node))
                                         : u"";

    // A failed deploy returns before binding, so the node's slot stays null.
    if (const DWORD status = Deploy(computer, node, progress); status != ERROR_SUCCESS) {
        return status;
    }
    Report(progress, node, computer, RunStep::Connect);
    RPC_BINDING_HANDLE& binding = bindings.Slot(node);
    if (const RPC_STATUS status = BindToAgent(computer, binding); status != RPC_S_OK) {
        return status;
    }
    if (nodeagent::Ping(binding) != RPC_S_OK) {
        return ERROR_SUCCESS; // an agent that does not answer ends the pass quietly
    }
    if (const RPC_STATUS status = nodeagent::CheckAccess(binding); status != RPC_S_OK) {
        return status;
    }

    Report(progress, node, computer, RunStep::Header);
    interpret::HeaderStep(binding, params.configuration, node, computer, state.staging);

    // Each step runs whatever the outcome of the one before: a failing procedure only changes
    // the lines its step writes.
    Report(progress, node, computer, RunStep::AdapterSlots);
    interpret::AdapterSlotStep(binding, otherNode, node, state.staging);
    Report(progress, node, computer, RunStep::TcpIp);
    // Only this step's result is kept, for the publish at the end of the pass.
    const interpret::ParsedAdapters adapters = interpret::TcpIpStep(binding, otherNode, node, state.staging);
    Report(progress, node, computer, RunStep::Domain);
    interpret::DomainCheck(binding, otherNode, node, state.staging);
    // Runs after all three network steps, once per node.
    interpret::SetNetStatus(node, state.staging);

    Report(progress, node, computer, RunStep::Storage);
    interpret::StorageStep(binding, otherNode, params.configuration, node, state.staging);

    Report(progress, node, computer, RunStep::SystemSoftware);
    interpret::SystemSoftwareStep(binding, computer, node, state.staging);

    // Reached only at the end of a full pass; an early return leaves the node's address table as
    // it was.
    PublishAddressTable(adapters, state.addressTables.at(static_cast<std::size_t>(node - 1)));
    return ERROR_SUCCESS;
}

} // namespace console::run
