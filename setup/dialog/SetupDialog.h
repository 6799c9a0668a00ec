#pragma once
// Dialog 300: the product's icon, its name and description from the INF script, an Install
// and an Exit button; while the section runs, a status line and a progress bar that advances
// every 100 ms. The section runs at most once; the dialog ends with its outcome.
#include "platform/win32/WinTypes.h"
#include "setup/installer/InfScript.h"
#include "setup/installer/SetupTexts.h"
#include "widgets/DialogUnits.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace setup {

struct DialogLayout;

class SetupDialog : public QDialog {
    Q_OBJECT
public:
    // Runs the section, calling the given step while it waits; returns the engine's outcome.
    using SectionRun = std::function<DWORD(const std::function<void()>& step)>;

    SetupDialog(SetupLanguage language, const InfBanner& banner, SectionRun runSection,
                QWidget* parent = nullptr);

    // The outcome of the section's run; 0 while it has not run.
    DWORD Outcome() const { return m_outcome; }

    // The controls, by their ids in the dialog template.
    QLabel* Title() const { return m_title; }                // 1004
    QLabel* Description() const { return m_description; }    // 1006
    QLabel* Status() const { return m_status; }              // 1007
    QProgressBar* Progress() const { return m_progress; }    // 1005
    QPushButton* InstallButton() const { return m_install; } // 1003
    QPushButton* ExitButton() const { return m_exit; }       // 2

public slots:
    void Install();
    void reject() override;

private:
    void FitButtons(const DialogLayout& layout, const widgets::DialogUnits& units);
    void AdvanceProgress();

    SetupLanguage m_language;
    SectionRun m_runSection;
    DWORD m_outcome = 0;
    bool m_running = false;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_install = nullptr;
    QPushButton* m_exit = nullptr;
};

} // namespace setup
