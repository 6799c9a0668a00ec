// Dialog 300 on Qt's offscreen platform, in English and in Japanese: its texts, the run of the
// section behind the Install button, and texts that fit their controls.
#include "tests/support/QtApplication.h"

#include "setup/dialog/SetupDialog.h"
#include "setup/inf/InfFile.h"
#include "tests/setup/SetupLab.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using setup::InfBanner;
using setup::SetupDialog;
using setup::SetupLanguage;

// One language's expected texts: window title, the two button labels with their mnemonics, and the
// three status lines.
struct LanguageCase {
    SetupLanguage language;
    QString setup, install, exit, executing, succeeded, failed;
};

const LanguageCase kLanguages[] = {
    {SetupLanguage::English, "Setup", "&Install", "E&xit", "Executing Windows INF script.",
     "Installation was successful.", "Installation failed."},
    {SetupLanguage::Japanese, "セットアップ", "インストール(&I)", "終了(&X)",
     "Windows INF スクリプトを実行中。", "正常にインストールされました。", "インストールに失敗しました。"},
};

// The product's own NAME and DESC, as setup shows them.
InfBanner ProductBanner() {
    // ProfileString gives nullopt for a missing key; value_or turns that into an empty string, the
    // same as InfBanner{} gives.
    inf::InfFile script;
    std::string problem;
    EXPECT_EQ(inf::InfFile::Parse(setuptest::ProductScript(), script, problem), 0u) << problem;
    return InfBanner{script.ProfileString(u"Strings", u"NAME").value_or(u""),
                     script.ProfileString(u"Strings", u"DESC").value_or(u"")};
}

// The width a one-line text needs in `widget`'s font, without a mnemonic's ampersand.
int TextWidth(const QWidget* widget, QString text) {
    // text is taken by value, so removing '&' leaves the caller's string alone: "&Install" is
    // measured as "Install".
    return widget->fontMetrics().horizontalAdvance(text.remove('&'));
}

class SetupDialogTest : public testing::TestWithParam<LanguageCase> {
protected:
    // Every widget needs a QApplication, so the fixture makes sure of one before any dialog is
    // built.
    SetupDialogTest() { qttest::EnsureQtApplication(); }
};

TEST_P(SetupDialogTest, ShowsTheScriptsNameAndDescription) {
    const LanguageCase& c = GetParam();
    // The run callback never calls its step and returns 0; these checks never press Install.
    SetupDialog dialog(c.language, ProductBanner(), [](const auto&) { return DWORD{0}; });
    EXPECT_EQ(dialog.windowTitle(), c.setup);
    // In both languages the title puts NAME before "Setup", and the description is DESC unchanged.
    EXPECT_EQ(dialog.Title()->text(), "Veltra Tarn Setup");
    EXPECT_TRUE(dialog.Title()->font().bold());
    EXPECT_EQ(dialog.Title()->font().pixelSize(), 18);
    EXPECT_EQ(dialog.Description()->text(),
              "Checks whether Windows NT servers are ready to become the two nodes of a failover cluster.");
    EXPECT_EQ(dialog.InstallButton()->text(), c.install);
    EXPECT_EQ(dialog.ExitButton()->text(), c.exit);
    EXPECT_TRUE(dialog.InstallButton()->isDefault());
    dialog.show();
    // Status and progress stay hidden until Install is pressed.
    EXPECT_FALSE(dialog.Status()->isVisible());
    EXPECT_FALSE(dialog.Progress()->isVisible());

    // An empty NAME and DESC keep the texts the dialog starts with.
    SetupDialog plain(c.language, InfBanner{}, [](const auto&) { return DWORD{0}; });
    EXPECT_EQ(plain.Title()->text(), c.setup);
    // With no DESC the description holds a single blank.
    EXPECT_EQ(plain.Description()->text(), " ");
}

TEST_P(SetupDialogTest, InstallRunsTheSectionOnceWithAdvancingProgress) {
    const LanguageCase& c = GetParam();
    struct Outcome {
        DWORD code;
        QString status;
    };
    // Exit codes 0, 1 and 2: only 0 shows the success text, and any other code shows the failure
    // text.
    for (const Outcome& outcome : {Outcome{0, c.succeeded}, Outcome{1, c.failed}, Outcome{2, c.failed}}) {
        std::vector<int> progress;
        // The callback must exist before the dialog does, so it reaches the dialog through this
        // pointer, set right after construction and captured by reference.
        SetupDialog* shown = nullptr;
        int runs = 0;
        SetupDialog dialog(c.language, ProductBanner(), [&](const std::function<void()>& step) {
            ++runs;
            EXPECT_EQ(shown->Status()->text(), c.executing);
            EXPECT_TRUE(shown->Status()->isVisible());
            EXPECT_TRUE(shown->Progress()->isVisible());
            EXPECT_FALSE(shown->InstallButton()->isEnabled());
            EXPECT_FALSE(shown->ExitButton()->isEnabled());
            // Each call of step advances the bar by one, read back as 1, 2, 3.
            for (int i = 0; i < 3; ++i) {
                step();
                progress.push_back(shown->Progress()->value());
            }
            shown->reject(); // closing while the section runs does not end the dialog
            EXPECT_TRUE(shown->isVisible());
            return outcome.code;
        });
        shown = &dialog;
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        QTest::mouseClick(dialog.InstallButton(), Qt::LeftButton);
        EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));
        // When the run returns the bar is set to 100 whatever the outcome.
        EXPECT_EQ(dialog.Progress()->value(), 100);
        EXPECT_EQ(dialog.Status()->text(), outcome.status);
        EXPECT_EQ(dialog.Outcome(), outcome.code);
        EXPECT_FALSE(dialog.InstallButton()->isEnabled());
        EXPECT_TRUE(dialog.ExitButton()->isEnabled());
        EXPECT_TRUE(dialog.ExitButton()->isDefault());
        // The dialog does not finish when the run ends; only Exit ends it.
        EXPECT_EQ(finished.count(), 0);
        QTest::mouseClick(dialog.InstallButton(), Qt::LeftButton); // stays disabled: no second run
        EXPECT_EQ(runs, 1);
        QTest::mouseClick(dialog.ExitButton(), Qt::LeftButton);
        ASSERT_EQ(finished.count(), 1);
        // finished carries the run's exit code as the dialog's result.
        EXPECT_EQ(finished.at(0).at(0).toInt(), static_cast<int>(outcome.code));
    }
}

TEST_P(SetupDialogTest, EveryTextFitsItsControl) {
    const LanguageCase& c = GetParam();
    SetupDialog dialog(c.language, ProductBanner(), [](const auto&) { return DWORD{0}; });
    for (const QString& status : {c.executing, c.succeeded, c.failed}) {
        // Each of the three status texts must fit the label's width as it already is, so changing
        // the text never needs a new layout.
        EXPECT_LE(TextWidth(dialog.Status(), status), dialog.Status()->width()) << status.toStdString();
    }
    EXPECT_LE(dialog.Status()->fontMetrics().height(), dialog.Status()->height());
    for (QPushButton* button : {dialog.InstallButton(), dialog.ExitButton()}) {
        EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
    }
    // The Install button's right edge lies left of the Exit button's left edge: the buttons do not
    // overlap.
    EXPECT_LT(dialog.InstallButton()->geometry().right(), dialog.ExitButton()->geometry().left());
    for (QLabel* label : {dialog.Title(), dialog.Description()}) {
        // heightForWidth gives the height a wrapped label needs at its current width; it must not
        // exceed the height it has.
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->text().toStdString();
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{dialog.Title(), dialog.Description(), dialog.Status(),
                                         dialog.Progress(), dialog.InstallButton(), dialog.ExitButton()}) {
        // Every control must lie entirely inside the dialog's rectangle.
        EXPECT_TRUE(dialog.rect().contains(control->geometry())) << control->metaObject()->className();
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, SetupDialogTest, testing::ValuesIn(kLanguages),
                         [](const testing::TestParamInfo<LanguageCase>& param) {
                             // Names the two instances English and Japanese in the test output.
                             return param.param.language == SetupLanguage::Japanese ? std::string("Japanese")
                                                                                    : std::string("English");
                         });

} // namespace
