#pragma once
// The installer's texts in the language of the user's locale: Japanese when the locale
// (LC_ALL, else LC_MESSAGES, else LANG) names Japanese ("ja_JP.UTF-8"), English otherwise.
#include "platform/win32/WinTypes.h"

#include <string>

namespace setup {

enum class SetupLanguage { English, Japanese };

SetupLanguage LanguageFromLocale();

// Text `id` of the language's string table.
std::u16string SetupText(SetupLanguage language, UINT id);

} // namespace setup
