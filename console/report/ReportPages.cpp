#include "console/report/ReportPages.h"

#include "console/report/ReportImages.h"
#include "console/text/ConsoleText.h"
#include "platform/text/Utf16.h"
#include "resources/console/StringIds.h"

#include <algorithm>
#include <array>

namespace console::report {
namespace {

// An item's text opens a node's second half, a category or an error group by these texts.
constexpr std::size_t kNode2LabelLength = 10;
constexpr std::array<UINT, 8> kHeadingIds{
    console_strings::kNetworkingTests,           console_strings::kStorageTests,
    console_strings::kSystemSoftwareTests,       console_strings::kMscsInstallation,
    console_strings::kNetworkTestsFailed,        console_strings::kStorageTestsFailed,
    console_strings::kAdministrationTestsFailed, console_strings::kComputerTestsFailed,
};
// The indent of the continuation of a text too long for one line.
constexpr std::size_t kContinuationIndent = 14;
// A page takes no further item once fewer lines than this remain on it.
constexpr int kLinesKeptFree = 6;

class PageWriter {
public:
    PageWriter(const ReportTree& tree, PageSize size)
        : m_tree(tree), m_width(std::max(size.charactersPerLine, 1)),
          m_height(std::max(size.linesPerPage, 1)), m_blank(static_cast<std::size_t>(m_width), u' '),
          m_node2Prefix(ConsoleText(console_strings::kNode2Label)) {
        for (UINT id : kHeadingIds) {
            m_headings.push_back(ConsoleText(id));
        }
        const std::vector<int> topLevel = tree.Children(ReportTree::kTopLevel);
        if (!topLevel.empty()) {
            m_configuration = Text(topLevel.front());
        }
    }

    std::vector<ReportPage> Pages() {
        const std::vector<int> visible = m_tree.VisibleOrder();
        // The configuration item is printed only in the header.
        std::size_t next = 1;
        std::vector<ReportPage> pages;
        do {
            const int number = static_cast<int>(pages.size()) + 1;
            ReportPage page = Header(number);
            for (int i = 0; i < 3; ++i) {
                page.push_back(m_blank);
            }
            const std::size_t first = next;
            if (number == 1 && next < visible.size()) {
                const int item = visible[next++];
                page.push_back(StatusWordOfImage(Image(item)) + ConsoleText(console_strings::kFiveSpaces) +
                               Text(item));
            }
            while (next < visible.size() && RoomLeft(page) >= kLinesKeptFree) {
                Item(page, visible[next++]);
            }
            if (next == first && next < visible.size()) {
                Item(page, visible[next++]);
            }
            pages.push_back(std::move(page));
        } while (next < visible.size());
        return pages;
    }

private:
    const std::u16string& Text(int item) const { return m_tree.Items()[static_cast<std::size_t>(item)].text; }
    int Image(int item) const { return m_tree.Items()[static_cast<std::size_t>(item)].image; }
    int RoomLeft(const ReportPage& page) const { return m_height - static_cast<int>(page.size()); }

    ReportPage Header(int number) const {
        const std::u16string title = ConsoleText(console_strings::kProgramTitle) + u" - " + m_configuration;
        const std::u16string pageText =
            ConsoleText(console_strings::kPage) + u" " + platform::ToUtf16(std::to_string(number));
        const int padding = m_width - static_cast<int>(title.size()) - static_cast<int>(pageText.size());
        return {title + std::u16string(static_cast<std::size_t>(std::max(padding, 0)), u' ') + pageText,
                std::u16string(static_cast<std::size_t>(m_width), u'_')};
    }

    void Item(ReportPage& page, int item) const {
        const std::u16string& text = Text(item);
        std::u16string indent(10, u' ');
        if (text.compare(0, kNode2LabelLength, m_node2Prefix, 0, kNode2LabelLength) == 0) {
            page.insert(page.end(), 2, m_blank);
            indent.assign(5, u' ');
        } else if (std::find(m_headings.begin(), m_headings.end(), text) != m_headings.end()) {
            page.push_back(m_blank);
            indent.assign(7, u' ');
        }
        // A line keeps within the width: a text too long for the room its status word and indent
        // leave breaks at its last blank within that room (at the room's end when there is none),
        // and the rest goes on as many continuation lines as it needs.
        const std::u16string prefix = StatusWordOfImage(Image(item)) + indent;
        const std::size_t room =
            static_cast<std::size_t>(std::max(m_width - static_cast<int>(prefix.size()), 1));
        if (text.size() <= room) {
            page.push_back(prefix + text);
            return;
        }
        std::size_t breakAt = BreakPoint(text, room);
        page.push_back(prefix + text.substr(0, breakAt));
        const std::size_t continuationRoom =
            static_cast<std::size_t>(std::max(m_width - static_cast<int>(kContinuationIndent), 1));
        const std::u16string continuationIndent(kContinuationIndent, u' ');
        for (;;) {
            const std::size_t restAt = text[breakAt] == u' ' ? breakAt + 1 : breakAt;
            const std::u16string_view rest = std::u16string_view(text).substr(restAt);
            if (rest.size() <= continuationRoom) {
                page.push_back(continuationIndent + std::u16string(rest));
                return;
            }
            breakAt = restAt + BreakPoint(rest, continuationRoom);
            page.push_back(continuationIndent + text.substr(restAt, breakAt - restAt));
        }
    }

    // Where a text longer than `room` breaks: at its last blank within the room (a blank just past
    // it included), at the room's end when there is none.
    static std::size_t BreakPoint(std::u16string_view text, std::size_t room) {
        for (std::size_t i = room; i >= 1; --i) {
            if (text[i] == u' ') {
                return i;
            }
        }
        return room;
    }

    const ReportTree& m_tree;
    const int m_width;
    const int m_height;
    const std::u16string m_blank;
    const std::u16string m_node2Prefix;
    std::vector<std::u16string> m_headings;
    std::u16string m_configuration;
};

} // namespace

std::vector<ReportPage> PaginateReport(const ReportTree& tree, PageSize size) {
    return PageWriter(tree, size).Pages();
}

std::u16string ReportPagesText(const std::vector<ReportPage>& pages) {
    std::u16string text;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p > 0) {
            text += u'\f';
        }
        for (const std::u16string& line : pages[p]) {
            const std::size_t end = line.find_last_not_of(u' ');
            text += end == std::u16string::npos ? std::u16string() : line.substr(0, end + 1);
            text += u'\n';
        }
    }
    return text;
}

} // namespace console::report
