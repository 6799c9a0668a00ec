// The console's help file: the one shipped beside the program answers every help context of
// the wizard's pages and opens at its topics; a malformed help file is refused with its line.
#include "console/window/help/HelpFile.h"
#include "console/window/help/HelpWindow.h"
#include "console/window/help/PopupHelp.h"
#include "tests/support/QtApplication.h"

#include <QTextBrowser>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using console::window::HelpIdPair;

// The control and context pairs of the configuration page and of the node page.
constexpr HelpIdPair kConfigurationPage[] = {{1000, 0x808303E8}, {1011, 40}, {0, 0}};
// Each pair links a control id to a help context, and every list ends at its {0, 0} pair. Control
// 1011 maps to context 40 on both pages.
constexpr HelpIdPair kNodePage[] = {{1003, 0x808203EB}, {1004, 0x808203EC}, {1006, 0x808203EE},
                                    {1005, 0x808203ED}, {1007, 0x808203EF}, {1009, 0x808203F1},
                                    {1008, 0x808203F0}, {1011, 40},         {0, 0}};

// Builds the process's single QApplication before any widget or text browser is created.
class Help : public testing::Test {
protected:
    Help() { qttest::EnsureQtApplication(); }
};

// Reads the help file from HelpFilePath and refuses an unreadable or malformed file with the
// reader's error text. It checks that the first topic is "contents" and that every context of both
// pages has a non-empty pop-up text.
TEST_F(Help, TheShippedFileHasATextForEveryContextOfTheWizard) {
    console::window::HelpFile file;
    QString error;
    ASSERT_TRUE(console::window::ReadHelpFile(console::window::HelpFilePath(), file, error))
        << error.toStdString();
    EXPECT_EQ(file.topics.front().name, "contents");
    for (const auto& pairs :
         {std::span<const HelpIdPair>(kConfigurationPage), std::span<const HelpIdPair>(kNodePage)}) {
        for (const HelpIdPair& pair : pairs) {
            // Skips the {0, 0} end marker, which has no context.
            if (pair.controlId != 0) {
                EXPECT_FALSE(console::window::PopupHelpText(pair.contextId).isEmpty())
                    << std::hex << pair.contextId;
            }
        }
    }
}

// ShowPopupHelp finds the control's id in the list and returns the pop-up text of the matching
// context. It returns an empty string for an id that is not in the list.
TEST_F(Help, APopupShowsTheTextOfTheControlsContextOnly) {
    QWidget control;
    const QString text = console::window::ShowPopupHelp(&control, 1000, kConfigurationPage);
    EXPECT_EQ(text, console::window::PopupHelpText(0x808303E8));
    EXPECT_TRUE(text.startsWith("The cluster configurations")) << text.toStdString();
    EXPECT_TRUE(console::window::ShowPopupHelp(&control, 1013, kConfigurationPage).isEmpty())
        << "not in the list";
    // The list ends at its zero control id.
    const HelpIdPair cut[] = {{0, 0}, {1000, 0x808303E8}};
    // The scan stops at the first zero control id, so the matching pair after it is never reached.
    EXPECT_TRUE(console::window::ShowPopupHelp(&control, 1000, cut).isEmpty());
}

TEST_F(Help, TheHelpWindowOpensAtTheTopics) {
    QWidget parent;
    console::window::HelpWindow* window = console::window::ShowHelpTopics(&parent);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    const QString shown = window->Browser()->toPlainText();
    EXPECT_TRUE(shown.startsWith("Help Topics")) << shown.left(200).toStdString();
    EXPECT_TRUE(shown.contains("Reading the report"));
    EXPECT_EQ(console::window::ShowHelpTopics(&parent), window) << "one help window";
}

// Each refused file must leave the HelpFile unchanged: the single "kept" topic placed beforehand
// is still the only topic. The error names the line or the reason.
TEST(HelpFile, AMalformedFileIsRefusedWithItsLine) {
    struct Case {
        const char* name;
        QByteArray content;
        const char* error;
    };
    // In the "second pop-up" case, 40 and 0x28 are the same context written in decimal and in hex,
    // so the second is a duplicate.
    const Case cases[] = {
        {"text before a section", "# comment\nstray text\n@topic contents Topics\n", "line 2"},
        {"an unknown directive", "@topic contents Topics\nx\n@index 3\n", "line 3"},
        {"a topic without a title", "@topic contents\n", "line 1"},
        {"a context too large", "@topic contents T\n@popup 0x123456789\n", "line 2"},
        {"a second topic of a name", "@topic a T\n@topic a U\n", "second topic"},
        {"a second pop-up of a context", "@topic a T\n@popup 40\nx\n@popup 0x28\ny\n", "second pop-up"},
        {"no topic", "@popup 40\nx\n", "no topic"},
        {"not UTF-8", "@topic a T\n\xff\xfe\n", "UTF-8"},
        {"too large", QByteArray("@topic a T\n") + QByteArray(console::window::kMaxHelpFileBytes, 'x'),
         "larger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        console::window::HelpFile file;
        file.topics.push_back({"kept", "Kept", ""});
        QString error;
        EXPECT_FALSE(console::window::ParseHelpFile(c.content, file, error));
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
        ASSERT_EQ(file.topics.size(), 1u) << "a refused file changes nothing";
    }
    console::window::HelpFile file;
    QString error;
    // A file that is accepted: CRLF endings are read as LF, the comment line is skipped, topic
    // HTML keeps its line ending, and pop-up text is trimmed of surrounding spaces.
    ASSERT_TRUE(console::window::ParseHelpFile(
        "# a comment\r\n@topic a Title\r\n<p>x</p>\r\n@popup 0x28\r\n Text \r\n", file, error))
        << error.toStdString();
    EXPECT_EQ(file.topics.front().title, "Title");
    EXPECT_EQ(file.topics.front().html, "<p>x</p>\n");
    EXPECT_EQ(file.popups.at(40), "Text");
}

} // namespace
