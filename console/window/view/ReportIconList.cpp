/*
 * Maps a report image index to its 16-pixel icon through a fixed table kept in index order.
 */
#include "console/window/view/ReportIconList.h"

#include "console/window/pictures/ConsolePictures.h"
#include "console/window/pictures/ResourceIds.h"

#include <array>

namespace console::window {

QIcon ReportImageIcon(int image) {
    static constexpr std::array<UINT, kReportImageCount> kIcons = {
        kIconPage,       kIconPageEdit, kIconPageEdit2, kIconRedLamp,     kIconGreenLamp,
        kIconYellowLamp, kIconFailDisc, kIconInfoDisc,  kIconExclamation,
    };
    // An index outside 0 to 8, such as -1 or 9, gets a null icon rather than reading past the
    // table.
    if (image < 0 || image >= kReportImageCount) {
        return QIcon();
    }
    return QIcon(ConsoleIconPixmap(kIcons[static_cast<std::size_t>(image)], 16));
}

} // namespace console::window
