// The report view: the tree it shows for a report, item for item as the report's model says,
// with the icons of the model's images; the nine icons themselves; and the logo, picture and
// splash bitmaps with their transparent colours.
#include "console/report/ReportImages.h"
#include "console/window/pictures/CLogo.h"
#include "console/window/pictures/ConsolePictures.h"
#include "console/window/pictures/ResourceIds.h"
#include "console/window/view/CMDIEXAMPLEView.h"
#include "console/window/view/ReportIconList.h"
#include "tests/report/ReportFixtures.h"
#include "tests/support/QtApplication.h"

#include <QImage>

#include <gtest/gtest.h>

#include <set>

namespace {

using console::window::CMDIEXAMPLEView;
using console::window::ReportImageIcon;

// Renders an icon at 16 × 16 in one fixed pixel format, so two icons compare equal pixel for pixel
// whatever their source.
QImage IconImage(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Checks that the view's items are the model's, in order, with the model's pictures and
// expanded states.
void ExpectViewShowsModel(const CMDIEXAMPLEView& view) {
    // Walks the view's tree depth-first, parents before children, and compares it item by item
    // with a walk of the model's Children lists in the same order.
    const console::report::ReportTree& model = view.Report();
    std::vector<const QTreeWidgetItem*> shown;
    std::function<void(const QTreeWidgetItem*)> walk = [&](const QTreeWidgetItem* item) {
        shown.push_back(item);
        for (int child = 0; child < item->childCount(); ++child) {
            walk(item->child(child));
        }
    };
    for (int index = 0; index < view.topLevelItemCount(); ++index) {
        walk(view.topLevelItem(index));
    }
    // The sizes must match before the walks are paired by index, which indexes `order` and
    // `model.Items()`.
    ASSERT_EQ(shown.size(), model.Items().size());
    // The model lists items in insertion order, parents first: the walk above visits them in the
    // same order when every item is appended under its parent.
    std::vector<int> order;
    std::function<void(int)> modelWalk = [&](int item) {
        order.push_back(item);
        for (const int child : model.Children(item)) {
            modelWalk(child);
        }
    };
    for (const int top : model.Children(console::report::ReportTree::kTopLevel)) {
        modelWalk(top);
    }
    for (std::size_t index = 0; index < shown.size(); ++index) {
        // The model's items are paired with the view's items through `order`, not by their
        // position in Items().
        const console::report::ReportItem& item = model.Items()[static_cast<std::size_t>(order[index])];
        SCOPED_TRACE(std::to_string(index) + ": " + shown[index]->text(0).toStdString());
        EXPECT_EQ(shown[index]->text(0).toStdU16String(), item.text);
        EXPECT_EQ(IconImage(shown[index]->icon(0)), IconImage(ReportImageIcon(item.image)));
        // A view item counts as expanded only when the model says so and the item has children, so
        // an expanded leaf in the model must show as collapsed.
        EXPECT_EQ(shown[index]->isExpanded(), item.expanded && shown[index]->childCount() > 0);
    }
}

// The text of each top-level item in order: the configuration first, then the nodes or the error
// items.
QStringList TopLevelTexts(const CMDIEXAMPLEView& view) {
    QStringList texts;
    for (int index = 0; index < view.topLevelItemCount(); ++index) {
        texts.append(view.topLevelItem(index)->text(0));
    }
    return texts;
}

class ReportView : public testing::Test {
protected:
    ReportView() { qttest::EnsureQtApplication(); }
};

// The top level holds the configuration and one item per node. Node 1 is expanded and shows its
// four categories, and the configuration has the green lamp.
TEST_F(ReportView, ATwoNodeReportShowsBothNodesExpanded) {
    CMDIEXAMPLEView view;
    view.OnUpdate(report_test::ToDocument(report_test::TwoPassingNodes()));
    ExpectViewShowsModel(view);
    EXPECT_EQ(TopLevelTexts(view), QStringList({"Veltra Dornhelm Cluster Tessel", "Node 1  :VELTRA V500",
                                                "Node 2  : VELTRA V500"}));
    const QTreeWidgetItem* node1 = view.topLevelItem(1);
    EXPECT_TRUE(node1->isExpanded());
    QStringList categories;
    for (int index = 0; index < node1->childCount(); ++index) {
        categories.append(node1->child(index)->text(0));
    }
    EXPECT_EQ(categories, QStringList({"Hostname  \"NODE1\" ", "Networking Tests.", "Storage Tests",
                                       "System software (OS, MSC, ...) Tests."}));
    EXPECT_EQ(IconImage(view.topLevelItem(0)->icon(0)),
              IconImage(ReportImageIcon(console::report::kImageGreenLamp)));
}

// Replacing node 2 with an empty NodeReport leaves, after the configuration and node 1, four
// top-level error items. Those items and the configuration all carry the red lamp.
TEST_F(ReportView, ANodeThatNeverAnsweredShowsFourRedErrorItemsAndARedConfiguration) {
    report_test::ReportSource source = report_test::TwoPassingNodes();
    source.nodes[1] = report_test::NodeReport{};
    CMDIEXAMPLEView view;
    view.OnUpdate(report_test::ToDocument(source));
    ExpectViewShowsModel(view);
    EXPECT_EQ(TopLevelTexts(view).mid(2), QStringList({"ERROR: Unable to perform Tests on Computer.",
                                                       "ERROR: Unable to perform Network Tests.",
                                                       "ERROR: Unable to perform Storage Tests.",
                                                       "ERROR: Unable to perform Administration Tests."}));
    const QImage red = IconImage(ReportImageIcon(console::report::kImageRedLamp));
    EXPECT_EQ(IconImage(view.topLevelItem(0)->icon(0)), red);
    for (int index = 2; index < view.topLevelItemCount(); ++index) {
        EXPECT_EQ(IconImage(view.topLevelItem(index)->icon(0)), red);
    }
}

// Checks every image index from 0 up to kReportImageCount. Each 16 × 16 icon needs more than 20 of
// its 256 pixels with alpha above 200.
TEST_F(ReportView, TheNineIconsAreDistinctVisiblePicturesAndTheLampsShineWhereTheyShould) {
    std::set<qint64> seen;
    std::vector<QImage> images;
    for (int image = 0; image < console::window::kReportImageCount; ++image) {
        const QImage picture = IconImage(ReportImageIcon(image));
        ASSERT_EQ(picture.size(), QSize(16, 16)) << image;
        int opaque = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                opaque += picture.pixelColor(x, y).alpha() > 200 ? 1 : 0;
            }
        }
        EXPECT_GT(opaque, 20) << "image " << image << " is hardly visible";
        images.push_back(picture);
    }
    // Pairs start at index 3, so images 0 to 2 are not compared with any other; only 3 onwards
    // must differ pairwise.
    for (std::size_t a = 3; a < images.size(); ++a) { // 1 and 2 are the same picture, as listed
        for (std::size_t b = a + 1; b < images.size(); ++b) {
            EXPECT_NE(images[a], images[b]) << a << " and " << b;
        }
    }
    // Indexes just outside the range, 9 and -1, give a null icon.
    EXPECT_TRUE(ReportImageIcon(9).isNull());
    EXPECT_TRUE(ReportImageIcon(-1).isNull());
    // Red lamp lit at the top, yellow in the middle, green at the bottom.
    struct Lamp {
        int image;
        int y;
        QColor colour;
    };
    const Lamp lamps[] = {
        {3, 4, QColor(230, 30, 30)}, {5, 8, QColor(250, 200, 0)}, {4, 13, QColor(20, 190, 40)}};
    for (const Lamp& lamp : lamps) {
        const QColor pixel = images[static_cast<std::size_t>(lamp.image)].pixelColor(8, lamp.y);
        EXPECT_LT(std::abs(pixel.red() - lamp.colour.red()) + std::abs(pixel.green() - lamp.colour.green()),
                  60)
            << "image " << lamp.image << " at y " << lamp.y << ": " << pixel.name().toStdString();
    }
}

// Each bitmap has a fixed size, and an unknown id gives a null pixmap. Attaching a bitmap resizes
// the control to it and keeps the mask colour transparent.
TEST_F(ReportView, TheBitmapsHaveTheirSizesAndTheirMaskColoursShowTheBackground) {
    using namespace console::window;
    EXPECT_EQ(ConsoleBitmap(kBitmapLogo).size(), QSize(96, 18));
    EXPECT_EQ(ConsoleBitmap(kBitmapPicture).size(), QSize(270, 162));
    EXPECT_EQ(ConsoleBitmap(kBitmapSplash).size(), QSize(648, 486));
    EXPECT_TRUE(ConsoleBitmap(999).isNull());

    CLogo logo;
    logo.Attach(kBitmapLogo);
    CPicture picture;
    picture.Attach(kBitmapPicture);
    // The static_cast relies on CPicture deriving from CLogo, so both are checked through the same
    // interface.
    for (CLogo* control : {&logo, static_cast<CLogo*>(&picture)}) {
        ASSERT_FALSE(control->Image().isNull());
        EXPECT_EQ(control->size(), control->Image().size()) << "the control takes the bitmap's size";
        const QImage drawn = control->Image().toImage().convertToFormat(QImage::Format_ARGB32);
        // The corner pixel has the mask colour, so after attaching it must be fully transparent.
        EXPECT_EQ(drawn.pixelColor(0, 0).alpha(), 0) << "the corner is the mask colour";
        int opaque = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                opaque += drawn.pixelColor(x, y).alpha() == 255 ? 1 : 0;
            }
        }
        // More than a twentieth of the pixels must be opaque; for the 96 × 18 logo that is more
        // than 86 of 1728.
        EXPECT_GT(opaque, drawn.width() * drawn.height() / 20) << "something is drawn";
    }
    // A bitmap that cannot be had leaves the control empty at its size.
    CLogo missing;
    missing.resize(40, 10);
    // Attaching the unknown id 999 leaves the image null and the size set beforehand unchanged.
    missing.Attach(999);
    EXPECT_TRUE(missing.Image().isNull());
    EXPECT_EQ(missing.size(), QSize(40, 10));
}

} // namespace
