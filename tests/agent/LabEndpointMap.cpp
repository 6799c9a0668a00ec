// The endpoint map the agent's servers of this test program register in: that of NODE1 of a
// small lab that runs while the tests do. This process and the programs it starts are processes
// of NODE1 (VTARN_LAB, VTARN_COMPUTER, its state folder and VTARN_NTNODE), since a computer's
// endpoint map takes registrations from its own processes only.
#include "tests/agent/SmallLab.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace agenttest {
namespace {

class LabEndpointMap : public testing::Environment {
public:
    void SetUp() override {
        m_lab = new SmallLab;
        ASSERT_TRUE(m_lab->Started());
        ::setenv("VTARN_NTNODE", m_lab->Node1Address().c_str(), 1);
        ::setenv("VTARN_LAB", m_lab->Folder().c_str(), 1);
        ::setenv("VTARN_COMPUTER", "NODE1", 1);
        ::setenv("VTARN_COMPUTER_DIR", (m_lab->Folder() / "state" / "NODE1").c_str(), 1);
    }

    void TearDown() override {
        for (const char* name : {"VTARN_NTNODE", "VTARN_LAB", "VTARN_COMPUTER", "VTARN_COMPUTER_DIR"}) {
            ::unsetenv(name);
        }
        delete m_lab;
        m_lab = nullptr;
    }

private:
    SmallLab* m_lab = nullptr;
};

[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new LabEndpointMap);

} // namespace
} // namespace agenttest
