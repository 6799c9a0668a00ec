// The local security policy of a lab computer, read by its own processes: the primary domain as
// the computer's profile gives it, and the refusals the profile can ask for.
#include "platform/lab/LabEnvironment.h"
#include "platform/lsa/Lsa.h"
#include "tests/lab/support/NodeProcesses.h"
#include "tests/lab/support/TempLab.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <optional>
#include <string>

namespace {

namespace env = platform::lab;

// This process as a process of NODE1 of a lab written from the standard one and `profile`.
class Node1Process {
public:
    // The comma expression writes the standard lab with three ports and NODE1's machine.toml
    // before m_lab sets the lab variable to the folder; this needs m_temp declared, and so
    // constructed, before m_lab, and the reverse order of destruction restores both variables
    // before the folder goes.
    explicit Node1Process(const std::string& profile)
        : m_lab((m_temp.WriteStandard({27001, 27002, 27003}), m_temp.Write("NODE1/machine.toml", profile),
                 env::kLabVariable),
                m_temp.Folder().string()),
          m_computer(env::kComputerVariable, "NODE1") {}

private:
    labtest::TempLab m_temp;
    labtest::ScopedVariable m_lab;
    labtest::ScopedVariable m_computer;
};

// open and query are the statuses LsaOpenPolicy and LsaQueryInformationPolicy must return; member
// says whether the answer carries a domain SID.
struct DomainCase {
    const char* title;
    const char* profile;
    NTSTATUS open;
    NTSTATUS query;
    const char16_t* name; // when the query succeeds
    bool member;
};

// An empty profile takes the domain as the name directory spells it, TARNDOM, while a domain in
// the profile keeps the case it was written in; a workgroup or a bare [membership] gives a name
// without a SID, and the [lsa] failure key makes one of the two calls refuse.
const DomainCase kDomainCases[] = {
    {"DomainFromTheNameDirectory", "", STATUS_SUCCESS, STATUS_SUCCESS, u"TARNDOM", true},
    {"DomainOfTheProfile", "[membership]\ndomain = \"tarndom\"\n", STATUS_SUCCESS, STATUS_SUCCESS, u"tarndom",
     true},
    {"Workgroup", "[membership]\nworkgroup = \"LABGROUP\"\n", STATUS_SUCCESS, STATUS_SUCCESS, u"LABGROUP",
     false},
    {"StandAlone", "[membership]\n", STATUS_SUCCESS, STATUS_SUCCESS, u"", false},
    {"OpenRefused", "[lsa]\nfailure = \"open\"\n", STATUS_ACCESS_DENIED, STATUS_SUCCESS, nullptr, false},
    {"QueryRefused", "[lsa]\nfailure = \"query\"\n", STATUS_SUCCESS, STATUS_ACCESS_DENIED, nullptr, false},
};

class PrimaryDomain : public testing::TestWithParam<DomainCase> {};

TEST_P(PrimaryDomain, AnswersAsTheProfileSays) {
    const DomainCase& c = GetParam();
    Node1Process process(c.profile);
    LSA_OBJECT_ATTRIBUTES attributes{};
    LSA_HANDLE policy = nullptr;
    // A null system name asks for this computer's own policy; when the open is expected to fail,
    // nothing more is checked.
    ASSERT_EQ(LsaOpenPolicy(nullptr, &attributes, POLICY_VIEW_LOCAL_INFORMATION, &policy), c.open);
    if (c.open != STATUS_SUCCESS) {
        return;
    }
    PVOID buffer = nullptr;
    ASSERT_EQ(LsaQueryInformationPolicy(policy, PolicyPrimaryDomainInformation, &buffer), c.query);
    // The handle is closed before the buffer is read, so the buffer must stay valid after the
    // policy handle is gone.
    EXPECT_EQ(LsaClose(policy), STATUS_SUCCESS);
    if (c.query != STATUS_SUCCESS) {
        return;
    }
    const auto* info = static_cast<const POLICY_PRIMARY_DOMAIN_INFO*>(buffer);
    // Name.Length counts bytes and the text need not be terminated, so the string is built from
    // the length: 14 bytes for TARNDOM give 7 characters.
    EXPECT_EQ(std::u16string(info->Name.Buffer, info->Name.Length / sizeof(WCHAR)), c.name);
    EXPECT_EQ(info->Sid != nullptr, c.member);
    EXPECT_EQ(LsaFreeMemory(buffer), STATUS_SUCCESS);
    // A buffer already freed is recognised and refused rather than freed a second time.
    EXPECT_EQ(LsaFreeMemory(buffer), STATUS_INVALID_PARAMETER); // freed once only
}

// Each instantiation is named after its case's title, so a failure names the profile that caused
// it.
INSTANTIATE_TEST_SUITE_P(Profiles, PrimaryDomain, testing::ValuesIn(kDomainCases),
                         [](const testing::TestParamInfo<DomainCase>& param) { return param.param.title; });

// Uses the lab kept under the source tree rather than a temporary one, and points the computer
// variable at each node in turn.
TEST(LsaPolicy, BothNodesOfTheDefaultLabAreMembersOfOneDomain) {
    labtest::ScopedVariable lab(env::kLabVariable,
                                (std::filesystem::path(TARN_SOURCE_DIR) / "labs/default").string());
    for (const char* node : {"NODE1", "NODE2"}) {
        labtest::ScopedVariable computer(env::kComputerVariable, node);
        LSA_OBJECT_ATTRIBUTES attributes{};
        LSA_HANDLE policy = nullptr;
        ASSERT_EQ(LsaOpenPolicy(nullptr, &attributes, POLICY_VIEW_LOCAL_INFORMATION, &policy),
                  STATUS_SUCCESS);
        PVOID buffer = nullptr;
        ASSERT_EQ(LsaQueryInformationPolicy(policy, PolicyPrimaryDomainInformation, &buffer), STATUS_SUCCESS);
        LsaClose(policy);
        const auto* info = static_cast<const POLICY_PRIMARY_DOMAIN_INFO*>(buffer);
        EXPECT_EQ(std::u16string(info->Name.Buffer, info->Name.Length / sizeof(WCHAR)), u"TARNDOM") << node;
        EXPECT_NE(info->Sid, nullptr) << node;
        LsaFreeMemory(buffer);
    }
}

TEST(LsaPolicy, RefusesWhatItCannotServe) {
    Node1Process process("");
    LSA_OBJECT_ATTRIBUTES attributes{};
    LSA_HANDLE policy = nullptr;

    // LSA strings count bytes, without the terminator in Length and with it in MaximumLength:
    // NODE2 has 5 characters, so Length is 10 and MaximumLength 12.
    WCHAR other[] = u"NODE2";
    LSA_UNICODE_STRING remote{sizeof(other) - sizeof(WCHAR), sizeof(other), other};
    EXPECT_EQ(LsaOpenPolicy(&remote, &attributes, POLICY_VIEW_LOCAL_INFORMATION, &policy),
              STATUS_NOT_SUPPORTED);

    // Opened without the right to view, the query is refused; a closed handle is no handle.
    ASSERT_EQ(LsaOpenPolicy(nullptr, &attributes, 0, &policy), STATUS_SUCCESS);
    PVOID buffer = nullptr;
    EXPECT_EQ(LsaQueryInformationPolicy(policy, PolicyPrimaryDomainInformation, &buffer),
              STATUS_ACCESS_DENIED);
    // On this handle without view rights, another information class is refused as an invalid
    // parameter rather than as access denied.
    EXPECT_EQ(LsaQueryInformationPolicy(policy, PolicyAccountDomainInformation, &buffer),
              STATUS_INVALID_PARAMETER);
    EXPECT_EQ(LsaClose(policy), STATUS_SUCCESS);
    // A second close of the same handle is refused, and the handle is no longer accepted by
    // queries.
    EXPECT_EQ(LsaClose(policy), STATUS_INVALID_HANDLE);
    EXPECT_EQ(LsaQueryInformationPolicy(policy, PolicyPrimaryDomainInformation, &buffer),
              STATUS_INVALID_HANDLE);
}

TEST(LsaPolicy, WithoutALabThereIsNoPolicy) {
    // With the lab variable unset there is no computer to describe, and the open fails with
    // STATUS_INTERNAL_DB_ERROR instead of answering with any default policy.
    labtest::ScopedVariable noLab(env::kLabVariable, std::nullopt);
    LSA_OBJECT_ATTRIBUTES attributes{};
    LSA_HANDLE policy = nullptr;
    EXPECT_EQ(LsaOpenPolicy(nullptr, &attributes, POLICY_VIEW_LOCAL_INFORMATION, &policy),
              STATUS_INTERNAL_DB_ERROR);
}

} // namespace
