/*
 * Reads a machine.toml into a MachineProfile, starting from the defaults of OsDef, the built-in
 * services and the name directory's domain. LoadMachineProfile parses the file and reads its
 * tables in a fixed order, handing each one to a reader function that validates its fields and
 * then calls Finish on its table. The order matters. Storage is read before the system_root and
 * share-path checks that look up drives. The built-in services and the domain adjustment come
 * before the [[service]] entries, so the file can still override them. NetDetect is added last,
 * only when the file has not defined it. The word functions turn the enums back into their TOML
 * spellings.
 */
#include "ntsim/lab/MachineProfile.h"

#include "platform/lab/TableReader.h"
#include "platform/registry/Registry.h"
#include "platform/services/Service.h"
#include "platform/shares/NetShare.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace ntsim::lab {

using platform::lab::LabFileError;
using platform::lab::ParseTomlFile;
using platform::lab::TableReader;

namespace {

// Upper bound on the bytes of one hex value: 1024 * 1024 = 1048576.
constexpr std::size_t kMaxValueBytes = 1024 * 1024;

// Every built-in service is created as a shared-process service with no binary path.
ServiceDef Builtin(const char* name, const char* display, ServiceStart start, ServiceState state,
                   std::vector<std::string> dependencies = {}) {
    ServiceDef service;
    service.name = name;
    service.displayName = display;
    service.type = SERVICE_WIN32_SHARE_PROCESS;
    service.start = start;
    service.state = state;
    service.dependencies = std::move(dependencies);
    return service;
}

// "00 a0 ff", "00a0ff" or "00,a0,ff" as bytes.
std::vector<std::uint8_t> ParseHexBytes(TableReader& reader, std::string_view key) {
    // An absent key yields an empty byte vector rather than an error.
    return reader.OptionalHexBytes(key, kMaxValueBytes).value_or(std::vector<std::uint8_t>{});
}

// Splits at backslashes, and each name must be non-empty and no longer than kMaxRegistryKeyName.
// The loop runs while start <= size, so a trailing backslash leaves one empty name to check. Thus
// "SOFTWARE\\" fails, "\\SOFTWARE" fails, and "A\\\\B" fails on its empty middle name.
bool IsValidKeyPath(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (end == start || end - start > platform::kMaxRegistryKeyName) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool IsValidIpv4(const std::string& text) {
    int parts = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('.', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        unsigned value = 0;
        auto [ptr, error] = std::from_chars(text.data() + start, text.data() + end, value);
        if (error != std::errc() || ptr != text.data() + end || end == start || end - start > 3 ||
            value > 255) {
            return false;
        }
        ++parts;
        start = end + 1;
    }
    return parts == 4;
}

std::string RequireIpv4(TableReader& reader, std::string_view key) {
    std::string value = reader.RequireString(key);
    if (!IsValidIpv4(value)) {
        reader.FailAt(key, "expected a dotted IPv4 address such as \"10.0.0.1\", found \"" + value + "\"");
    }
    return value;
}

std::string OptionalIpv4(TableReader& reader, std::string_view key) {
    std::optional<std::string> value = reader.OptionalString(key);
    if (value && !IsValidIpv4(*value)) {
        reader.FailAt(key, "expected a dotted IPv4 address such as \"10.0.0.1\", found \"" + *value + "\"");
    }
    // An absent address becomes "", which is what AdapterDef stores for "not set".
    return value.value_or("");
}

// "X:\..." with X a letter; the letter, upper case, or 0.
char DriveLetterOf(const std::string& path) {
    // Callers append "\\" to a bare "C:" before asking, so that it counts as a drive path too.
    if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
        path[2] == '\\') {
        return platform::FoldCase(path[0]);
    }
    return 0;
}

// Each key overrides the default already held in os, so a missing key keeps the NT 4.0 value.
// "4.0" gives 4 and 0; "4" fails for lack of a dot, and "4.0.1" fails because the minor part must
// end the text.
void ReadOs(TableReader& reader, OsDef& os) {
    if (std::optional<std::string> version = reader.OptionalString("version")) {
        unsigned major = 0, minor = 0;
        const char* text = version->c_str();
        const char* end = text + version->size();
        auto first = std::from_chars(text, end, major);
        bool ok = first.ec == std::errc() && first.ptr < end && *first.ptr == '.';
        if (ok) {
            auto second = std::from_chars(first.ptr + 1, end, minor);
            ok = second.ec == std::errc() && second.ptr == end;
        }
        if (!ok) {
            reader.FailAt("version", "expected \"major.minor\" such as \"4.0\", found \"" + *version + "\"");
        }
        os.majorVersion = major;
        os.minorVersion = minor;
    }
    os.buildNumber =
        static_cast<DWORD>(reader.OptionalInteger("build", 0, 0xFFFFFFFF).value_or(os.buildNumber));
    os.servicePack = reader.OptionalString("service_pack").value_or(os.servicePack);
    os.productType = reader
                         .OptionalChoice<ProductType>("product_type", {{"WinNT", ProductType::WinNt},
                                                                       {"ServerNT", ProductType::ServerNt},
                                                                       {"LanmanNT", ProductType::LanmanNt}})
                         .value_or(os.productType);
    // Assigned outright rather than merged, so the file's list replaces the whole suite.
    os.productSuite = reader.OptionalStringArray("product_suite");
    os.systemRoot = reader.OptionalString("system_root").value_or(os.systemRoot);
    // system_root needs a drive letter, at least one folder character and no trailing backslash.
    // "C:\\WINNT" passes, while "C:\\" (three characters) and "C:\\WINNT\\" fail.
    if (DriveLetterOf(os.systemRoot) == 0 || os.systemRoot.size() < 4 || os.systemRoot.back() == '\\') {
        reader.FailAt("system_root",
                      "expected a folder path such as \"C:\\\\WINNT\", found \"" + os.systemRoot + "\"");
    }
    reader.Finish();
}

// Service names match case-insensitively. A name already present (built-in or from an earlier
// entry) starts from that service and only the given fields change it. A new name starts as its
// own process, started on demand, stopped, with its name as display name, which is not the
// ServiceDef default of Auto and Running.
void ReadService(TableReader& reader, std::vector<ServiceDef>& services) {
    std::string name = reader.RequireString("name");
    if (name.empty() || name.size() > platform::kMaxServiceName ||
        name.find_first_of("/\\") != std::string::npos) {
        reader.FailAt("name", "expected a service name of 1 to 256 characters without slashes");
    }
    auto existing = std::find_if(services.begin(), services.end(), [&](const ServiceDef& s) {
        return platform::EqualsIgnoreCase(s.name, name);
    });
    ServiceDef service;
    if (existing != services.end()) {
        service = *existing;
    } else {
        service.name = name;
        service.displayName = name;
        service.type = SERVICE_WIN32_OWN_PROCESS;
        service.start = ServiceStart::Demand;
        service.state = ServiceState::Stopped;
    }
    service.displayName = reader.OptionalString("display_name").value_or(service.displayName);
    service.type = reader
                       .OptionalChoice<DWORD>("type", {{"kernel_driver", SERVICE_KERNEL_DRIVER},
                                                       {"file_system_driver", SERVICE_FILE_SYSTEM_DRIVER},
                                                       {"own_process", SERVICE_WIN32_OWN_PROCESS},
                                                       {"share_process", SERVICE_WIN32_SHARE_PROCESS}})
                       .value_or(service.type);
    service.start = reader
                        .OptionalChoice<ServiceStart>("start", {{"boot", ServiceStart::Boot},
                                                                {"system", ServiceStart::System},
                                                                {"auto", ServiceStart::Auto},
                                                                {"demand", ServiceStart::Demand},
                                                                {"disabled", ServiceStart::Disabled}})
                        .value_or(service.start);
    service.state = reader
                        .OptionalChoice<ServiceState>(
                            "state", {{"running", ServiceState::Running}, {"stopped", ServiceState::Stopped}})
                        .value_or(service.state);
    service.binaryPath = reader.OptionalString("binary_path").value_or(service.binaryPath);
    // Dependencies change only when the key is present, so a [[service]] that adjusts Browser
    // keeps its two dependencies unless it lists new ones.
    if (reader.OptionalNode("dependencies") != nullptr) {
        service.dependencies = reader.OptionalStringArray("dependencies");
    }
    reader.Finish();
    // An existing service is replaced in place, so it keeps its position in the list.
    if (existing != services.end()) {
        *existing = std::move(service);
    } else {
        services.push_back(std::move(service));
    }
}

// The type defaults to REG_SZ. "raw" and "value" are mutually exclusive, and raw bytes are kept
// whatever the type. Otherwise the type chooses the field that is read: text for REG_SZ and
// REG_EXPAND_SZ, a string list for REG_MULTI_SZ, a 32-bit number for REG_DWORD, and hex bytes for
// REG_BINARY and REG_NONE.
RegistryValueDef ReadRegistryValue(TableReader& reader) {
    RegistryValueDef value;
    value.line = reader.Line();
    value.key = reader.RequireString("key");
    if (!IsValidKeyPath(value.key)) {
        reader.FailAt("key", "expected a key path under HKEY_LOCAL_MACHINE such as \"SOFTWARE\\\\Vendor\", "
                             "with names of 1 to 255 characters");
    }
    value.name = reader.OptionalString("name").value_or("");
    if (value.name.size() > platform::kMaxRegistryValueName) {
        reader.FailAt("name",
                      "expected at most " + std::to_string(platform::kMaxRegistryValueName) + " characters");
    }
    value.type = reader
                     .OptionalChoice<DWORD>("type", {{"REG_SZ", REG_SZ},
                                                     {"REG_EXPAND_SZ", REG_EXPAND_SZ},
                                                     {"REG_MULTI_SZ", REG_MULTI_SZ},
                                                     {"REG_DWORD", REG_DWORD},
                                                     {"REG_BINARY", REG_BINARY},
                                                     {"REG_NONE", REG_NONE}})
                     .value_or(REG_SZ);
    std::optional<std::string> raw = reader.OptionalString("raw");
    const toml::node* given = reader.OptionalNode("value");
    if (raw && given != nullptr) {
        reader.FailAt("raw", "expected either value or raw, not both");
    }
    if (raw) {
        value.raw = true;
        value.bytes = ParseHexBytes(reader, "raw");
    } else if (given == nullptr) {
        reader.FailAt("value", "missing; expected the value (or raw bytes as \"raw\")");
    } else {
        switch (value.type) {
        case REG_SZ:
        case REG_EXPAND_SZ:
            value.text = reader.RequireString("value");
            break;
        case REG_MULTI_SZ:
            value.strings = reader.OptionalStringArray("value");
            if (std::any_of(value.strings.begin(), value.strings.end(),
                            [](const std::string& s) { return s.empty(); })) {
                reader.FailAt("value", "expected non-empty strings (an empty string ends a REG_MULTI_SZ)");
            }
            break;
        case REG_DWORD:
            value.number = static_cast<DWORD>(reader.RequireInteger("value", 0, 0xFFFFFFFF));
            break;
        default:
            value.bytes = ParseHexBytes(reader, "value");
            break;
        }
    }
    reader.Finish();
    return value;
}

// The kind goes in the low byte (0 disk, 1 printer, 2 device, 3 ipc) and "special" ORs in
// STYPE_SPECIAL, so a hidden disk share is 0x80000000.
ShareDef ReadShare(TableReader& reader) {
    ShareDef share;
    share.name = reader.RequireString("name");
    if (share.name.empty() || share.name.size() > 80 ||
        share.name.find_first_of("\\/:*?\"<>|") != std::string::npos) {
        reader.FailAt("name", "expected a share name of 1 to 80 characters without \\ / : * ? \" < > |");
    }
    share.type =
        reader.OptionalChoice<DWORD>("type", {{"disk", 0}, {"printer", 1}, {"device", 2}, {"ipc", 3}})
            .value_or(0);
    if (reader.OptionalBool("special").value_or(false)) {
        share.type |= STYPE_SPECIAL;
    }
    share.path = reader.OptionalString("path").value_or("");
    // A zero low byte means a disk share whatever the special flag, and only disk shares need a
    // drive path. "\\" is appended so "C:" passes and "DATA" fails.
    if ((share.type & 0xFF) == 0 && DriveLetterOf(share.path + "\\") == 0) {
        reader.FailAt("path", "expected a folder of the computer such as \"C:\\\\DATA\", found \"" +
                                  share.path + "\"");
    }
    share.remark = reader.OptionalString("remark").value_or("");
    share.permissions = static_cast<DWORD>(reader.OptionalInteger("permissions", 0, 0xFFFFFFFF).value_or(0));
    // -1 is the only negative accepted and becomes 0xFFFFFFFF, unlimited, when cast to DWORD;
    // larger counts stop at 0xFFFFFFFE.
    share.maxUses = static_cast<DWORD>(reader.OptionalInteger("max_uses", -1, 0xFFFFFFFE).value_or(-1));
    reader.Finish();
    return share;
}

// The description defaults to the name and the kind defaults to Ethernet. Each [[address]]
// sub-table needs both ip and mask. Every gateway must be a valid address, and absent server
// addresses stay "".
AdapterDef ReadAdapter(TableReader& reader) {
    AdapterDef adapter;
    adapter.line = reader.Line();
    adapter.name = reader.RequireString("name");
    adapter.description = reader.OptionalString("description").value_or(adapter.name);
    adapter.mac = reader.OptionalString("mac").value_or("");
    adapter.segment = reader.OptionalString("segment").value_or("");
    adapter.tokenRing =
        reader.OptionalChoice<bool>("kind", {{"ethernet", false}, {"token_ring", true}}).value_or(false);
    adapter.dhcp = reader.OptionalBool("dhcp").value_or(false);
    for (TableReader& address : reader.OptionalTableArray("address")) {
        AddressDef def;
        def.ip = RequireIpv4(address, "ip");
        def.mask = RequireIpv4(address, "mask");
        address.Finish();
        adapter.addresses.push_back(std::move(def));
    }
    adapter.gateways = reader.OptionalStringArray("gateways");
    for (const std::string& gateway : adapter.gateways) {
        if (!IsValidIpv4(gateway)) {
            reader.FailAt("gateways", "expected dotted IPv4 addresses, found \"" + gateway + "\"");
        }
    }
    adapter.dhcpServer = OptionalIpv4(reader, "dhcp_server");
    adapter.winsPrimary = OptionalIpv4(reader, "wins_primary");
    adapter.winsSecondary = OptionalIpv4(reader, "wins_secondary");
    reader.Finish();
    return adapter;
}

} // namespace

// Seven services in a fixed order; Browser depends on the workstation and server services, and
// Netlogon on the workstation service.
std::vector<ServiceDef> BuiltInServices() {
    using enum ServiceStart;
    using enum ServiceState;
    return {
        Builtin("EventLog", "EventLog", Auto, Running),
        Builtin("RPCSS", "Remote Procedure Call (RPC) Service", Auto, Running),
        Builtin("RpcLocator", "Remote Procedure Call (RPC) Locator", Demand, Stopped),
        Builtin("LanmanServer", "Server", Auto, Running),
        Builtin("LanmanWorkstation", "Workstation", Auto, Running),
        Builtin("Browser", "Computer Browser", Auto, Running, {"LanmanWorkstation", "LanmanServer"}),
        Builtin("Netlogon", "Net Logon", Demand, Stopped, {"LanmanWorkstation"}),
    };
}

const char* ServiceStateWord(ServiceState state) {
    return state == ServiceState::Running ? "running" : "stopped";
}

const char* ServiceStartWord(ServiceStart start) {
    switch (start) {
    case ServiceStart::Boot:
        return "boot";
    case ServiceStart::System:
        return "system";
    case ServiceStart::Auto:
        return "auto";
    case ServiceStart::Demand:
        return "demand";
    case ServiceStart::Disabled:
        return "disabled";
    }
    // Reached only for a value outside the enumerators.
    return "demand";
}

const char* ProductTypeWord(ProductType type) {
    switch (type) {
    case ProductType::WinNt:
        return "WinNT";
    case ProductType::ServerNt:
        return "ServerNT";
    case ProductType::LanmanNt:
        return "LanmanNT";
    }
    return "ServerNT";
}

const DriveDef* MachineProfile::FindDrive(char letter) const {
    return storage.FindDrive(letter);
}

const ServiceDef* MachineProfile::FindService(std::string_view name) const {
    for (const ServiceDef& service : services) {
        if (platform::EqualsIgnoreCase(service.name, name)) {
            return &service;
        }
    }
    return nullptr;
}

// The membership default seeds the membership before [membership] is read, so the name directory's
// domain applies unless the file changes it.
MachineProfile LoadMachineProfile(const std::filesystem::path& file, const std::string& computer,
                                  const std::string& membershipDefault) {
    toml::table document = ParseTomlFile(file);
    TableReader root(document, file.string(), "");
    MachineProfile profile;
    profile.file = file.string();
    profile.computer = computer;
    profile.membership = {membershipDefault, membershipDefault.empty()};

    if (std::optional<TableReader> os = root.OptionalTable("os")) {
        ReadOs(*os, profile.os);
    }
    if (std::optional<TableReader> membership = root.OptionalTable("membership")) {
        platform::lab::ReadMembership(*membership, profile.membership);
    }

    profile.storage = platform::storage::ReadStorageProfile(root);
    // Checked only after storage is read, because it needs the drive list. The error points at the
    // [os] table's line even when system_root kept its default.
    if (profile.FindDrive(DriveLetterOf(profile.os.systemRoot)) == nullptr) {
        throw LabFileError(profile.file, root.LineOf("os"), "os.system_root",
                           "expected a folder on one of the computer's [[drive]] entries, found \"" +
                               profile.os.systemRoot + "\"");
    }

    // Netlogon becomes automatic and running for a domain member before the [[service]] entries
    // are read, so a [[service]] entry for it still wins.
    profile.services = BuiltInServices();
    if (!profile.membership.workgroup && !profile.membership.name.empty()) {
        for (ServiceDef& service : profile.services) {
            if (service.name == "Netlogon") { // a domain member logs on to its domain
                service.start = ServiceStart::Auto;
                service.state = ServiceState::Running;
            }
        }
    }
    for (TableReader& reader : root.OptionalTableArray("service")) {
        ReadService(reader, profile.services);
    }

    for (TableReader& reader : root.OptionalTableArray("registry")) {
        profile.registry.push_back(ReadRegistryValue(reader));
    }

    for (TableReader& reader : root.OptionalTableArray("share")) {
        ShareDef share = ReadShare(reader);
        // Shares are checked for their drive and for a case-insensitive duplicate name against the
        // earlier shares, in that order.
        if ((share.type & 0xFF) == 0 && profile.FindDrive(DriveLetterOf(share.path + "\\")) == nullptr) {
            reader.FailAt("path", "expected a folder on one of the computer's [[drive]] entries, found \"" +
                                      share.path + "\"");
        }
        for (const ShareDef& other : profile.shares) {
            if (platform::EqualsIgnoreCase(other.name, share.name)) {
                reader.FailAt("name", "the share \"" + share.name + "\" is given twice");
            }
        }
        profile.shares.push_back(std::move(share));
    }

    for (TableReader& reader : root.OptionalTableArray("adapter")) {
        profile.adapters.push_back(ReadAdapter(reader));
    }

    if (std::optional<TableReader> tcpip = root.OptionalTable("tcpip")) {
        // Each flag defaults to true, as in TcpipDef, when the table is present but the key is
        // not.
        profile.tcpip.running = tcpip->OptionalBool("running").value_or(true);
        profile.tcpip.hasIpconfig = tcpip->OptionalBool("ipconfig").value_or(true);
        profile.tcpip.hasPing = tcpip->OptionalBool("ping").value_or(true);
        tcpip->Finish();
    }
    if (std::optional<TableReader> cluster = root.OptionalTable("cluster")) {
        profile.cluster = platform::cluster::ReadClusterDef(*cluster);
    }
    if (std::optional<TableReader> lsa = root.OptionalTable("lsa")) {
        platform::lab::ReadLsa(*lsa, profile.lsa);
    }
    // The hardware, and the service of the PCI detection driver when it is started on demand.
    profile.hardware = platform::devices::ReadHardwareProfile(root);
    // Added after the [[service]] entries, so a NetDetect defined in the file is kept as written.
    if (profile.hardware.detectionDriver == platform::devices::DetectionDriver::OnDemand &&
        profile.FindService("NetDetect") == nullptr) {
        ServiceDef netDetect;
        netDetect.name = "NetDetect";
        netDetect.displayName = "NetDetect";
        netDetect.type = SERVICE_KERNEL_DRIVER;
        netDetect.start = ServiceStart::Demand;
        netDetect.state = ServiceState::Stopped;
        profile.services.push_back(std::move(netDetect));
    }

    root.Finish();
    return profile;
}

} // namespace ntsim::lab
