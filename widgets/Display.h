#pragma once
// Whether a windowed program can show its windows here: a display (X11 or Wayland) or a Qt
// platform chosen by the environment (the offscreen one of the tests). Qt ends the process when
// it finds no display; a program asks first so that it can say so plainly instead.
namespace widgets {

bool HasDisplay();

} // namespace widgets
