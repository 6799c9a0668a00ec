#pragma once
// The console's pictures by their resource identifiers: the icons of the program, the document
// and the node page, the report's nine icons, and the bitmaps of the logo, the configuration
// page's picture and the splash.
#include "platform/win32/WinTypes.h"

namespace console::window {

inline constexpr UINT kIconProgram = 128;  // main frame, about box, progress notice
inline constexpr UINT kIconDocument = 129; // a report's child frame
inline constexpr UINT kIconNodes = 132;    // top left of the node page
inline constexpr UINT kIconPage = 139;     // document page
inline constexpr UINT kIconPageEdit = 141; // document page with a pencil
inline constexpr UINT kIconPageEdit2 = 142;
inline constexpr UINT kIconRedLamp = 143;
inline constexpr UINT kIconGreenLamp = 144;
inline constexpr UINT kIconYellowLamp = 145;
inline constexpr UINT kIconFailDisc = 146;
inline constexpr UINT kIconExclamation = 147;
inline constexpr UINT kIconInfoDisc = 148;

inline constexpr UINT kBitmapLogo = 138;    // 96 x 18, drawn by CLogo (black is transparent)
inline constexpr UINT kBitmapPicture = 153; // 270 x 162, drawn by CPicture (white is transparent)
inline constexpr UINT kDialogSplash = 154;
inline constexpr UINT kBitmapSplash = 155; // 648 x 486

} // namespace console::window
