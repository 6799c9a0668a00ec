/*
 * Builds the registry a computer starts with from its machine profile. BuildRegistryImage writes
 * fixed and profile-derived values through Put, which creates the key first. It then adds each
 * adapter's TCP/IP and network-card keys and the EISA adapter key when the hardware has one. Last
 * come the profile's own values, converted by ProfileValueData. Because these come last and
 * SetValue replaces a value of the same name, a profile value overrides a built-in one at the same
 * key and name.
 */
#include "ntsim/node/registry/RegistryImage.h"

#include "platform/devices/HardwareImages.h"
#include "platform/registry/Registry.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

#include <cctype>

namespace ntsim::node {
namespace {

using platform::ToUtf16;

constexpr std::u16string_view kCurrentVersion = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr std::u16string_view kProductOptions = u"SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
constexpr std::u16string_view kComputerName =
    u"SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName";
constexpr std::u16string_view kServerParameters =
    u"SYSTEM\\CurrentControlSet\\Services\\LanmanServer\\Parameters";
constexpr std::u16string_view kEisaAdapter = u"HARDWARE\\DESCRIPTION\\System\\EisaAdapter\\0";
constexpr std::u16string_view kTcpipParameters = u"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";

// CreateKey makes any missing parents and leaves existing keys alone, so Put may be called many
// times on one key. Neither status is checked.
void Put(RegistryTree& tree, std::u16string_view key, std::u16string_view name, DWORD type,
         std::vector<std::uint8_t> data) {
    bool created = false;
    tree.CreateKey(key, created);
    tree.SetValue(key, name, type, std::move(data));
}

void PutString(RegistryTree& tree, std::u16string_view key, std::u16string_view name,
               const std::string& text) {
    Put(tree, key, name, REG_SZ, StringData(ToUtf16(text)));
}

std::vector<std::u16string> ToUtf16All(const std::vector<std::string>& texts) {
    std::vector<std::u16string> out;
    for (const std::string& text : texts) {
        out.push_back(ToUtf16(text));
    }
    return out;
}

void PutAdapter(RegistryTree& tree, const lab::AdapterDef& adapter) {
    std::u16string key =
        u"SYSTEM\\CurrentControlSet\\Services\\" + ToUtf16(adapter.name) + u"\\Parameters\\Tcpip";
    std::vector<std::string> ips, masks;
    for (const lab::AddressDef& address : adapter.addresses) {
        ips.push_back(address.ip);
        masks.push_back(address.mask);
    }
    if (ips.empty()) {
        ips = masks = {"0.0.0.0"};
    }
    Put(tree, key, u"EnableDHCP", REG_DWORD, DwordData(adapter.dhcp ? 1 : 0));
    Put(tree, key, u"IPAddress", REG_MULTI_SZ, MultiStringData(ToUtf16All(ips)));
    Put(tree, key, u"SubnetMask", REG_MULTI_SZ, MultiStringData(ToUtf16All(masks)));
    // An adapter with no gateways gets an empty multi-string list.
    Put(tree, key, u"DefaultGateway", REG_MULTI_SZ, MultiStringData(ToUtf16All(adapter.gateways)));
    // The adapter's name ties this card entry to the service key written above.
    std::u16string card =
        u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\" + ToUtf16(adapter.name);
    PutString(tree, card, u"ServiceName", adapter.name);
    PutString(tree, card, u"Description", adapter.description);
}

// The first EISA adapter's key, with the slot records of the bus in "Configuration Data".
void PutEisaAdapter(RegistryTree& tree, const platform::devices::HardwareProfile& hardware) {
    // Without eisaAdapterKey no key is made. With it but without eisaConfigurationData, the key is
    // created empty.
    if (!hardware.eisaAdapterKey) {
        return;
    }
    bool created = false;
    tree.CreateKey(kEisaAdapter, created);
    if (hardware.eisaConfigurationData) {
        Put(tree, kEisaAdapter, u"Configuration Data", REG_FULL_RESOURCE_DESCRIPTOR,
            platform::devices::EisaConfigurationData(hardware));
    }
}

} // namespace

std::vector<std::uint8_t> ProfileValueData(const lab::RegistryValueDef& value) {
    // Raw values keep the profile's bytes whatever their type.
    if (value.raw) {
        return value.bytes;
    }
    switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return StringData(ToUtf16(value.text));
    case REG_MULTI_SZ:
        return MultiStringData(ToUtf16All(value.strings));
    case REG_DWORD:
        return DwordData(value.number);
    // Types not listed above also take the bytes as given.
    default:
        return value.bytes;
    }
}

RegistryTree BuildRegistryImage(const lab::MachineProfile& profile) {
    RegistryTree tree;
    const lab::OsDef& os = profile.os;
    PutString(tree, kCurrentVersion, u"SystemRoot", os.systemRoot);
    PutString(tree, kCurrentVersion, u"PathName", os.systemRoot);
    // Major 4 and minor 0 are stored as the string "4.0".
    PutString(tree, kCurrentVersion, u"CurrentVersion",
              std::to_string(os.majorVersion) + "." + std::to_string(os.minorVersion));
    PutString(tree, kCurrentVersion, u"CurrentBuildNumber", std::to_string(os.buildNumber));
    PutString(tree, kCurrentVersion, u"CurrentType", "Uniprocessor Free");
    PutString(tree, kCurrentVersion, u"SoftwareType", "SYSTEM");
    // CSDVersion is written only when a service pack is named.
    if (!os.servicePack.empty()) {
        PutString(tree, kCurrentVersion, u"CSDVersion", os.servicePack);
    }
    PutString(tree, kProductOptions, u"ProductType", lab::ProductTypeWord(os.productType));
    Put(tree, kProductOptions, u"ProductSuite", REG_MULTI_SZ, MultiStringData(ToUtf16All(os.productSuite)));
    PutString(tree, kComputerName, u"ComputerName", profile.computer);
    // These are the names ReadNullSessionPipes reads back, unless the profile's own values replace
    // them.
    Put(tree, kServerParameters, u"NullSessionPipes", REG_MULTI_SZ,
        MultiStringData(
            {u"COMNAP", u"COMNODE", u"SQL\\QUERY", u"SPOOLSS", u"LLSRPC", u"EPMAPPER", u"LOCATOR"}));
    Put(tree, kServerParameters, u"NullSessionShares", REG_MULTI_SZ, MultiStringData({u"COMCFG", u"DFS$"}));
    std::string hostName = profile.computer; // NT keeps the host name in lower case
    // For a computer named SERVER1, Hostname becomes "server1", while ComputerName above keeps the
    // profile's case.
    for (char& c : hostName) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    PutString(tree, kTcpipParameters, u"Hostname", hostName);
    for (const lab::AdapterDef& adapter : profile.adapters) {
        PutAdapter(tree, adapter);
    }
    PutEisaAdapter(tree, profile.hardware);
    for (const lab::RegistryValueDef& value : profile.registry) {
        Put(tree, ToUtf16(value.key), ToUtf16(value.name), value.type, ProfileValueData(value));
    }
    return tree;
}

} // namespace ntsim::node
