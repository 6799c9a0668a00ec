// vtarn --batch as a script runs it, from the build tree: its exit statuses, its JSON, and where
// its lines go.
#include "console/store/DocumentFile.h"
#include "platform/clock/Clock.h"
#include "platform/lab/LabEnvironment.h"
#include "tests/batch/BatchRun.h"
#include "tests/lab/support/NodeProcesses.h"
#include "tests/lab/support/TempLab.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;
using console::store::CMDIEXAMPLEDoc;
using console::store::ReportCategory;

using batchtest::Outcome;
using batchtest::ReadText;

// Each test constructs its own fixture, and so its own TempLab, whose folder holds every file the
// test writes and the redirected output of vtarn.
class VtarnBatch : public testing::Test {
protected:
    // Runs vtarn with `arguments` (shell words) and the environment of `environment` (shell
    // assignments), its standard output and standard error kept apart.
    Outcome Vtarn(const std::string& arguments, const std::string& environment = "") const {
        return batchtest::RunVtarn(m_lab.Folder(), arguments, environment);
    }

    // Whether python's JSON tool accepts the file.
    static bool JsonToolAccepts(const fs::path& path) {
        // The second result of RunCommand is the exit status; json.tool exits 0 only when the file
        // parses, and its echo is discarded.
        return labtest::RunCommand("python3 -m json.tool " + path.string() + " >/dev/null").second == 0;
    }

    std::string Path(const std::string& name) const { return (m_lab.Folder() / name).string(); }

    void Save(const std::string& name, const CMDIEXAMPLEDoc& document) const {
        std::string message;
        // ASSERT_TRUE in a void helper returns from this helper only on failure, not from the
        // calling test; the message from SaveDocumentFile is shown with it.
        ASSERT_TRUE(console::store::SaveDocumentFile(m_lab.Folder() / name, document, message)) << message;
    }

    labtest::TempLab m_lab;
};

TEST_F(VtarnBatch, BadArgumentsGiveTheUsageAnd64) {
    // Each case is malformed for its own reason: no --config or --node, an unknown option or
    // configuration, a --node with no value, three nodes, one computer named twice (by letter
    // case, or with a leading space and UNC backslashes), a name of backslashes only, --open mixed
    // with run options, an empty --json, both --json and --report on standard output, or --report
    // repeated. These are shell words, so the shell removes the quotes and halves the doubled
    // backslashes.
    const char* cases[] = {
        "--batch",
        "--batch --frobnicate",
        "--batch --config tessel",
        "--batch --config nowhere --node NODE1",
        "--batch --config tessel --node",
        "--batch --config tessel --node A --node B --node C",
        "--batch --config tessel --node node1 --node NODE1",
        "--batch --config tessel --node node1 --node ' \\\\NODE1'", // its UNC form is the same computer
        "--batch --config tessel --node '\\\\'",                    // no name left
        "--batch --config tessel --open report.tarn",
        "--batch --open report.tarn --node NODE1",
        "--batch --open a --open b",
        "--batch --open a --json ''",
        "--batch --open a --json - --report -",
        "--batch --open a --report a.txt --report b.txt",
    };
    for (const char* arguments : cases) {
        const Outcome outcome = Vtarn(arguments);
        EXPECT_EQ(outcome.status, 64) << arguments;
        EXPECT_NE(outcome.err.find("usage: vtarn --batch"), std::string::npos)
            << arguments << ": " << outcome.err;
        EXPECT_EQ(outcome.out, "") << arguments;
    }
}

TEST_F(VtarnBatch, HelpDescribesEveryOption) {
    // Both forms must list the options and the exit statuses 64, 65 and 69 on standard output.
    for (const char* arguments : {"--batch --help", "--help"}) {
        const Outcome outcome = Vtarn(arguments);
        EXPECT_EQ(outcome.status, 0) << arguments;
        for (const char* option :
             {"--config", "--node", "--open", "--save", "--json", "--report", "--help", "64", "65", "69"}) {
            EXPECT_NE(outcome.out.find(option), std::string::npos) << arguments << " lacks " << option;
        }
    }
}

TEST_F(VtarnBatch, AFileThatIsNoReportGives65AndTheReason) {
    // Three bytes make a file too short to be a report; missing.tarn is never created.
    std::ofstream(Path("short.tarn")) << "abc";
    struct Case {
        std::string file;
        const char* reason;
    };
    for (const Case& c :
         {Case{Path("missing.tarn"), "missing.tarn: cannot be read"},
          Case{Path("short.tarn"), "short.tarn: is not a valid report: the file ends early"}}) {
        // Standard output is the JSON destination here, and it must stay empty when the file is
        // rejected.
        const Outcome outcome = Vtarn("--batch --open " + c.file + " --json -");
        EXPECT_EQ(outcome.status, 65) << c.file;
        EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
}

// Saved reports opened again: the exit status follows the report's verdict, the JSON holds every
// line as stored (node 2 too, in a one-node report), and --save writes the same bytes back.
TEST_F(VtarnBatch, TheExitStatusFollowsTheVerdict) {
    struct Case {
        const char* firstWord;
        int status;
        const char* verdict;
    };
    // Only the first word of SystemSoftware differs between cases, and every other category starts
    // with PASS, so that word alone sets the verdict: PASS gives 0, WARN 1 and FAIL 2.
    for (const Case c : {Case{"PASS", 0, "PASS"}, Case{"WARN", 1, "WARN"}, Case{"FAIL", 2, "FAIL"}}) {
        CMDIEXAMPLEDoc document;
        // Configuration 2 is expected to print as the Marden name checked below.
        document.configuration = 2;
        document.nodeCount = 1;
        for (const ReportCategory category : {ReportCategory::Header, ReportCategory::AdapterSlot,
                                              ReportCategory::Storage, ReportCategory::TcpIp}) {
            document.Lines(1, category) = {u"PASS", u"fine"};
        }
        document.Lines(1, ReportCategory::SystemSoftware) = {std::u16string(c.firstWord, c.firstWord + 4),
                                                             u"quote \" backslash \\ \u00e9"};
        document.NetStatus(1) = u"PASS";
        Save("report.tarn", document);

        const Outcome outcome = Vtarn("--batch --open " + Path("report.tarn") + " --json " +
                                      Path("report.json") + " --save " + Path("again.tarn"));
        EXPECT_EQ(outcome.status, c.status) << c.firstWord << outcome.err;
        EXPECT_EQ(outcome.err, "");
        ASSERT_TRUE(JsonToolAccepts(Path("report.json")));
        const std::string json = ReadText(Path("report.json"));
        EXPECT_NE(json.find(std::string("\"status\": \"") + c.verdict + "\""), std::string::npos) << json;
        EXPECT_NE(json.find("\"configuration_name\": \"Veltra Dornhelm Cluster Marden\""), std::string::npos);
        EXPECT_NE(json.find(R"("quote \" backslash \\ \u00e9")"), std::string::npos) << json;
        EXPECT_NE(json.find("\"number\": 2"), std::string::npos);
        EXPECT_EQ(ReadText(Path("again.tarn")), ReadText(Path("report.tarn")));
    }
}

// --report writes the printed layout: 80 characters a line, the configuration in the page header, a
// node with missing categories red with its error items; to a file or to standard output alone.
TEST_F(VtarnBatch, TheReportPrintsAsPlainText) {
    CMDIEXAMPLEDoc document;
    // Configuration 0 prints as the Tessel name the page must start with. Only Header is filled,
    // so the node is printed as FAIL with the storage error line, and vtarn exits 2.
    document.configuration = 0;
    document.nodeCount = 1;
    document.Lines(1, ReportCategory::Header) = {u"PASS", u"Node 1  :VELTRA V500", u"Hostname  \"NODE1\" ",
                                                 u""};
    Save("report.tarn", document);

    const Outcome toOutput = Vtarn("--batch --open " + Path("report.tarn") + " --report -");
    EXPECT_EQ(toOutput.status, 2) << toOutput.err;
    EXPECT_EQ(toOutput.out.rfind("Veltra Tarn - Veltra Dornhelm Cluster Tessel", 0), 0U) << toOutput.out;
    EXPECT_NE(
        toOutput.out.find("Page  1\n" + std::string(80, '_') + "\n\n\n\nFAIL     Node 1  :VELTRA V500\n"),
        std::string::npos)
        << toOutput.out;
    EXPECT_NE(toOutput.out.find("FAIL       ERROR: Unable to perform Storage Tests.\n"), std::string::npos);

    // Comparing with the standard-output text shows that both destinations get the same bytes.
    const Outcome toFile = Vtarn("--batch --open " + Path("report.tarn") + " --report " + Path("report.txt"));
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(ReadText(Path("report.txt")), toOutput.out);
}

// A lab made from labs/default on free ports, with NODE1 and NODE2 running.
class VtarnBatchOnLab : public VtarnBatch {
protected:
    // The base fixture's m_lab is built before this constructor runs, so m_nodes can be given it.
    // The lab files are written before either node is started.
    VtarnBatchOnLab() : m_nodes(m_lab) {
        m_lab.WriteBasedOn(fs::path(TARN_SOURCE_DIR) / "labs" / "default");
        platform::SetTimeScale(1); // this process only waits for the nodes to answer: not scaled
        m_nodes.Start("NODE1");
        m_nodes.Start("NODE2");
    }

    std::string Environment() const {
        return "VTARN_LAB=" + m_lab.Folder().string() + " VTARN_TIME_SCALE=0.1";
    }

    // Declared before m_nodes, so the variable is set before the node processes are constructed
    // and is restored only after they are destroyed. It holds the same 0.1 that Environment passes
    // to vtarn.
    labtest::ScopedVariable m_scale{platform::lab::kTimeScaleVariable, "0.1"};
    labtest::NodeProcesses m_nodes;
};

TEST_F(VtarnBatchOnLab, ATwoNodeRunWritesItsJsonToStandardOutputAndItsOtherLinesToStandardError) {
    const Outcome outcome =
        Vtarn("--batch --config tessel --node node1 --node NODE2 --save " + Path("run.tarn") + " --json -",
              Environment());
    std::ofstream(Path("run.json")) << outcome.out;
    ASSERT_TRUE(JsonToolAccepts(Path("run.json"))) << outcome.out;
    // Only a status key indented two spaces at the start of a line matches, which is the top level
    // of the JSON. The exit code must then be 0, 1 or 2 for PASS, WARN or FAIL.
    const std::smatch verdict = [&] {
        std::smatch match;
        std::regex_search(outcome.out, match,
                          std::regex("^  \"status\": \"(PASS|WARN|FAIL)\"", std::regex::multiline));
        return match;
    }();
    ASSERT_FALSE(verdict.empty()) << outcome.out;
    const int expected = verdict[1] == "PASS" ? 0 : verdict[1] == "WARN" ? 1 : 2;
    EXPECT_EQ(outcome.status, expected);
    EXPECT_NE(outcome.out.find("\"node_count\": 2"), std::string::npos);
    EXPECT_NE(outcome.out.find("Hostname  \\\"NODE1\\\" "), std::string::npos) << outcome.out;
    for (const char* line :
         {"NODE1: deploying the agent\n", "NODE2: system software tests (procedures 3 and 4)\n",
          "NODE1: pinging the other node's addresses (procedure 8)\n", "NODE2: removing the agent\n",
          "Vtarn RPC Service installed.\n", "Vtarn RPC Service removed.\n"}) {
        EXPECT_NE(outcome.err.find(line), std::string::npos) << line << " missing from:\n" << outcome.err;
    }
    CMDIEXAMPLEDoc saved;
    std::string message;
    EXPECT_TRUE(console::store::OpenDocumentFile(Path("run.tarn"), saved, message)) << message;
    EXPECT_EQ(saved.nodeCount, 2);
    // The default lab's computers pass every category the agent can answer for (their shared disks
    // too), and each pings every address of the other.
    const std::vector<std::u16string> pings[] = {
        {u"PASS", u"ping  10.10.1.12", u"PASS", u"ping  192.168.100.2"},
        {u"PASS", u"ping  10.10.1.11", u"PASS", u"ping  192.168.100.1"},
    };
    for (int node = 1; node <= 2; ++node) {
        SCOPED_TRACE("node " + std::to_string(node));
        for (const ReportCategory category :
             {ReportCategory::Header, ReportCategory::AdapterSlot, ReportCategory::Domain,
              ReportCategory::TcpIp, ReportCategory::Storage, ReportCategory::SystemSoftware}) {
            // ASSERT stops this node's checks before front() is called on an empty category.
            ASSERT_FALSE(saved.Lines(node, category).empty()) << static_cast<int>(category);
            EXPECT_EQ(saved.Lines(node, category).front(), u"PASS") << static_cast<int>(category);
        }
        EXPECT_EQ(saved.NetStatus(node).empty(), false);
        EXPECT_EQ(saved.Lines(node, ReportCategory::Ping), pings[node - 1]);
    }

    // Without JSON on standard output the deployment's lines go there.
    const Outcome oneNode = Vtarn("--batch --config orrin --node NODE1", Environment());
    EXPECT_NE(oneNode.out.find("Vtarn RPC Service installed.\n"), std::string::npos) << oneNode.out;
    // The service lines moved to standard output are not repeated on standard error, while the
    // per-node progress lines stay there.
    EXPECT_EQ(oneNode.err.find("Vtarn RPC Service"), std::string::npos) << oneNode.err;
    EXPECT_NE(oneNode.err.find("NODE1: removing the agent\n"), std::string::npos) << oneNode.err;
}

TEST_F(VtarnBatchOnLab, AComputerThatCannotBeUsedGives69WithTheWizardsText) {
    struct Case {
        const char* name;
        std::string environment;
        std::string arguments;
        const char* message;
    };
    // Each case makes the computer unusable in its own way: a name absent from the lab, a
    // non-administrator account through VTARN_ACCOUNT, no VTARN_LAB at all (env -u drops it from
    // the inherited environment), or a lab whose network.toml has a computer without its port. The
    // last two cases share that broken lab and check two parts of one message.
    const Case cases[] = {
        {"no such computer", Environment(), "--node NODE1 --node NOSUCH",
         "NOSUCH: The specified computer does not exist on the network."},
        {"not an administrator", Environment() + " VTARN_ACCOUNT=Operator", "--node NODE1",
         "NODE1: Access is denied on the specified computer. \n\nPlease make sure you have an administrator "
         "account "
         "on the computer \nwith the same username and password as your current login."},
        {"no lab", "env -u VTARN_LAB", "--node NODE1", "no lab"},
        // The reason, with the file and line, rather than every computer unknown.
        {"a lab that cannot be read", "VTARN_LAB=" + (m_lab.Folder() / "broken").string(), "--node NODE1",
         "the lab cannot be read, so no computer can be reached: "},
        {"the line of the fault", "VTARN_LAB=" + (m_lab.Folder() / "broken").string(), "--node NODE1",
         "network.toml:2"},
    };
    m_lab.Write("broken/network.toml", "# a computer without its port\n[[computer]]\nname = \"NODE1\"\n");
    for (const Case& c : cases) {
        // JSON is requested on standard output in every case, yet that output must stay empty when
        // vtarn exits 69.
        const Outcome outcome = Vtarn("--batch --config tessel " + c.arguments + " --json -", c.environment);
        EXPECT_EQ(outcome.status, 69) << c.name;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.name << ": " << outcome.err;
        EXPECT_EQ(outcome.out, "") << c.name;
    }
}

} // namespace
