/*
 * Builds the proof this process presents to a lab computer, taking the account from the
 * environment, then the workstation's logged-on account, then the machine key for its own
 * computer, else a null session.
 */
#include "platform/logon/LabIdentity.h"

#include "platform/lab/LabEnvironment.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"

#include <fstream>

namespace platform::logon {
namespace {

std::optional<Digest> ReadMachineKey() {
    std::optional<std::filesystem::path> folder = lab::ComputerFolder();
    if (!folder) {
        return std::nullopt;
    }
    Digest key{};
    std::ifstream in(*folder / lab::kMachineKeyFile, std::ios::binary);
    // The file must hold at least a full digest; a shorter or missing file yields nullopt, so the
    // caller falls back to a null session.
    if (!in.read(reinterpret_cast<char*>(key.data()), key.size())) {
        return std::nullopt;
    }
    return key;
}

Proof Answer(std::u16string account, const Digest& key, const lab::ComputerAddress& computer,
             const Challenge& challenge) {
    // The response covers the account and the computer's name, so a proof made for one computer
    // does not answer another's challenge.
    Digest response = ComputeResponse(key, challenge, account, computer.name);
    return Proof{std::move(account), challenge.id, response};
}

} // namespace

Proof MakeProof(const lab::ComputerAddress& computer, const Challenge& challenge) {
    std::shared_ptr<const lab::LabNetwork> network = lab::Network();
    // Without a lab network every caller is a null session.
    if (!network) {
        return Proof{};
    }
    std::optional<std::string> named = lab::EnvironmentValue(lab::kAccountVariable);
    bool onWorkstation = EqualsIgnoreCase(lab::OwnComputer(), ToUtf16(network->workstation.computer));
    // The environment variable wins; the workstation's account is used only when none is set and
    // this process runs on the workstation.
    if (!named && onWorkstation) {
        named = network->workstation.account;
    }
    if (named) {
        const lab::AccountDef* account = network->FindAccount(*named);
        // An account the lab does not know still presents itself, and is refused by the computer.
        Digest key = account != nullptr ? PasswordHash(ToUtf16(account->password)) : Digest{};
        return Answer(ToUtf16(*named), key, computer, challenge);
    }
    // The machine key is tried only towards this process's own computer; towards any other a
    // process without an account presents a null session.
    std::optional<Digest> machineKey = computer.local ? ReadMachineKey() : std::nullopt;
    if (!machineKey) {
        return Proof{}; // a null session
    }
    return Answer(std::u16string(kSystemAccount), *machineKey, computer, challenge);
}

} // namespace platform::logon
