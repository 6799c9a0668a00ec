#pragma once
// A NodeAgent server in the test process over the real RPC runtime: the agent's dispatcher in
// front of mock routines, listening on TCP for the whole suite, and a fresh binding to it for
// each test. Fixtures derive from it and call the agent through m_binding.
#include "platform/clock/Clock.h"
#include "platform/rpc/Rpc.h"
#include "platform/win32/WinError.h"
#include "tests/contract/MockRoutines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace contracttest {

class InProcessAgent : public testing::Test {
protected:
    static void SetUpTestSuite() {
        platform::SetTimeScale(0.01);
        char folder[] = "/tmp/tarn-agent-test-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        s_folder = folder;
        ::setenv("VTARN_COMPUTER_DIR", folder, 1);
        std::u16string tcp = u"ncacn_ip_tcp";
        ASSERT_EQ(RpcServerUseProtseqW(tcp.data(), RPC_C_PROTSEQ_MAX_REQS_DEFAULT, nullptr), RPC_S_OK);
        // Registered for the whole suite and deleted with it (a static mock would outlive
        // gmock's own registry); TearDown verifies each test's expectations.
        s_routines = new testing::NiceMock<MockServerRoutines>;
        s_interface = nodeagent::MakeServerInterface(*s_routines);
        ASSERT_EQ(RpcServerRegisterIf(&s_interface, nullptr, nullptr), RPC_S_OK);
        ASSERT_EQ(RpcServerListen(2, RPC_C_LISTEN_MAX_CALLS_DEFAULT, TRUE), RPC_S_OK);
    }

    static void TearDownTestSuite() {
        if (RpcMgmtStopServerListening(nullptr) == RPC_S_OK) {
            RpcMgmtWaitServerListen();
        }
        RpcServerUnregisterIf(&s_interface, nullptr, TRUE);
        delete s_routines;
        s_routines = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(s_folder, ignored);
    }

    void SetUp() override {
        RPC_BINDING_VECTOR* bindings = nullptr;
        ASSERT_EQ(RpcServerInqBindings(&bindings), RPC_S_OK);
        RPC_WSTR text = nullptr;
        ASSERT_EQ(RpcBindingToStringBindingW(bindings->BindingH[0], &text), RPC_S_OK);
        ASSERT_EQ(RpcBindingFromStringBindingW(text, &m_binding), RPC_S_OK);
        RpcStringFreeW(&text);
        RpcBindingVectorFree(&bindings);
    }

    void TearDown() override {
        RpcBindingFree(&m_binding);
        testing::Mock::VerifyAndClearExpectations(s_routines);
    }

    static inline testing::NiceMock<MockServerRoutines>* s_routines = nullptr;
    static inline RPC_SERVER_INTERFACE s_interface;
    static inline std::filesystem::path s_folder;
    RPC_BINDING_HANDLE m_binding = nullptr;
};

} // namespace contracttest
