#pragma once

#include "reportengine/ReportTemplate.h"

#include <QGraphicsScene>

// What the designer has selected: the report itself (band -1), a band (object -1) or an
// object of a band.
struct DesignerSelection {
    int band = -1;
    int object = -1;
    bool operator==(const DesignerSelection&) const = default;
};

// The designer's drawing of a template, in millimetres: the bands stacked with a caption
// strip above each, their objects placed in them. Objects move and resize with the mouse,
// bands change height by their bottom edge, all snapped to the grid; fields dropped from
// the field list land in the band under the mouse. The scene only reports these edits
// (queued, after the mouse is released); the designer changes the template and rebuilds it.
class DesignerScene : public QGraphicsScene {
    Q_OBJECT
public:
    static constexpr double kCaptionHeight = 5;
    static constexpr double kBandGap = 2;
    static constexpr const char* kFieldMime = "application/x-zelvano-field";

    explicit DesignerScene(QObject* parent = nullptr);
    ~DesignerScene() override;

    void build(const ReportTemplate& report, const DesignerSelection& selection);
    // 0: no snapping.
    void setGrid(double mm) { m_grid = mm; }
    double snap(double mm) const;
    // The band area at a scene point, and the point in the band's coordinates.
    int bandAt(const QPointF& scenePoint, QPointF* inBand = nullptr) const;
    // The top of a band's area in the scene.
    double bandTop(int band) const;

signals:
    void objectChanged(int band, int object, const QRectF& geometry);
    void bandHeightChanged(int band, double height);
    void fieldDropped(int band, const QPointF& at, const QString& dataset, const QString& field);
    void selectionMoved(const DesignerSelection& selection);

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    void reportSelection();

    double m_grid = 1;
    double m_width = 190;
    std::vector<double> m_bandTops;
    std::vector<double> m_bandHeights;
    bool m_building = false;
};
