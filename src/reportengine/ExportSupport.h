#pragma once

#include <QString>
#include <functional>

namespace ReportExport {

// For libraries that write to a path of their own: produce writes a temporary file, which
// then replaces path atomically, so a failure leaves no half-written export.
void writeThroughTemporary(const QString& path, const std::function<void(const QString&)>& produce);

} // namespace ReportExport
