#pragma once
// The console's document in the window: the report of a run, or of a saved report, read and
// written as the document file of console/store.
#include "console/framework/Document.h"
#include "console/store/CMDIEXAMPLEDoc.h"

namespace console::window {

class ReportDocument final : public framework::Document {
public:
    store::CMDIEXAMPLEDoc content;

protected:
    bool Load(const QString& path, QString& error) override;
    bool Store(const QString& path, QString& error) const override;
};

} // namespace console::window
