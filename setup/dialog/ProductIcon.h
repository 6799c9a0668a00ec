#pragma once
// The product's icon (resource 400), drawn at 32 x 32 and 16 x 16: a mountain lake.
#include <QIcon>

namespace setup {

QIcon ProductIcon();

} // namespace setup
