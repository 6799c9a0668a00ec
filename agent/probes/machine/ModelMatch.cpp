#include "agent/probes/machine/ModelMatch.h"

namespace agent::probes {
namespace {

// Lower case of the characters a board text can hold (each one byte of the configuration
// data or of the ROM's ANSI name): A to Z and the Latin-1 capitals.
WCHAR ToLower(WCHAR c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return static_cast<WCHAR>(c + 0x20);
    }
    return c;
}

bool BeginsWithIgnoringCase(std::u16string_view key, std::u16string_view text) {
    if (text.size() > key.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ToLower(key[i]) != ToLower(text[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

std::size_t MatchModelRow(std::span<const ModelRow> table, std::u16string_view boardText) {
    for (std::size_t row = 0; row < table.size(); ++row) {
        if (BeginsWithIgnoringCase(table[row].boardKey, boardText)) {
            return row;
        }
    }
    return table.size();
}

std::u16string_view DisplayNameOf(const ModelRow& row) {
    for (const DisplayAlias& alias : DisplayAliases()) {
        if (alias.boardKey == row.boardKey) {
            return alias.displayName;
        }
    }
    return row.boardKey;
}

} // namespace agent::probes
