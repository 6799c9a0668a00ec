/*
 * Builds and drives the installer's single dialog. The constructor places every control by the
 * language's layout in dialog units. Install runs the section through the supplied callback and
 * then reports success or failure. reject closes the dialog only when no run is in progress. The
 * callback gets AdvanceProgress as its step, which moves the bar and pumps events so the window
 * stays responsive while the run blocks inside Install. The dialog's result code is the section's
 * outcome.
 */
#include "setup/dialog/SetupDialog.h"

#include "resources/setup/en/StringIds.h"
#include "setup/dialog/DialogLayout.h"
#include "setup/dialog/ProductIcon.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace setup {
namespace {

// The string ids are the same in both tables.
namespace ids = setup_strings_en;

constexpr int kTitleFontPixels = 18;
constexpr int kTitleWeight = 700;

QString Qt16(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

} // namespace

SetupDialog::SetupDialog(SetupLanguage language, const InfBanner& banner, SectionRun runSection,
                         QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_language(language), m_runSection(std::move(runSection)) {
    const DialogLayout& layout = LayoutFor(language);
    const widgets::DialogUnits units(font());
    // place converts a rectangle in dialog units to pixels for the dialog's own font, so every
    // control scales with that font.
    auto place = [&units](QWidget* widget, const DialogRect& rect) {
        widget->setGeometry(units.Rect(rect.x, rect.y, rect.width, rect.height));
    };
    setFixedSize(units.Size(layout.width, layout.height));
    setWindowIcon(ProductIcon());
    setWindowTitle(Qt16(SetupText(language, ids::kSetup)));

    auto* icon = new QLabel(this);
    icon->setPixmap(ProductIcon().pixmap(32, 32));
    place(icon, layout.icon);

    m_title = new QLabel(Qt16(SetupText(language, ids::kSetup)), this);
    // An empty banner name keeps the generic setup text. Otherwise the title becomes the name
    // followed by " Setup".
    if (!banner.name.empty()) {
        m_title->setText(Qt16(banner.name) + QStringLiteral(" Setup"));
    }
    QFont titleFont = font();
    titleFont.setPixelSize(kTitleFontPixels);
    titleFont.setWeight(static_cast<QFont::Weight>(kTitleWeight));
    m_title->setFont(titleFont);
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(m_title, layout.title);

    m_description = new QLabel(Qt16(SetupText(language, ids::kNoDescription)), this);
    if (!banner.description.empty()) {
        m_description->setText(Qt16(banner.description));
    }
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(m_description, layout.description);

    m_status = new QLabel(this);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(m_status, layout.status);
    // The status line and the progress bar stay hidden until Install starts a run.
    m_status->hide();

    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    place(m_progress, layout.progress);
    m_progress->hide();

    m_install = new QPushButton(Qt16(SetupText(language, ids::kInstallButton)), this);
    m_install->setDefault(true);
    place(m_install, layout.install);
    m_exit = new QPushButton(Qt16(SetupText(language, ids::kExitButton)), this);
    place(m_exit, layout.exit);
    // FitButtons must run after both buttons have their text and geometry, because it compares
    // their placed widths with their size hints.
    FitButtons(layout, units);
    connect(m_install, &QPushButton::clicked, this, &SetupDialog::Install);
    connect(m_exit, &QPushButton::clicked, this, &SetupDialog::reject);
    m_install->setFocus();
}

void SetupDialog::FitButtons(const DialogLayout& layout, const widgets::DialogUnits& units) {
    // The Japanese "Install" needs more room than its 50 units in a font whose Latin letters are
    // half as wide as its kana: a button grows to its text, and the pair is centred again with
    // its gap kept, so that no text is cut off.
    int installWidth = std::max(m_install->width(), m_install->sizeHint().width());
    int exitWidth = std::max(m_exit->width(), m_exit->sizeHint().width());
    if (installWidth == m_install->width() && exitWidth == m_exit->width()) {
        return;
    }
    // The gap between the buttons in the layout, in pixels. For example, Install at x 100 with
    // width 50 and Exit at x 160 give a 10-unit gap.
    int gap = units.Size(layout.exit.x - layout.install.x - layout.install.width, 0).width();
    // Centres the pair. For example, a 400-pixel dialog with Install 90, gap 15 and Exit 75 gives
    // left = (400 - 90 - 15 - 75) / 2 = 110.
    int left = (width() - installWidth - gap - exitWidth) / 2;
    m_install->setGeometry(left, m_install->y(), installWidth, m_install->height());
    m_exit->setGeometry(left + installWidth + gap, m_exit->y(), exitWidth, m_exit->height());
}

void SetupDialog::Install() {
    // Blocks re-entry, since processEvents in AdvanceProgress can deliver another click while the
    // section is running.
    if (m_running || !m_install->isEnabled()) {
        return;
    }
    m_running = true;
    m_status->show();
    m_progress->show();
    m_exit->setFocus();
    m_install->setEnabled(false);
    m_exit->setEnabled(false);
    m_status->setText(Qt16(SetupText(m_language, ids::kExecutingScript)));
    // Blocks until the section finishes. The runner calls AdvanceProgress as it waits, so the bar
    // moves and events are handled during the run.
    m_outcome = m_runSection([this] { AdvanceProgress(); });
    m_progress->setValue(100);
    // An outcome of 0 shows success; any other value shows failure.
    m_status->setText(
        Qt16(SetupText(m_language, m_outcome == 0 ? ids::kInstallSucceeded : ids::kInstallFailed)));
    m_exit->setEnabled(true);
    // After the run Exit becomes the default button, so Enter closes the dialog.
    m_install->setDefault(false);
    m_exit->setDefault(true);
    m_exit->setFocus();
    m_running = false;
}

void SetupDialog::reject() {
    // The dialog stays while the section runs: its outcome is not known yet.
    if (!m_running) {
        // The result code is the outcome, which is 0 if the section never ran.
        done(static_cast<int>(m_outcome));
    }
}

void SetupDialog::AdvanceProgress() {
    // A step past the end starts the bar again from the beginning, as the system's bar does.
    m_progress->setValue(m_progress->value() >= m_progress->maximum() ? m_progress->minimum() + 1
                                                                      : m_progress->value() + 1);
    // Pumps the event queue so the dialog repaints and takes input while the section blocks this
    // thread inside Install.
    QApplication::processEvents();
}

} // namespace setup
