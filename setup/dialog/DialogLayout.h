#pragma once
// Dialog 300, the installer's one window, in dialog units: the English layout and the wider,
// taller Japanese one.
#include "setup/installer/SetupTexts.h"

namespace setup {

struct DialogRect {
    int x, y, width, height;
};

struct DialogLayout {
    int width, height;
    DialogRect icon;
    DialogRect title;       // control 1004
    DialogRect description; // control 1006
    DialogRect status;      // control 1007
    DialogRect progress;    // control 1005
    DialogRect install;     // control 1003
    DialogRect exit;        // control 2
};

const DialogLayout& LayoutFor(SetupLanguage language);

} // namespace setup
