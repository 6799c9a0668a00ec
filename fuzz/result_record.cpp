// The ResultRecord reader over any reply text. The first byte gives the key's length in
// characters (0 to 15), the key follows, and the rest is the record, UTF-16 little-endian, in a
// buffer of exactly its length, so that AddressSanitizer sees any read past it. A key is found
// inside the text or not at all, a value keeps its bound, a count never exceeds the length.
#include "agent/include/ResultRecordReader.h"
#include "fuzz/FuzzCheck.h"

#include <cstring>
#include <memory>

namespace {

std::u16string Units(const std::uint8_t* data, std::size_t count) {
    std::u16string units(count, u'\0');
    std::memcpy(units.data(), data, count * sizeof(char16_t));
    return units;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    std::size_t keyLength = std::min<std::size_t>(data[0] % 16, (size - 1) / 2);
    std::u16string key = Units(data + 1, keyLength);
    std::size_t offset = 1 + keyLength * 2;
    std::size_t length = (size - offset) / 2;
    std::u16string original = Units(data + offset, length);
    // A heap block of exactly `length` characters: no NUL after it to lean on.
    auto text = std::make_unique<WCHAR[]>(length);

    std::memcpy(text.get(), original.data(), length * sizeof(WCHAR));
    std::optional<std::size_t> found = resultrecord::FindInLines(text.get(), length, key);
    if (found) {
        fuzz::Require(!key.empty() && *found + key.size() <= length, "a key found beyond the length",
                      static_cast<long long>(*found));
        fuzz::Require(std::u16string_view(text.get() + *found, key.size()) == key, "the found key differs");
    }
    fuzz::Require(resultrecord::ContainsKey(text.get(), length, key) == found.has_value(),
                  "ContainsKey and FindInLines disagree");

    std::memcpy(text.get(), original.data(), length * sizeof(WCHAR));
    std::u16string value = resultrecord::ExtractTokenValue(text.get(), length, key);
    fuzz::Require(value.empty() || value[0] == u' ', "a value without its leading blank");
    fuzz::Require(value.size() <= resultrecord::kMaxValueLength + 1, "a value beyond its bound",
                  static_cast<long long>(value.size()));

    std::memcpy(text.get(), original.data(), length * sizeof(WCHAR));
    int count = resultrecord::ReadCount(text.get(), length, key);
    fuzz::Require(count >= 0 && static_cast<std::size_t>(count) <= length, "a count beyond the text", count);
    return 0;
}
