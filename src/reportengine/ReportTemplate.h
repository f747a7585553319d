#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

// A report template as the designer edits it and the engine reads it: the page, then the
// bands in printing order, each with its objects. Lengths are in millimetres; object
// positions are relative to their band's top-left corner.

enum class BandKind {
    ReportTitle,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    MasterData,
    DetailData,
    GroupFooter,
    ColumnFooter,
    PageFooter,
    ReportSummary
};

enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };

struct ReportObject {
    enum class Kind { Text, Line, Rectangle, Image };

    Kind kind = Kind::Text;
    QString name;
    QRectF geometry; // a line runs from topLeft to bottomRight; its height may be negative

    // Text
    QString text;
    QString fontFamily = QStringLiteral("Arial");
    double fontSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wordWrap = true;
    bool canGrow = false;
    bool canShrink = false;
    QString format;

    // Frame and fill (text, rectangle); the frame width and colour draw a line too.
    QString frame; // the framed sides: any of "l", "t", "r", "b"
    double frameWidth = 0.2;
    QColor frameColor = Qt::black;
    QColor fill; // invalid: no fill

    // Image: PNG or JPEG bytes.
    QByteArray imageData;
    bool keepAspect = true;

    bool operator==(const ReportObject&) const = default;

    static ReportObject makeText(const QRectF& geometry, const QString& text);
};

struct ReportBand {
    BandKind kind = BandKind::MasterData;
    double height = 5;
    QString dataset;     // master and detail data
    QString masterField; // detail data: the link to the master row
    QString detailField;
    QString condition; // group header
    bool sortRows = false;
    bool repeatOnEveryPage = false;
    bool keepTogether = false;
    bool pageBreakBefore = false;
    bool pageBreakAfter = false;
    bool printOnFirstPage = true;
    bool canShrink = false;
    int columns = 1;
    double columnGap = 0;
    std::vector<ReportObject> objects;

    bool operator==(const ReportBand&) const = default;
};

struct ReportPage {
    enum class Orientation { Portrait, Landscape };

    QString paper = QStringLiteral("A4");
    QSizeF customSize{210, 297}; // portrait, for paper "Custom"
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 10;
    double marginTop = 10;
    double marginRight = 10;
    double marginBottom = 10;

    // The portrait size of a named paper; invalid for an unknown name.
    static QSizeF paperSize(const QString& paper);
    static const QStringList& paperNames();
    // The page as printed, orientation applied.
    QSizeF size() const;
    QRectF contentRect() const;

    bool operator==(const ReportPage&) const = default;
};

struct ReportTemplate {
    static constexpr int kVersion = 1;

    QString name;
    ReportPage page;
    std::vector<ReportBand> bands;

    // The first band of a kind; nullptr when there is none.
    const ReportBand* band(BandKind kind) const;
    // Group headers outermost first; group footers innermost first.
    std::vector<const ReportBand*> bandsOf(BandKind kind) const;
    // Puts the bands into printing order, keeping the order of group headers and footers.
    void sortBands();
    // The datasets the bands iterate and the texts refer to.
    QStringList datasetNames() const;

    bool operator==(const ReportTemplate&) const = default;

    // A new report: A4 portrait, margins 10 mm, a page header, a master band and a page
    // footer.
    static ReportTemplate blank();
};

// The names of band kinds and alignments as the file writes them.
QString bandKindName(BandKind kind);
bool bandKindFromName(const QString& name, BandKind& kind);
// The caption the designer shows for a band kind.
QString bandKindCaption(BandKind kind);
// Band kinds that may occur only once in a report.
bool isSingleBand(BandKind kind);
