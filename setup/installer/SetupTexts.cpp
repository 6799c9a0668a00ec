#include "setup/installer/SetupTexts.h"

#include "platform/lab/LabEnvironment.h"
#include "platform/text/StringTable.h"
#include "resources/setup/en/StringIds.h"
#include "resources/setup/ja/StringIds.h"

namespace setup {
namespace {

constexpr int kTextCapacity = 256; // characters; the longest text has 85

} // namespace

SetupLanguage LanguageFromLocale() {
    // The first of these that is set decides, as it does for every program of the system.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (std::optional<std::string> value = platform::lab::EnvironmentValue(variable)) {
            return value->rfind("ja", 0) == 0 ? SetupLanguage::Japanese : SetupLanguage::English;
        }
    }
    return SetupLanguage::English;
}

std::u16string SetupText(SetupLanguage language, UINT id) {
    HINSTANCE table =
        language == SetupLanguage::Japanese ? setup_strings_ja::Instance() : setup_strings_en::Instance();
    WCHAR buffer[kTextCapacity] = {};
    int length = LoadStringW(table, id, buffer, kTextCapacity);
    return std::u16string(buffer, static_cast<std::size_t>(length));
}

} // namespace setup
