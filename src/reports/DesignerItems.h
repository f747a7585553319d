#pragma once

#include "reportengine/ReportTemplate.h"

#include <QGraphicsRectItem>

class DesignerScene;

// A band's area in the designer: selectable, its bottom edge dragged to change its height.
class BandItem : public QGraphicsRectItem {
public:
    BandItem(const ReportBand& band, int index, double width, DesignerScene& scene);

    int index() const { return m_index; }

protected:
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    bool onBottomEdge(const QPointF& at) const;

    DesignerScene& m_scene;
    int m_index;
    QString m_caption;
    bool m_resizing = false;
};

// An object of a band: moved by dragging, resized by its bottom-right corner, on the grid.
class ObjectItem : public QGraphicsRectItem {
public:
    ObjectItem(const ReportObject& object, int band, int index, DesignerScene& scene,
               QGraphicsItem* parent);

    int band() const { return m_band; }
    int index() const { return m_index; }
    // The object's geometry as the item shows it now.
    QRectF geometry() const;

protected:
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    bool inResizeCorner(const QPointF& at) const;
    void paintText(QPainter* painter);

    const ReportObject m_object;
    DesignerScene& m_scene;
    int m_band;
    int m_index;
    QImage m_image;
    bool m_resizing = false;
    QRectF m_pressGeometry;
};
