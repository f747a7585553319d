#pragma once

#include "DesignerEdits.h"
#include "reportengine/ReportTemplate.h"

#include <QGraphicsScene>

class ObjectItem;

// What the designer has selected: the report itself (band -1), a band (object -1) or an
// object of a band, the one the property panel shows, with the objects selected along with
// it by ctrl-click.
struct DesignerSelection {
    int band = -1;
    int object = -1;
    std::vector<ObjectRef> also = {}; // the others selected with it

    // Every object selected, the one shown first.
    std::vector<ObjectRef> objects() const;
    bool operator==(const DesignerSelection&) const = default;
};

// The designer's drawing of a template, in millimetres: the bands stacked with a caption
// strip above each, their objects placed in them. Objects move (all those selected together,
// into another band when dropped on it) and resize with the mouse, bands change height by
// their bottom edge, all snapped to the grid; fields dropped from the field list land in the
// band under the mouse. The scene only reports these edits, after the mouse is released; the
// designer changes the template and rebuilds the scene after the event.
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

    // Called by the items: an object pressed (it becomes the one shown), and the mouse
    // released after a drag or a resize of it.
    void objectPressed(const ObjectItem& item);
    void objectReleased(const ObjectItem& item, const QPointF& scenePoint, bool resized);

signals:
    // The objects moved or resized, the pressed one first.
    void objectsMoved(const std::vector<ObjectMove>& moves);
    void bandHeightChanged(int band, double height);
    void fieldDropped(int band, const QPointF& at, const QString& dataset, const QString& field);
    void selectionMoved(const DesignerSelection& selection);

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    void reportSelection();

    ObjectRef m_pressed;
    double m_grid = 1;
    double m_width = 190;
    std::vector<double> m_bandTops;
    std::vector<double> m_bandHeights;
    bool m_building = false;
};
