#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QSizeF>
#include <QString>

struct ReportObject;

// Fonts and text measures of report texts, in millimetres and independent of the screen:
// the engine measures with them and every back-end draws with the same font.
namespace ReportFonts {

constexpr double kMmPerPoint = 25.4 / 72.0;

QFont font(const ReportObject& object);
// The font's measures on the measuring device; a layout keeps them for each object.
QFontMetricsF metrics(const QFont& font);
// The height a text needs in a box widthMm wide, with the object's wrapping.
double textHeight(const QFontMetricsF& metrics, const QString& text, double widthMm, bool wordWrap);
double textHeight(const QFont& font, const QString& text, double widthMm, bool wordWrap);
// How many characters of text fill whole lines within heightMm: the text of a growing
// object that a page break cuts, wrapped as it prints. 0 when not even one line fits.
qsizetype fittingLength(const QFont& font, const QString& text, double widthMm, bool wordWrap,
                        double heightMm);
// Qt alignment flags of the object (with word wrap when it wraps).
int textFlags(const ReportObject& object);

} // namespace ReportFonts
