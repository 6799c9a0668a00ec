/*
 * Sets up a simulated computer's state when a Node is built. The computer is looked up in the lab
 * network, its state, faults and processes folders are created, and its drive folders get the
 * system tools. Then the stores for registry, shares, files and event log are created, along with
 * the logon authority that holds the machine key. The machine key is read from the state folder,
 * or made at random and written once, so later runs and ntlab's control client share the same key.
 * The stores are created in the constructor body because they use members set in the initializer
 * list.
 */
#include "ntsim/node/core/Node.h"

#include "ntsim/node/core/SystemTools.h"
#include "ntsim/node/registry/RegistryImage.h"
#include "platform/files/UniqueFd.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/lab/LabFileError.h"
#include "platform/shares/NetShare.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace ntsim::node {
namespace {

namespace fs = std::filesystem;
using platform::ToUtf16;

// create_directories succeeds when the folder already exists; any other failure becomes a
// LabFileError naming the folder.
void MakeFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        throw platform::lab::LabFileError(folder.string(), 0, "", "cannot be created: " + error.message());
    }
}

const platform::lab::ComputerDef& FindComputer(const platform::lab::LabNetwork& network,
                                               const std::string& name) {
    // An unknown name throws, so nothing is created for a computer the network lacks.
    const platform::lab::ComputerDef* computer = network.FindComputer(name);
    if (computer == nullptr) {
        throw platform::lab::LabFileError(network.file, 0, "computer",
                                          "no [[computer]] is named \"" + name + "\"");
    }
    return *computer;
}

// Every drive a folder, the system root and its system32 folder inside its drive, with the
// computer's own tools in it.
void PrepareDrives(const lab::LabLayout& layout, const lab::MachineProfile& profile,
                   const platform::DriveMap& drives) {
    // Each drive in the profile gets a folder named by its letter under the computer's drives
    // folder. These folders exist before the system folder is resolved inside one of them.
    for (const lab::DriveDef& drive : profile.storage.drives) {
        MakeFolder(layout.DrivesFolder(profile.computer) / std::string(1, drive.letter));
    }
    platform::NtPathParts parts;
    fs::path systemFolder;
    // The system root must resolve to a path on a local drive; for a system root of C:\WINDOWS,
    // this gives the Linux folder of C:\WINDOWS\system32.
    if (drives.ResolveLocal(ToUtf16(profile.os.systemRoot + "\\system32"), parts, systemFolder) !=
        ERROR_SUCCESS) {
        throw platform::lab::LabFileError(profile.file, 0, "os.system_root", "cannot be made into a folder");
    }
    MakeFolder(systemFolder);
    // Only the tools the profile's TCP/IP section enables are installed; with neither enabled, the
    // list is empty.
    std::vector<std::string> tools;
    if (profile.tcpip.hasIpconfig) {
        tools.push_back("ipconfig.exe");
    }
    if (profile.tcpip.hasPing) {
        tools.push_back("ping.exe");
    }
    InstallSystemTools(ProgramFolder(), systemFolder, tools);
}

// ADMIN$ points at the system root, and IPC$ has no path. Each fixed drive gets a special root
// share: letter 'D' gives D$ with path D:\. Drives of other types get none.
std::vector<Share> AdministrativeShares(const lab::MachineProfile& profile) {
    std::vector<Share> shares;
    Share admin;
    admin.name = u"ADMIN$";
    admin.type = STYPE_DISKTREE | STYPE_SPECIAL;
    admin.remark = u"Remote Admin";
    admin.path = ToUtf16(profile.os.systemRoot);
    shares.push_back(admin);
    Share ipc;
    ipc.name = u"IPC$";
    ipc.type = STYPE_IPC | STYPE_SPECIAL;
    ipc.remark = u"Remote IPC";
    shares.push_back(ipc);
    for (const lab::DriveDef& drive : profile.storage.drives) {
        if (drive.type == lab::DriveType::Fixed) {
            Share root;
            root.name = {static_cast<char16_t>(drive.letter), u'$'};
            root.type = STYPE_DISKTREE | STYPE_SPECIAL;
            root.remark = u"Default share";
            root.path = {static_cast<char16_t>(drive.letter), u':', u'\\'};
            shares.push_back(root);
        }
    }
    return shares;
}

// Each profile share is converted to UTF-16 field by field, in the profile's order.
std::vector<Share> ProfileShares(const lab::MachineProfile& profile) {
    std::vector<Share> shares;
    for (const lab::ShareDef& def : profile.shares) {
        Share share;
        share.name = ToUtf16(def.name);
        share.type = def.type;
        share.remark = ToUtf16(def.remark);
        share.permissions = def.permissions;
        share.maxUses = def.maxUses;
        share.path = ToUtf16(def.path);
        shares.push_back(std::move(share));
    }
    return shares;
}

} // namespace

// A file shorter than the key counts as missing and is replaced by a new random key.
platform::logon::Digest ReadOrCreateMachineKey(const fs::path& file) {
    platform::logon::Digest key{};
    std::ifstream in(file, std::ios::binary);
    if (in.read(reinterpret_cast<char*>(key.data()), key.size()) &&
        in.gcount() == static_cast<std::streamsize>(key.size())) {
        return key;
    }
    if (!platform::logon::RandomBytes(key.data(), key.size())) {
        throw platform::lab::LabFileError(file.string(), 0, "", "no random numbers for the machine key");
    }
    // Readable by the computer's own processes (the same user), by nobody else.
    fs::path temporary = file;
    temporary += ".tmp";
    // The key goes to a temporary and is then renamed over `file`, so a reader never finds a
    // partly written key.
    platform::UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    bool written =
        fd.Valid() && ::write(fd.Get(), key.data(), key.size()) == static_cast<ssize_t>(key.size());
    if (fd.Valid()) {
        // A failed close counts as a failed write.
        written = fd.Close() && written;
    }
    std::error_code error;
    if (written) {
        fs::rename(temporary, file, error);
    }
    // Any failure to write or rename throws, rather than returning a key that the next run or the
    // control client could not read back.
    if (!written || error) {
        throw platform::lab::LabFileError(file.string(), 0, "", "cannot be written");
    }
    return key;
}

Node::Node(lab::LabLayout layout, platform::lab::LabNetwork network, const std::string& computer,
           lab::MachineProfile profile)
    : m_layout(std::move(layout)), m_network(std::move(network)),
      m_computer(FindComputer(m_network, computer)), m_profile(std::move(profile)),
      m_drives(m_layout.ComputerState(m_computer.name)), m_faults(m_layout.FaultsFolder(m_computer.name)),
      m_processes(m_layout.ProcessesFolder(m_computer.name)) {
    // These folders are made before any store is opened.
    MakeFolder(StateFolder());
    MakeFolder(m_layout.FaultsFolder(Name()));
    MakeFolder(m_layout.ProcessesFolder(Name()));
    PrepareDrives(m_layout, m_profile, m_drives);
    // The store gets a callback rather than an image, so BuildRegistryImage runs only when the
    // store calls it; the callback reads m_profile through `this`.
    m_registry = std::make_unique<RegistryStore>(m_layout.RegistryFile(Name()),
                                                 [this] { return BuildRegistryImage(m_profile); });
    m_shares =
        std::make_unique<ShareStore>(m_layout.SharesFile(Name()), AdministrativeShares(m_profile),
                                     ProfileShares(m_profile), [this](const std::u16string& ntPath) {
                                         // A share path is accepted when it parses as an NT path,
                                         // maps to a Linux folder through the computer's drives,
                                         // and that folder exists. Passing an error_code keeps
                                         // is_directory from throwing.
                                         platform::NtPathParts parts;
                                         fs::path folder;
                                         std::error_code error;
                                         return platform::ParseNtPath(ntPath, parts) == ERROR_SUCCESS &&
                                                m_drives.ToLinux(parts, folder) == ERROR_SUCCESS &&
                                                fs::is_directory(folder, error);
                                     });
    // FileService is given the share store, so m_shares has to be made first.
    m_files = std::make_unique<FileService>(*m_shares, m_drives);
    m_eventLog = std::make_unique<EventLogStore>(m_layout.EventLogFile(Name()));
    // The machine key is read or created last, after the state folder exists.
    m_logon = std::make_unique<LogonAuthority>(m_network, Name(),
                                               ReadOrCreateMachineKey(m_layout.MachineKeyFile(Name())));
}

Environment Node::ProcessEnvironment() const {
    // Starts from this process's environment and sets the computer's variables over it.
    Environment environment = ComputerEnvironment(m_layout, m_computer, m_profile, InheritedEnvironment());
    environment.erase(platform::lab::kAccountVariable); // the computer's services run as its SYSTEM
    return environment;
}

} // namespace ntsim::node
