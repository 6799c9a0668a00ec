// The registry, share, file and event-log families as programs call them: this test process
// acts as the lab's workstation (VTARN_LAB set) and calls real ntnode processes.
#include "ntsim/lab/LabLayout.h"
#include "ntsim/node/control/NodeControlClient.h"
#include "ntsim/node/core/FaultInjector.h"
#include "ntsim/node/endpoints/EndpointMapFamily.h"
#include "ntsim/node/eventlog/EventLogStore.h"
#include "ntsim/node/registry/RegistryImage.h"
#include "platform/eventlog/EventLog.h"
#include "platform/files/Files.h"
#include "platform/files/NtPath.h"
#include "platform/lab/ControlWire.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/lab/NodeConnection.h"
#include "platform/registry/Registry.h"
#include "platform/rpc/EndpointMapClient.h"
#include "platform/rpc/Rpc.h"
#include "platform/shares/NetShare.h"
#include "platform/text/Utf16.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"
#include "tests/lab/support/NodeProcesses.h"
#include "tests/lab/support/TempLab.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace env = platform::lab;
using labtest::ScopedVariable;

// Drives the registry, share, file-copy, event-log, node-control and endpoint-map calls from this
// test process against ntnode processes, then checks both the returned statuses and the files each
// computer keeps under state/<computer> in the lab folder. The RemoteFamilies fixture writes a
// standard lab with three free ports, points the lab variable at it, clears the computer and
// account variables, and starts NODE1; NODE2 stays down unless a test starts it, which gives the
// not-answering cases. Setting the computer and computer-folder variables makes later calls act as
// a process of NODE1, and the account variable changes which account the calls claim.
const WCHAR kCurrentVersion[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
const WCHAR kServerParameters[] = u"SYSTEM\\CurrentControlSet\\Services\\LanmanServer\\Parameters";

class RemoteFamilies : public testing::Test {
protected:
    // Members are initialised in declaration order, so m_lab and m_ports exist before
    // m_labVariable; the comma expression writes the standard lab files with those ports before
    // the folder path becomes the variable's value, and m_nodes is built last from the finished
    // lab.
    RemoteFamilies()
        : m_ports(labtest::FreePorts(3)),
          m_labVariable(env::kLabVariable, (m_lab.WriteStandard(m_ports), m_lab.Folder().string())),
          m_computerVariable(env::kComputerVariable, std::nullopt),
          m_accountVariable(env::kAccountVariable, std::nullopt), m_nodes(m_lab) {
        m_nodes.Start("NODE1");
    }

    // Reads a value of NODE1's registry as the console does (connect, open, query).
    LSTATUS ReadValue(const WCHAR* key, const WCHAR* name, std::vector<BYTE>& data, DWORD& type) {
        HKEY root = nullptr;
        LSTATUS status = RegConnectRegistryW(u"NODE1", HKEY_LOCAL_MACHINE, &root);
        // A failed connect is returned as is, with no handle to close.
        if (status != ERROR_SUCCESS) {
            return status;
        }
        HKEY opened = nullptr;
        status = RegOpenKeyExW(root, key, 0, KEY_READ, &opened);
        if (status == ERROR_SUCCESS) {
            DWORD size = 0;
            // Queries twice: first with no buffer so size receives the byte count, then into data
            // resized to that count. Whatever status opening or querying gives is returned only
            // after both handles are closed.
            status = RegQueryValueExW(opened, name, nullptr, &type, nullptr, &size);
            data.resize(size);
            if (status == ERROR_SUCCESS) {
                status = RegQueryValueExW(opened, name, nullptr, &type, data.data(), &size);
            }
            RegCloseKey(opened);
        }
        RegCloseKey(root);
        return status;
    }

    labtest::TempLab m_lab;
    std::vector<std::uint16_t> m_ports;
    ScopedVariable m_labVariable;
    ScopedVariable m_computerVariable;
    ScopedVariable m_accountVariable;
    labtest::NodeProcesses m_nodes;
};

TEST_F(RemoteFamilies, RegistryReadsSizesAndKeepsAChangeAcrossAnNtnodeRestart) {
    std::vector<BYTE> data;
    DWORD type = 0;
    ASSERT_EQ(ReadValue(kCurrentVersion, u"SystemRoot", data, type), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(data, ntsim::node::StringData(u"C:\\WINNT"));

    HKEY root = nullptr;
    // A name with the leading double backslash connects just as the bare name in ReadValue does.
    ASSERT_EQ(RegConnectRegistryW(u"\\\\NODE1", HKEY_LOCAL_MACHINE, &root), ERROR_SUCCESS);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(root, kServerParameters, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    BYTE small[4];
    DWORD size = sizeof small;
    // A 4-byte buffer is too small for the multi-string, so the call fails with ERROR_MORE_DATA
    // yet still fills in size and type.
    EXPECT_EQ(RegQueryValueExW(key, u"NullSessionPipes", nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_GT(size, sizeof small); // the size it needs
    EXPECT_EQ(type, REG_MULTI_SZ);
    // A missing value gives ERROR_FILE_NOT_FOUND even when only the size is asked for.
    EXPECT_EQ(RegQueryValueExW(key, u"NoSuchValue", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

    std::vector<BYTE> pipes = ntsim::node::MultiStringData({u"tarn", u"COMNAP"});
    ASSERT_EQ(RegSetValueExW(key, u"NullSessionPipes", 0, REG_MULTI_SZ, pipes.data(),
                             static_cast<DWORD>(pipes.size())),
              ERROR_SUCCESS);
    // Both handles are closed before NODE1 stops; the extra close below checks that a closed
    // handle is refused.
    RegCloseKey(key);
    RegCloseKey(root);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE); // closed already

    // Stop must return 0; while NODE1 is down a connect fails with ERROR_BAD_NETPATH, and after
    // the restart the value written above must come back from NODE1's stored registry.
    ASSERT_EQ(m_nodes.Stop("NODE1"), 0);
    EXPECT_EQ(ReadValue(kServerParameters, u"NullSessionPipes", data, type), ERROR_BAD_NETPATH); // down
    m_nodes.Start("NODE1");
    ASSERT_EQ(ReadValue(kServerParameters, u"NullSessionPipes", data, type), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_MULTI_SZ);
    EXPECT_EQ(data, pipes);
}

TEST_F(RemoteFamilies, RegistryKeysAndRefusals) {
    HKEY root = nullptr;
    ASSERT_EQ(RegConnectRegistryW(u"NODE1", HKEY_LOCAL_MACHINE, &root), ERROR_SUCCESS);
    HKEY key = nullptr;
    DWORD disposition = 0;
    // Creating a two-level path under SOFTWARE makes both keys, so the disposition reports a new
    // key.
    ASSERT_EQ(RegCreateKeyExW(root, u"SOFTWARE\\Veltra\\Toolbay", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteKeyW(root, u"SOFTWARE\\Veltra"), ERROR_ACCESS_DENIED); // it has a subkey
    EXPECT_EQ(RegDeleteKeyW(root, u"SOFTWARE\\Veltra\\Toolbay"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(root, u"SOFTWARE\\Veltra\\Toolbay", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

    // The KEY_READ access travels with the handle: a write through it is refused even though this
    // caller may open the same key for writing.
    ASSERT_EQ(RegOpenKeyExW(root, kCurrentVersion, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD value = 1;
    EXPECT_EQ(RegSetValueExW(key, u"X", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof value),
              ERROR_ACCESS_DENIED); // opened for reading only
    RegCloseKey(key);
    RegCloseKey(root);

    // An unknown name and a known but stopped computer give the same status.
    EXPECT_EQ(RegConnectRegistryW(u"NOSUCHPC", HKEY_LOCAL_MACHINE, &root), ERROR_BAD_NETPATH);
    EXPECT_EQ(RegConnectRegistryW(u"NODE2", HKEY_LOCAL_MACHINE, &root), ERROR_BAD_NETPATH); // not started

    // Operator may connect and read but not open a key for full access. Each ScopedVariable holds
    // its value while alive, and the later Stranger one wins while both exist.
    ScopedVariable operatorAccount(env::kAccountVariable, "Operator");
    ASSERT_EQ(RegConnectRegistryW(u"NODE1", HKEY_LOCAL_MACHINE, &root), ERROR_SUCCESS); // reading is allowed
    EXPECT_EQ(RegOpenKeyExW(root, kServerParameters, 0, KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
    RegCloseKey(root);
    ScopedVariable stranger(env::kAccountVariable, "Stranger");
    // An account the lab does not know fails at connect with a logon error, unlike Operator's
    // refusal at the key.
    EXPECT_EQ(RegConnectRegistryW(u"NODE1", HKEY_LOCAL_MACHINE, &root), ERROR_LOGON_FAILURE);
}

TEST_F(RemoteFamilies, ShareAddGetDeleteAndAProgramCopiedThroughTheHiddenShare) {
    WCHAR shareName[] = u"VTARN$";
    WCHAR path[] = u"C:\\WINNT";
    WCHAR computer[] = u"NODE1";
    // Level-2 record: name, a hidden disk share type, no remark, permissions 0x7F, at most two
    // users, no current users, the path, no password.
    SHARE_INFO_2 info{shareName, STYPE_DISKTREE | STYPE_SPECIAL, nullptr, 0x7F, 2, 0, path, nullptr};
    DWORD parmError = 0;
    ASSERT_EQ(NetShareAdd(computer, 2, reinterpret_cast<LPBYTE>(&info), &parmError), NERR_Success);
    // Adding the same record a second time is refused as a duplicate.
    EXPECT_EQ(NetShareAdd(computer, 2, reinterpret_cast<LPBYTE>(&info), &parmError), NERR_DuplicateShare);
    LPBYTE buffer = nullptr;
    ASSERT_EQ(NetShareGetInfo(computer, shareName, 2, &buffer), NERR_Success);
    const auto* got = reinterpret_cast<const SHARE_INFO_2*>(buffer);
    EXPECT_TRUE(platform::WideView(got->shi2_path) == u"C:\\WINNT");
    EXPECT_EQ(got->shi2_type, STYPE_DISKTREE | STYPE_SPECIAL);
    EXPECT_EQ(got->shi2_max_uses, 2u);
    // The level-2 reply is a single buffer the caller releases with NetApiBufferFree.
    EXPECT_EQ(NetApiBufferFree(buffer), NERR_Success);

    fs::path source = m_lab.Folder() / "VtarnSvc.exe";
    // 200000 bytes plus the 3 of "end" give 200003, the size checked after each copy; the exec bit
    // set next must be carried to the copy on NODE1's C drive.
    std::ofstream(source, std::ios::binary) << std::string(200000, 'x') << "end"; // several pieces
    fs::permissions(source, fs::perms(0755));
    // DriveMap turns the host path into the drive-letter path this process sees, which CopyFileW
    // takes as its source.
    std::u16string from = platform::DriveMap({}).ToNt(source);
    const WCHAR target[] = u"\\\\NODE1\\VTARN$\\VtarnSvc.exe";
    ASSERT_TRUE(CopyFileW(from.c_str(), target, FALSE)) << GetLastError();
    // The share's path C:\WINNT resolves to this folder inside NODE1's state.
    fs::path copied = m_lab.Folder() / "state/NODE1/drives/C/WINNT/VtarnSvc.exe";
    EXPECT_EQ(fs::file_size(copied), 200003u);
    EXPECT_NE(fs::status(copied).permissions() & fs::perms::owner_exec, fs::perms::none);
    // With failIfExists FALSE the copy replaces the file already there.
    EXPECT_TRUE(CopyFileW(from.c_str(), target, FALSE)) << "overwrite";

    struct Case {
        const char* what;
        std::u16string from;
        std::u16string to;
        BOOL failIfExists;
        DWORD error;
    };
    // Every row must fail with its own last error; SetLastError(0) before each call keeps a stale
    // error from passing the check. A missing share, folder and computer give different errors,
    // while an unknown computer and a stopped one both give ERROR_BAD_NETPATH.
    const Case cases[] = {
        {"exists", from, target, TRUE, ERROR_FILE_EXISTS},
        {"no such share", from, u"\\\\NODE1\\NOSHARE\\x.exe", FALSE, ERROR_BAD_NET_NAME},
        {"no such folder", from, u"\\\\NODE1\\VTARN$\\nofolder\\x.exe", FALSE, ERROR_PATH_NOT_FOUND},
        {"no such computer", from, u"\\\\NOSUCHPC\\VTARN$\\x.exe", FALSE, ERROR_BAD_NETPATH},
        {"computer not answering", from, u"\\\\NODE2\\VTARN$\\x.exe", FALSE, ERROR_BAD_NETPATH},
        {"no source", from + u".missing", target, FALSE, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(CopyFileW(c.from.c_str(), c.to.c_str(), c.failIfExists)) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }

    // A copy back from the share to a local file.
    std::u16string back = platform::DriveMap({}).ToNt(m_lab.Folder() / "back.exe");
    // failIfExists TRUE is fine because back.exe does not exist yet; the size shows every piece
    // came back.
    ASSERT_TRUE(CopyFileW(target, back.c_str(), TRUE)) << GetLastError();
    EXPECT_EQ(fs::file_size(m_lab.Folder() / "back.exe"), 200003u);

    // Deleting through the share removes NODE1's file, so a second delete reports
    // ERROR_FILE_NOT_FOUND.
    ASSERT_TRUE(DeleteFileW(target)) << GetLastError();
    EXPECT_FALSE(fs::exists(copied));
    EXPECT_FALSE(DeleteFileW(target));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // Once the share is gone, lookups and a second delete give NERR_NetNameNotFound, while an
    // unknown computer gives ERROR_BAD_NETPATH.
    EXPECT_EQ(NetShareDel(computer, shareName, 0), NERR_Success);
    EXPECT_EQ(NetShareGetInfo(computer, shareName, 2, &buffer), NERR_NetNameNotFound);
    EXPECT_EQ(NetShareDel(computer, shareName, 0), NERR_NetNameNotFound);
    WCHAR missing[] = u"NOSUCHPC";
    EXPECT_EQ(NetShareGetInfo(missing, shareName, 2, &buffer), ERROR_BAD_NETPATH);
}

TEST_F(RemoteFamilies, SharesRefuseNonAdministratorsAndBadRecords) {
    WCHAR computer[] = u"NODE1";
    WCHAR shareName[] = u"DATA";
    WCHAR missingPath[] = u"C:\\NOWHERE";
    SHARE_INFO_2 info{shareName, STYPE_DISKTREE, nullptr, 0, SHI_USES_UNLIMITED, 0, missingPath, nullptr};
    DWORD parmError = 0;
    // A path that does not exist on NODE1 is refused as NERR_UnknownDevDir.
    EXPECT_EQ(NetShareAdd(computer, 2, reinterpret_cast<LPBYTE>(&info), &parmError), NERR_UnknownDevDir);
    WCHAR badName[] = u"A\\B";
    info.shi2_netname = badName;
    // A backslash in the share name is refused, and parmError names the netname field as the bad
    // one.
    EXPECT_EQ(NetShareAdd(computer, 2, reinterpret_cast<LPBYTE>(&info), &parmError), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(parmError, SHARE_NETNAME_PARMNUM);
    // Adding at level 1 gives ERROR_INVALID_LEVEL.
    EXPECT_EQ(NetShareAdd(computer, 1, reinterpret_cast<LPBYTE>(&info), &parmError), ERROR_INVALID_LEVEL);

    ScopedVariable operatorAccount(env::kAccountVariable, "Operator");
    WCHAR admin[] = u"ADMIN$";
    LPBYTE buffer = nullptr;
    // As Operator, level 2 of ADMIN$, which carries its path and permissions, is denied while
    // level 1 is answered; deleting the share and copying into it are refused as well.
    EXPECT_EQ(NetShareGetInfo(computer, admin, 2, &buffer), ERROR_ACCESS_DENIED);
    ASSERT_EQ(NetShareGetInfo(computer, admin, 1, &buffer), NERR_Success);
    EXPECT_EQ(reinterpret_cast<SHARE_INFO_1*>(buffer)->shi1_type, STYPE_DISKTREE | STYPE_SPECIAL);
    NetApiBufferFree(buffer);
    EXPECT_EQ(NetShareDel(computer, admin, 0), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(CopyFileW(u"Z:\\etc\\hostname", u"\\\\NODE1\\ADMIN$\\x", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(RemoteFamilies, PlannedFailureHitsTheNextCopyOnly) {
    WCHAR computer[] = u"NODE1";
    WCHAR admin[] = u"ADMIN$";
    LPBYTE buffer = nullptr;
    // A level-0 lookup first shows NODE1 answers and ADMIN$ exists before the fault is planned.
    ASSERT_EQ(NetShareGetInfo(computer, admin, 0, &buffer), NERR_Success);
    NetApiBufferFree(buffer);
    std::string message;
    // Plan writes a fault for CopyFileW into NODE1's faults folder; the next copy fails with that
    // error and the one after succeeds, so one call uses the fault up.
    ASSERT_TRUE(ntsim::node::FaultInjector::Plan(m_lab.Folder() / "state/NODE1/faults", "CopyFileW",
                                                 ERROR_NETNAME_DELETED, message));
    fs::path source = m_lab.Folder() / "file.txt";
    std::ofstream(source) << "text";
    std::u16string from = platform::DriveMap({}).ToNt(source);
    const WCHAR target[] = u"\\\\NODE1\\ADMIN$\\file.txt";
    EXPECT_FALSE(CopyFileW(from.c_str(), target, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_NETNAME_DELETED);
    EXPECT_TRUE(CopyFileW(from.c_str(), target, FALSE)) << GetLastError();
}

TEST_F(RemoteFamilies, EventsAreWrittenToTheComputersLog) {
    HANDLE source = RegisterEventSourceW(u"NODE1", u"VtarnService");
    ASSERT_NE(source, nullptr) << GetLastError();
    LPCWSTR strings[] = {u"VtarnService error: 5", u"SetServiceStatus"};
    ASSERT_TRUE(ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 2, 0, strings, nullptr))
        << GetLastError();
    // Claiming one string while passing no string array is refused with ERROR_INVALID_PARAMETER
    // and writes no record, which is why the log holds a single event below.
    EXPECT_FALSE(ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 1, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(DeregisterEventSource(source));
    // A handle already deregistered is refused.
    EXPECT_FALSE(DeregisterEventSource(source));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    // Reads NODE1's log file directly rather than through the event-log calls.
    std::vector<ntsim::node::EventRecord> events =
        ntsim::node::EventLogStore::ReadAll(m_lab.Folder() / "state/NODE1/eventlog.toml");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].source == u"VtarnService");
    EXPECT_EQ(events[0].type, EVENTLOG_ERROR_TYPE);
    ASSERT_EQ(events[0].strings.size(), 2u);
    EXPECT_TRUE(events[0].strings[1] == u"SetServiceStatus");
    // The record keeps the account of the caller that reported the event.
    EXPECT_EQ(events[0].user, "Administrator");

    // With NODE2 down, event sources fail with RPC_S_SERVER_UNAVAILABLE, not the ERROR_BAD_NETPATH
    // the registry and share calls give.
    EXPECT_EQ(RegisterEventSourceW(u"NODE2", u"VtarnService"), nullptr);
    EXPECT_EQ(GetLastError(), RPC_S_SERVER_UNAVAILABLE);
}

TEST_F(RemoteFamilies, ComputersOwnProcessesActAsItsSystemAndAsNobodyElsewhere) {
    m_nodes.Start("NODE2");
    // With these two variables set, this process counts as one of NODE1's own: HKEY_LOCAL_MACHINE
    // opens NODE1's registry without a connect, and writes are allowed.
    ScopedVariable computer(env::kComputerVariable, "NODE1");
    ScopedVariable folder(env::kComputerDirVariable, (m_lab.Folder() / "state/NODE1").string());

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kServerParameters, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    std::vector<BYTE> pipes = ntsim::node::MultiStringData({u"tarn"});
    EXPECT_EQ(RegSetValueExW(key, u"NullSessionPipes", 0, REG_MULTI_SZ, pipes.data(),
                             static_cast<DWORD>(pipes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);

    // Toward another computer NODE1's own process goes as nobody, so NODE2 refuses both its
    // registry and its ADMIN$ share.
    HKEY root = nullptr;
    EXPECT_EQ(RegConnectRegistryW(u"NODE2", HKEY_LOCAL_MACHINE, &root),
              ERROR_ACCESS_DENIED); // a null session
    WCHAR node2[] = u"NODE2";
    WCHAR admin[] = u"ADMIN$";
    LPBYTE buffer = nullptr;
    EXPECT_EQ(NetShareGetInfo(node2, admin, 0, &buffer), ERROR_ACCESS_DENIED);

    // A null server name means this process's own computer, so the event lands in NODE1's log,
    // recorded under SYSTEM.
    HANDLE source = RegisterEventSourceW(nullptr, u"VtarnService");
    ASSERT_NE(source, nullptr) << GetLastError();
    LPCWSTR strings[] = {u"started"};
    EXPECT_TRUE(ReportEventW(source, EVENTLOG_INFORMATION_TYPE, 0, 7, nullptr, 1, 0, strings, nullptr));
    DeregisterEventSource(source);
    std::vector<ntsim::node::EventRecord> events =
        ntsim::node::EventLogStore::ReadAll(m_lab.Folder() / "state/NODE1/eventlog.toml");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].user, "SYSTEM");

    WCHAR program[1024];
    DWORD length = GetModuleFileNameW(nullptr, program, 1024);
    std::u16string_view name(program, length);
    // The program path is given on the Z: host drive and ends in the test binary's name.
    EXPECT_TRUE(name.starts_with(u"Z:\\") && name.ends_with(u"\\test_lab")) << platform::ToUtf8(name);
    WCHAR small[4];
    // A 4-character buffer gets three characters and a terminator, so the return equals the buffer
    // size with ERROR_INSUFFICIENT_BUFFER and the text reads Z:\.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 4u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_TRUE(std::u16string_view(small) == u"Z:\\");

    // A copy between this computer's own drives and the host drive, without the network.
    std::ofstream(m_lab.Folder() / "local.txt") << "local";
    std::u16string from = platform::DriveMap({}).ToNt(m_lab.Folder() / "local.txt");
    // SetErrorMode returns the previous mode: 0 first, then the mode set here.
    EXPECT_EQ(SetErrorMode(SEM_FAILCRITICALERRORS), 0u);
    // The target is written with lower-case winnt yet lands in the existing WINNT folder with the
    // name Local.txt as given; the delete below matches it with yet another case.
    ASSERT_TRUE(CopyFileW(from.c_str(), u"C:\\winnt\\Local.txt", TRUE)) << GetLastError();
    EXPECT_EQ(SetErrorMode(0), SEM_FAILCRITICALERRORS);
    EXPECT_TRUE(fs::exists(m_lab.Folder() / "state/NODE1/drives/C/WINNT/Local.txt"));
    EXPECT_FALSE(CopyFileW(from.c_str(), u"D:\\Local.txt", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND); // NODE1 has no drive D
    EXPECT_TRUE(DeleteFileW(u"C:\\WINNT\\local.TXT"));
    EXPECT_FALSE(DeleteFileW(u"C:\\WINNT\\local.TXT"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Node control tells a computer's inner state (its lab folder, process ids, share paths): to the
// lab's own tools and to the computer's administrators, not to an anonymous caller or another
// account.
TEST_F(RemoteFamilies, NodeControlAnswersOnlyTheLabsToolsAndAdministrators) {
    namespace controlwire = platform::controlwire;
    // PingNode and FetchNodeStatus go through the lab layout as the lab's tools do, and both
    // succeed with a process id and a status document holding pid.
    platform::lab::LabNetwork network = platform::lab::LoadLabNetwork(m_lab.Folder() / "network.toml");
    const platform::lab::ComputerDef& node1 = *network.FindComputer("NODE1");
    ntsim::lab::LabLayout layout(m_lab.Folder());
    controlwire::PingReply ping;
    EXPECT_EQ(ntsim::node::PingNode(layout, node1, ping), RPC_S_OK);
    EXPECT_NE(ping.processId, 0u);
    toml::table document;
    EXPECT_EQ(ntsim::node::FetchNodeStatus(layout, node1, document), RPC_S_OK);
    EXPECT_TRUE(document.contains("pid"));

    struct Case {
        const char* caller;
        std::optional<std::string> account; // nullopt: a null session
        DWORD status;
    };
    // Refused callers still get RPC_S_OK for the call itself; the refusal is in the reply's
    // status, with processId left zero and the document left empty.
    const Case cases[] = {
        {"anonymous", std::nullopt, ERROR_ACCESS_DENIED},
        {"an account that does not administer NODE1", "Operator", ERROR_ACCESS_DENIED},
        {"an administrator of NODE1", "Administrator", ERROR_SUCCESS},
    };
    const RPC_CLIENT_INTERFACE control = platform::lab::ClientInterface(controlwire::kInterfaceId);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        ScopedVariable account(env::kAccountVariable, c.account);
        platform::lab::NodeConnection connection;
        ASSERT_EQ(connection.Open(u"NODE1"), ERROR_SUCCESS);
        controlwire::ControlRequest request;
        // A null session sends the request with no proof. Prove runs again before the status call
        // so that call carries its own proof, not the ping's.
        if (c.account) {
            ASSERT_EQ(connection.Prove(request.proof), RPC_S_OK);
        }
        controlwire::PingReply reply;
        ASSERT_EQ(connection.Call(control, controlwire::kPing, request, reply), RPC_S_OK);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.processId != 0, c.status == ERROR_SUCCESS);
        if (c.account) {
            ASSERT_EQ(connection.Prove(request.proof), RPC_S_OK);
        }
        controlwire::StatusDocumentReply status;
        ASSERT_EQ(connection.Call(control, controlwire::kStatus, request, status), RPC_S_OK);
        EXPECT_EQ(status.status, c.status);
        EXPECT_EQ(status.document.empty(), c.status != ERROR_SUCCESS);
    }
}

// A change of NODE1's endpoint map with the proof given, sent as any client can send it: the
// map's status, or the call's own when it failed.
DWORD ChangeNode1Map(rpc::epmap::Procedure procedure, const platform::logon::Proof& proof,
                     const rpc::epmap::Entry& entry) {
    // Uses NODE1's address from the lab rather than the endpoint map and writes the request by
    // hand, proof first and then the entry. For host h and port 49152 the binding text is
    // ncacn_ip_tcp:h[49152].
    platform::lab::ComputerAddress node1;
    if (platform::lab::FindComputer(u"NODE1", node1) != ERROR_SUCCESS) {
        return ERROR_BAD_NETPATH;
    }
    std::u16string text = u"ncacn_ip_tcp:" + platform::ToUtf16(node1.host) + u"[" +
                          platform::ToUtf16(std::to_string(node1.port)) + u"]";
    RPC_BINDING_HANDLE binding = nullptr;
    if (RPC_STATUS status = RpcBindingFromStringBindingW(text.data(), &binding); status != RPC_S_OK) {
        return static_cast<DWORD>(status);
    }
    rpc::Bytes request;
    rpc::NdrWriter writer(request);
    rpc::epmap::WriteProof(writer, proof);
    rpc::epmap::WriteEntry(writer, entry);
    const RPC_CLIENT_INTERFACE map = platform::lab::ClientInterface(rpc::epmap::kInterfaceId);
    rpc::Bytes reply;
    // The binding is freed once the call returns; the map's status is read from the reply only
    // when the call succeeded, so a failed call or an unreadable reply returns the RPC status
    // instead.
    RPC_STATUS status = NdrClientCall(binding, &map, procedure, request, reply);
    RpcBindingFree(&binding);
    std::uint32_t mapStatus = 0;
    rpc::NdrReader reader(reply);
    if (status == RPC_S_OK) {
        status = reader.ReadLong(mapStatus);
    }
    return status == RPC_S_OK ? mapStatus : static_cast<DWORD>(status);
}

rpc::epmap::Entry EntryOf(std::uint32_t processId, std::uint16_t tag = 0) {
    rpc::epmap::Entry entry;
    // The tag fills the second field of the interface id, so entries with different tags differ
    // only there and count as separate entries of one process.
    entry.interfaceId = {{0x7a11e5e5, tag, 0x4000, {1, 2, 3, 4, 5, 6, 7, 8}}, {1, 0}};
    entry.protseq = u"ncacn_ip_tcp";
    entry.endpoint = u"40000";
    entry.processId = processId;
    return entry;
}

std::size_t EntriesOf(std::uint32_t processId) {
    std::vector<rpc::epmap::Entry> entries;
    // Lists NODE1's whole map and counts the entries held by processId; a failed listing is
    // recorded as a test failure here.
    EXPECT_EQ(rpc::ListEndpoints(u"NODE1", entries), RPC_S_OK);
    return static_cast<std::size_t>(std::count_if(
        entries.begin(), entries.end(), [&](const auto& entry) { return entry.processId == processId; }));
}

// The endpoint map takes changes from the computer's own processes and its administrators only;
// an entry belongs to a live process, which can hold only its share of the table.
TEST_F(RemoteFamilies, EndpointMapChangesComeFromTheComputersOwnProcessesForLiveProcesses) {
    const auto self = static_cast<std::uint32_t>(::getpid());
    {
        SCOPED_TRACE("callers from elsewhere");
        // An empty proof and an Operator proof are both refused, and the map holds nothing for
        // this process afterwards.
        EXPECT_EQ(ChangeNode1Map(rpc::epmap::EpInsert, {}, EntryOf(self)), ERROR_ACCESS_DENIED);
        ScopedVariable account(env::kAccountVariable, "Operator");
        platform::lab::NodeConnection connection;
        ASSERT_EQ(connection.Open(u"NODE1"), ERROR_SUCCESS);
        platform::logon::Proof operatorProof;
        ASSERT_EQ(connection.Prove(operatorProof), RPC_S_OK);
        EXPECT_EQ(ChangeNode1Map(rpc::epmap::EpInsert, operatorProof, EntryOf(self)), ERROR_ACCESS_DENIED);
        EXPECT_EQ(EntriesOf(self), 0u);
    }
    {
        SCOPED_TRACE("an administrator of NODE1");
        platform::lab::NodeConnection connection;
        ASSERT_EQ(connection.Open(u"NODE1"), ERROR_SUCCESS);
        platform::logon::Proof administrator;
        ASSERT_EQ(connection.Prove(administrator), RPC_S_OK);
        EXPECT_EQ(ChangeNode1Map(rpc::epmap::EpInsert, administrator, EntryOf(self)), ERROR_SUCCESS);
        // A new proof is taken before the delete, as in the node-control test.
        ASSERT_EQ(connection.Prove(administrator), RPC_S_OK);
        EXPECT_EQ(ChangeNode1Map(rpc::epmap::EpDelete, administrator, EntryOf(self)), ERROR_SUCCESS);
    }

    ScopedVariable computer(env::kComputerVariable, "NODE1");
    ScopedVariable folder(env::kComputerDirVariable, (m_lab.Folder() / "state/NODE1").string());
    // From here the calls go as NODE1's own process, with no proof; an entry with process id 0
    // belongs to no process and is refused.
    EXPECT_EQ(rpc::InsertEndpoint(EntryOf(0)), ERROR_INVALID_PARAMETER); // no process
    // Tags 0 to kMaxEntriesPerProcess-1 give distinct entries that fill this process's share; the
    // next tag, fullShare, is refused with RPC_S_OUT_OF_RESOURCES.
    for (std::uint16_t tag = 0; tag < ntsim::node::EndpointTable::kMaxEntriesPerProcess; ++tag) {
        ASSERT_EQ(rpc::InsertEndpoint(EntryOf(self, tag)), RPC_S_OK);
    }
    auto fullShare = static_cast<std::uint16_t>(ntsim::node::EndpointTable::kMaxEntriesPerProcess);
    EXPECT_EQ(rpc::InsertEndpoint(EntryOf(self, fullShare)), RPC_S_OUT_OF_RESOURCES);
    EXPECT_EQ(rpc::InsertEndpoint(EntryOf(self, 0)), RPC_S_OK); // its own entries it may still replace

    // Another process of the computer still registers, and its entry goes when it ends.
    pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    const auto other = static_cast<std::uint32_t>(child);
    // The child is a live process of this host, so its entry is accepted; after kill and waitpid
    // reap it, the map no longer lists the entry.
    EXPECT_EQ(rpc::InsertEndpoint(EntryOf(other, 1000)), RPC_S_OK);
    EXPECT_EQ(EntriesOf(other), 1u);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(EntriesOf(other), 0u);
}

} // namespace
