#pragma once
// The report as a tree of items, free of any toolkit: the window shows it, the printer walks it,
// and nothing decides its shape twice. Each item has a text, a picture (ReportImages.h), a parent
// and an expanded state; items keep the order they were inserted in under their parent.
#include "console/store/CMDIEXAMPLEDoc.h"

#include <string>
#include <vector>

namespace console::report {

struct ReportItem {
    std::u16string text;
    int image = 0;
    int parent = -1; // -1: a top-level item
    bool expanded = false;
};

class ReportTree {
public:
    static constexpr int kTopLevel = -1;

    // Appends an item as the last child of `parent` (kTopLevel for the top level); returns its index.
    int Insert(int parent, std::u16string text, int image);
    // Expands `item`; an item without children stays as it is, as in a tree control.
    void Expand(int item);

    const std::vector<ReportItem>& Items() const { return m_items; }
    std::vector<int> Children(int item) const;
    int Depth(int item) const;
    // The items a reader sees from top to bottom: every top-level item and, under an expanded
    // item, its children in order.
    std::vector<int> VisibleOrder() const;

private:
    std::vector<ReportItem> m_items;
};

// Builds the report's tree: the configuration item with the overall verdict, then each node of the
// run with its categories, and an error item at the top level for each category group that is
// missing.
ReportTree BuildReportTree(const store::CMDIEXAMPLEDoc& document);

} // namespace console::report
