#pragma once

#include <QFont>
#include <QString>

struct ReportObject;

// Fonts and text measures of report texts, in millimetres and independent of the screen:
// the engine measures with them and every back-end draws with the same font.
namespace ReportFonts {

constexpr double kMmPerPoint = 25.4 / 72.0;

QFont font(const ReportObject& object);
// The height a text needs in a box widthMm wide, with the object's wrapping.
double textHeight(const QFont& font, const QString& text, double widthMm, bool wordWrap);
// Qt alignment flags of the object (with word wrap when it wraps).
int textFlags(const ReportObject& object);

} // namespace ReportFonts
