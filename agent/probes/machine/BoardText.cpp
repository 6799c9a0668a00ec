/*
 * Builds a machine's board text from its EISA configuration data, or from its ROM name when that
 * data is missing. ReadBoardText picks the path by ReadEisaConfigurationData's result, and
 * BoardTextOfEisaData searches data that was read. A path that finds nothing gives
 * kUnsupportedMachine.
 */
#include "agent/probes/machine/BoardText.h"

#include "agent/probes/machine/EisaConfiguration.h"
#include "agent/probes/machine/RomIdentification.h"

#include <algorithm>
#include <string_view>

namespace agent::probes {
namespace {

constexpr std::string_view kSystemMark = "SYSTEM";
constexpr std::size_t kTextAfterMark = 8;
constexpr std::u16string_view kVendorPrefix = u"VELTRA ";
constexpr std::u16string_view kSystemSuffix = u"SYSTEM";

} // namespace

std::optional<std::u16string> BoardTextOfEisaData(std::span<const BYTE> data) {
    // The loop condition keeps std::equal within the data; data shorter than
    // kEisaSlotRecordsOffset gives none.
    for (std::size_t at = kEisaSlotRecordsOffset; at + kSystemMark.size() <= data.size(); ++at) {
        if (!std::equal(kSystemMark.begin(), kSystemMark.end(),
                        data.begin() + static_cast<std::ptrdiff_t>(at))) {
            continue;
        }
        std::u16string text;
        // The text starts kTextAfterMark bytes after the mark's first byte, two past its end: a
        // mark at 100 gives text from 108.
        for (std::size_t i = at + kTextAfterMark;
             i < data.size() && data[i] != 0 && text.size() < kMaxBoardText; ++i) {
            text.push_back(static_cast<WCHAR>(data[i]));
        }
        return text;
    }
    return std::nullopt;
}

std::u16string ReadBoardText() {
    std::vector<BYTE> data;
    switch (ReadEisaConfigurationData(data)) {
    case EisaConfiguration::NoAdapterKey: {
        std::optional<std::u16string> name = ReadRomMachineName();
        // substr cuts the prefixed name to kMaxBoardText characters.
        return name ? (std::u16string(kVendorPrefix) + *name).substr(0, kMaxBoardText)
                    : std::u16string(kUnsupportedMachine);
    }
    // The adapter key exists but holds no data, so the ROM name also gets the suffix.
    case EisaConfiguration::NoConfigurationData: {
        std::optional<std::u16string> name = ReadRomMachineName();
        return name ? (std::u16string(kVendorPrefix) + *name + std::u16string(kSystemSuffix))
                          .substr(0, kMaxBoardText)
                    : std::u16string(kUnsupportedMachine);
    }
    case EisaConfiguration::Read:
        break;
    }
    // Data without a mark gives kUnsupportedMachine.
    return BoardTextOfEisaData(data).value_or(std::u16string(kUnsupportedMachine));
}

} // namespace agent::probes
