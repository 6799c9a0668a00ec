#pragma once
// The help window: the console's help file, opened at its topics (Help > Help Topics, F1). One
// window for the program, raised again when asked for again. A help file that cannot be read
// is named in the window itself.
#include <QDialog>

class QTextBrowser;

namespace console::window {

class HelpWindow : public QDialog {
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Reads the help file (again) and shows it at `topic` ("contents": the list of topics).
    void ShowTopic(const QString& topic);
    const QTextBrowser* Browser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
};

// Shows the program's help window at its list of topics, creating it under `parent` the first
// time; returns it.
HelpWindow* ShowHelpTopics(QWidget* parent);

} // namespace console::window
