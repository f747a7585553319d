#pragma once

#include "reportengine/ReportTemplate.h"

#include <vector>

// Objects of a template copied in the designer, on the system clipboard in the template
// format, so that they can be pasted into another template too.
namespace DesignerClipboard {

constexpr const char* kMime = "application/x-zelvano-report-objects";

void put(const std::vector<ReportObject>& objects);
// What the clipboard holds; none when it holds no report objects (or ones that do not read).
std::vector<ReportObject> take();

} // namespace DesignerClipboard
