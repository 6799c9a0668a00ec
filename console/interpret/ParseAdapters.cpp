/*
 * Parses procedure 7's labelled adapter text into adapter records. ParseAdapters splits the text
 * at every CR, LF or NUL. A block starts at each line holding the given header and ends before the
 * next line holding any of kAdapterHeaders. ParseBlock then reads each label's value from that
 * block through Block's searches. Adapters past kMaxAdapters set adaptersLeftOut, and reaching
 * kMaxAddresses in any block sets addressLimitMet.
 */
#include "console/interpret/AdapterRecord.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace console::interpret {
namespace {

constexpr std::u16string_view kDescription = u"Description";
constexpr std::u16string_view kDhcpEnabled = u"DHCP Enabled";
constexpr std::u16string_view kIpAddress = u"IP Address";
constexpr std::u16string_view kSubnetMask = u"Subnet Mask";
constexpr std::u16string_view kDefaultGateway = u"Default Gateway";
constexpr std::u16string_view kPrimaryWins = u"Primary WINS";
constexpr std::u16string_view kSecondaryWins = u"Secondary WINS";

bool IsLineEnd(char16_t c) {
    return c == u'\r' || c == u'\n' || c == u'\0';
}
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// Every terminator ends a line, so a CRLF leaves an empty line between two lines. For example,
// "a\r\nb" yields "a", "" and "b", and empty text yields one empty line.
std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || IsLineEnd(text[i])) {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

std::u16string_view TrimEnd(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A block of lines [begin, end) and searches inside it for the first line holding a label.
class Block {
public:
    // Holds a reference to the line vector, so a Block must not outlive it.
    Block(const std::vector<std::u16string_view>& lines, std::size_t begin, std::size_t end)
        : m_lines(lines), m_begin(begin), m_end(end) {}

    std::size_t Begin() const { return m_begin; }
    std::u16string_view Line(std::size_t index) const { return m_lines[index]; }

    // The first line at or after `from` that holds `label`.
    std::optional<std::size_t> Find(std::u16string_view label, std::size_t from) const {
        // Searches never start before the block's first line, so a `from` of 0 means the block's
        // start.
        for (std::size_t i = std::max(from, m_begin); i < m_end; ++i) {
            if (m_lines[i].find(label) != std::u16string_view::npos) {
                return i;
            }
        }
        return std::nullopt;
    }

    // What follows `label` on line `index`.
    std::u16string_view After(std::size_t index, std::u16string_view label) const {
        // Callers pass a line that Find matched for the same label, so find here never returns
        // npos.
        const std::u16string_view line = m_lines[index];
        return line.substr(line.find(label) + label.size());
    }

    // The text from the first digit after `label` to the end of its line, cut to `limit`.
    std::u16string NumberAfter(std::size_t index, std::u16string_view label, std::size_t limit) const {
        const std::u16string_view rest = After(index, label);
        const auto digit = std::find_if(rest.begin(), rest.end(), IsDigit);
        const std::u16string_view number =
            TrimEnd(rest.substr(static_cast<std::size_t>(digit - rest.begin())));
        return std::u16string(number.substr(0, limit));
    }

    bool HasDigitAfter(std::size_t index, std::u16string_view label) const {
        const std::u16string_view rest = After(index, label);
        return std::any_of(rest.begin(), rest.end(), IsDigit);
    }

private:
    const std::vector<std::u16string_view>& m_lines;
    std::size_t m_begin;
    std::size_t m_end;
};

// Description, DHCP, gateway and WINS each use the first matching line of the block; addresses are
// read in order.
AdapterRecord ParseBlock(const Block& block, bool& addressLimitMet) {
    AdapterRecord adapter;
    if (auto line = block.Find(kDescription, 0)) {
        std::u16string_view rest = block.Line(*line);
        const std::size_t colon = rest.find(u':');
        // A description line without a colon gives an empty description. Otherwise leading blanks
        // after the colon are dropped and the text is cut to kMaxDescription.
        rest = colon == std::u16string_view::npos ? std::u16string_view() : rest.substr(colon + 1);
        while (!rest.empty() && IsBlank(rest.front())) {
            rest.remove_prefix(1);
        }
        adapter.description = std::u16string(rest.substr(0, kMaxDescription));
    }
    if (auto line = block.Find(kDhcpEnabled, 0)) {
        // DHCP counts as enabled when "Yes" appears anywhere after the label.
        adapter.dhcpEnabled = block.After(*line, kDhcpEnabled).find(u"Yes") != std::u16string_view::npos;
    }
    // Address and mask pairs: an address counts only when a mask line follows it.
    std::size_t from = block.Begin();
    while (auto addressLine = block.Find(kIpAddress, from)) {
        // The mask search starts on the address line itself, and the next address search starts
        // after the mask line.
        const auto maskLine = block.Find(kSubnetMask, *addressLine);
        if (!maskLine) {
            break;
        }
        adapter.addresses.push_back(block.NumberAfter(*addressLine, kIpAddress, kMaxAddressLength));
        adapter.masks.push_back(block.NumberAfter(*maskLine, kSubnetMask, kMaxAddressLength));
        // addressLimitMet is shared by all blocks and is only ever set to true here.
        if (adapter.addresses.size() == kMaxAddresses) {
            addressLimitMet = true;
            break;
        }
        from = *maskLine + 1;
    }
    if (auto line = block.Find(kDefaultGateway, 0)) {
        adapter.hasGateway = block.HasDigitAfter(*line, kDefaultGateway);
    }
    if (auto primary = block.Find(kPrimaryWins, 0)) {
        adapter.hasWins = block.HasDigitAfter(*primary, kPrimaryWins);
        // Secondary WINS is read only when a primary line exists with no digit. With no primary
        // line, hasWins keeps its default.
        if (!adapter.hasWins) {
            if (auto secondary = block.Find(kSecondaryWins, 0)) {
                adapter.hasWins = block.HasDigitAfter(*secondary, kSecondaryWins);
            }
        }
    }
    return adapter;
}

} // namespace

void ParseAdapters(std::u16string_view header, std::u16string_view text, ParsedAdapters& into) {
    // An empty header would match every line, so nothing is parsed.
    if (header.empty()) {
        return;
    }
    const std::vector<std::u16string_view> lines = SplitLines(text);
    const auto opensBlock = [&lines](std::size_t i, std::u16string_view word) {
        return lines[i].find(word) != std::u16string_view::npos;
    };
    for (std::size_t start = 0; start < lines.size(); ++start) {
        if (!opensBlock(start, header)) {
            continue;
        }
        // Checked only when one more block is found, so exactly kMaxAdapters are kept and the flag
        // means at least one more exists.
        if (into.adapters.size() == kMaxAdapters) {
            into.adaptersLeftOut = true;
            return;
        }
        std::size_t end = start + 1;
        // The block runs to the line before the next line holding any adapter header word, or to
        // the end of the text.
        while (end < lines.size() &&
               std::none_of(std::begin(kAdapterHeaders), std::end(kAdapterHeaders),
                            [&](std::u16string_view word) { return opensBlock(end, word); })) {
            ++end;
        }
        into.adapters.push_back(ParseBlock(Block(lines, start, end), into.addressLimitMet));
    }
}

} // namespace console::interpret
