#pragma once
// The wizard a new document shows before its run, modal over `parent`: the configuration and
// one or two computers (node 1 first, names in upper case); nullopt when it was cancelled.
#include "console/run/TestSelection.h"

#include <optional>

class QWidget;

namespace console::window {

std::optional<run::TestSelection> RunNewDocumentWizard(QWidget* parent);

} // namespace console::window
