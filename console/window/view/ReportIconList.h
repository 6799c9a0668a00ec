#pragma once
// The report's image list: nine 16 x 16 icons in the order of their image indices (0 to 2 the
// document pages, 3 to 5 the traffic lights, 6 the red disc, 7 the green disc, 8 the
// exclamation mark). The report's items name their picture by this index (ReportImages.h).
#include <QIcon>

namespace console::window {

inline constexpr int kReportImageCount = 9;

// The icon of image index `image`; a null icon for an index outside the list.
QIcon ReportImageIcon(int image);

} // namespace console::window
