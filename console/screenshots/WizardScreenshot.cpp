// wizard_screenshot FOLDER: shows the new-document wizard on the lab of VTARN_LAB and saves what
// the screen shows of its two pages: the configuration page with a configuration chosen
// (wizard-configuration.png), and the node page with the network tree opened down to the
// domain's servers and two of them picked (wizard-nodes.png). Picked names need no running
// computer, so the lab need not be started. For console/wizard-screenshots.sh, which runs it
// under a virtual X server so that people can check the pages by eye.
#include "console/run/TestSelection.h"
#include "console/window/browse/CNetworkBrowseCtrl.h"
#include "console/window/wizard/CFindNode.h"
#include "console/window/wizard/CSelectTest.h"
#include "console/window/wizard/CWizard.h"
#include "resources/console/StringIds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstring>

namespace {

using console::window::CWizard;

bool SaveScreen(const QWidget& window, const QString& file) {
    const QRect frame = window.frameGeometry().adjusted(-4, -4, 4, 4);
    return window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(file);
}

// Opens the tree down to the first domain's servers and picks the first two of them.
void PickServers(console::window::CFindNode& page) {
    console::window::CNetworkBrowseCtrl& tree = *page.NetworkTree();
    tree.setFocus();
    QTreeWidgetItem* root = tree.topLevelItem(0);
    tree.expandItem(root);
    if (root->childCount() == 0) {
        return;
    }
    tree.expandItem(root->child(0));
    if (root->child(0)->childCount() == 0) {
        return;
    }
    QTreeWidgetItem* domain = root->child(0)->child(0);
    tree.expandItem(domain);
    for (int i = 0; i < domain->childCount() && i < 2; ++i) {
        tree.setCurrentItem(domain->child(i));
        page.AddButton()->click();
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fputs("usage: wizard_screenshot FOLDER   (the lab of VTARN_LAB gives the network tree)\n",
                   stderr);
        return argc == 2 ? 0 : 64;
    }
    QApplication application(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    console::run::TestSelection selection;
    CWizard wizard(console_strings::kWizardCaption, nullptr, CWizard::kConfigurationPage, selection);
    wizard.move(20, 20);
    wizard.show();
    wizard.ConfigurationPage()->ConfigurationList()->setCurrentRow(2);
    int status = 0;
    QTimer::singleShot(700, [&] {
        if (!SaveScreen(wizard, folder.filePath("wizard-configuration.png"))) {
            status = 1;
        }
        wizard.button(QWizard::NextButton)->click();
        PickServers(*wizard.NodePage());
        QTimer::singleShot(700, [&] {
            if (!SaveScreen(wizard, folder.filePath("wizard-nodes.png"))) {
                status = 1;
            }
            application.quit();
        });
    });
    application.exec();
    return status;
}
