/*
 * Draws bands and report objects in a scene whose unit is the millimetre, and turns mouse gestures
 * on them into edits reported to DesignerScene. A BandItem's origin is the top of its band area,
 * with the caption strip at negative y. Each ObjectItem is its child, placed in band coordinates.
 * Items snap through the scene's grid and hold only a copy of their object. They never change the
 * template: they call objectPressed and objectReleased or emit bandHeightChanged.
 */
#include "DesignerItems.h"

#include "DesignerScene.h"
#include "reportengine/ReportFonts.h"

#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace {

constexpr double kHandle = 1.5; // mm: the corner or edge that resizes
const QColor kCaptionColor(0xd6, 0xe4, 0xf0);
const QColor kGridColor(0xee, 0xee, 0xee);
const QColor kSelectionColor(0x1f, 0x4e, 0x79);

QString captionOf(const ReportBand& band) {
    // The base caption names the band kind; master, detail and group-header bands add their
    // dataset, join fields or condition, and a master band adds its column count only when above
    // one.
    QString caption = bandKindCaption(band.kind);
    switch (band.kind) {
    case BandKind::MasterData:
        caption += QStringLiteral(": ") + band.dataset;
        if (band.columns > 1)
            caption += QStringLiteral(" (%1 colonne)").arg(band.columns);
        break;
    case BandKind::DetailData:
        caption +=
            QStringLiteral(": %1 (%2 = %3)").arg(band.dataset, band.detailField, band.masterField);
        break;
    case BandKind::GroupHeader:
        caption += QStringLiteral(": ") + band.condition;
        break;
    default:
        break;
    }
    return caption;
}

// A font of the given point size for a painter whose unit is the millimetre.
QFont fontInMillimetres(QFont font, double points, const QPainter* painter) {
    // Under a millimetre painter the font would be scaled again by device resolution, so the size
    // is divided by it: at 96 dpi, 8 points becomes 8 × 25.4 / 96 ≈ 2.12, which draws as 8 points;
    // 0.1 keeps the size positive.
    font.setPointSizeF(std::max(0.1, points * 25.4 / painter->device()->logicalDpiY()));
    return font;
}

void drawFrame(QPainter* painter, const ReportObject& o, const QRectF& box) {
    // frame holds side letters: l, t, r and b each draw one side, so "tb" draws only top and
    // bottom.
    if (o.frame.isEmpty() || o.frameWidth <= 0)
        return;
    painter->setPen(QPen(o.frameColor, o.frameWidth));
    if (o.frame.contains(u'l'))
        painter->drawLine(box.topLeft(), box.bottomLeft());
    if (o.frame.contains(u't'))
        painter->drawLine(box.topLeft(), box.topRight());
    if (o.frame.contains(u'r'))
        painter->drawLine(box.topRight(), box.bottomRight());
    if (o.frame.contains(u'b'))
        painter->drawLine(box.bottomLeft(), box.bottomRight());
}

} // namespace

// ---------------------------------------------------------------- bands

BandItem::BandItem(const ReportBand& band, int index, double width, DesignerScene& scene)
    : QGraphicsRectItem(0, -DesignerScene::kCaptionHeight, width,
                        band.height + DesignerScene::kCaptionHeight),
      m_scene(scene), m_index(index), m_caption(captionOf(band)) {
    // The rect starts at -kCaptionHeight so the caption strip sits above the item's origin, which
    // the scene places at the top of the band area; Z -1 keeps bands under other top-level items.
    setFlag(ItemIsSelectable);
    setAcceptHoverEvents(true);
    setZValue(-1);
}

bool BandItem::onBottomEdge(const QPointF& at) const {
    return std::abs(at.y() - rect().bottom()) <= kHandle / 2;
}

void BandItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF whole = rect();
    const QRectF caption(whole.left(), whole.top(), whole.width(), DesignerScene::kCaptionHeight);
    const QRectF area(whole.left(), 0, whole.width(), whole.bottom());
    painter->fillRect(caption, isSelected() ? kSelectionColor : kCaptionColor);
    painter->setPen(isSelected() ? Qt::white : Qt::black);
    painter->setFont(fontInMillimetres(QFont(), 8, painter));
    painter->drawText(caption.adjusted(1, 0, -1, 0), Qt::AlignVCenter | Qt::AlignLeft, m_caption);
    painter->fillRect(area, Qt::white);
    painter->setPen(QPen(kGridColor, 0));
    // Grid lines every 5 mm with a zero-width, cosmetic pen, one device pixel whatever the zoom.
    for (double x = 5; x < area.width(); x += 5)
        painter->drawLine(QPointF(x, 0), QPointF(x, area.bottom()));
    for (double y = 5; y < area.bottom(); y += 5)
        painter->drawLine(QPointF(0, y), QPointF(area.width(), y));
    painter->setPen(QPen(isSelected() ? kSelectionColor : Qt::gray, 0));
    painter->drawRect(area);
}

void BandItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
    setCursor(onBottomEdge(event->pos()) ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

void BandItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    // Only a left press on the bottom edge starts a resize; the base handler still runs so the
    // band becomes selected.
    m_resizing = event->button() == Qt::LeftButton && onBottomEdge(event->pos());
    QGraphicsRectItem::mousePressEvent(event);
}

void BandItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (!m_resizing)
        return;
    // The height follows the pointer in band coordinates, snapped and never below zero; without a
    // resize the move does nothing.
    const double height = std::max(0.0, m_scene.snap(event->pos().y()));
    prepareGeometryChange();
    setRect(0, -DesignerScene::kCaptionHeight, rect().width(),
            height + DesignerScene::kCaptionHeight);
}

void BandItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    QGraphicsRectItem::mouseReleaseEvent(event);
    if (m_resizing) {
        m_resizing = false;
        // The area starts at y 0, so its bottom is the new height; the template changes only where
        // this signal is handled.
        emit m_scene.bandHeightChanged(m_index, rect().bottom());
    }
}

// ---------------------------------------------------------------- objects

ObjectItem::ObjectItem(const ReportObject& object, int band, int index, DesignerScene& scene,
                       QGraphicsItem* parent)
    : QGraphicsRectItem(parent), m_object(object), m_scene(scene), m_band(band), m_index(index) {
    // normalized turns a negative height (a rising line) into a positive box; geometry() restores
    // the sign.
    const QRectF box = object.geometry.normalized();
    setRect(0, 0, box.width(), box.height());
    setPos(box.topLeft());
    // Flags come after setPos, so the first placement does not pass through itemChange and an
    // off-grid position from the template stays as it is.
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    if (object.kind == ReportObject::Kind::Image)
        m_image.loadFromData(object.imageData);
}

QRectF ObjectItem::geometry() const {
    const QRectF box(pos(), rect().size());
    // A rising line keeps its direction.
    if (m_object.kind == ReportObject::Kind::Line && m_object.geometry.height() < 0)
        return QRectF(box.left(), box.bottom(), box.width(), -box.height());
    return box;
}

bool ObjectItem::inResizeCorner(const QPointF& at) const {
    return isSelected() && at.x() >= rect().right() - kHandle &&
           at.y() >= rect().bottom() - kHandle;
}

QVariant ObjectItem::itemChange(GraphicsItemChange change, const QVariant& value) {
    if (change == ItemPositionChange) {
        const QPointF at = value.toPointF();
        return QPointF(m_scene.snap(at.x()), m_scene.snap(at.y()));
    }
    return QGraphicsRectItem::itemChange(change, value);
}

void ObjectItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
    setCursor(inResizeCorner(event->pos()) ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
}

void ObjectItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    // The press geometry is kept so that release can tell a plain click, which reports nothing,
    // from a real move.
    m_pressGeometry = geometry();
    m_scene.objectPressed(*this);
    m_resizing = event->button() == Qt::LeftButton && inResizeCorner(event->pos());
    // Accepting without the base handler stops the press from starting a move of the selected
    // items.
    if (m_resizing)
        event->accept();
    else
        QGraphicsRectItem::mousePressEvent(event);
}

void ObjectItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (!m_resizing) {
        QGraphicsRectItem::mouseMoveEvent(event);
        return;
    }
    // Lines may shrink to zero one way, to lie horizontal or vertical; other objects keep at least
    // 1 mm.
    const double minimum = m_object.kind == ReportObject::Kind::Line ? 0 : 1;
    prepareGeometryChange();
    setRect(0, 0, std::max(minimum, m_scene.snap(event->pos().x())),
            std::max(minimum, m_scene.snap(event->pos().y())));
}

void ObjectItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    QGraphicsRectItem::mouseReleaseEvent(event);
    const bool resized = m_resizing;
    m_resizing = false;
    if (resized || geometry() != m_pressGeometry)
        m_scene.objectReleased(*this, event->scenePos(), resized);
}

void ObjectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF box = rect();
    switch (m_object.kind) {
    case ReportObject::Kind::Text:
        paintText(painter);
        break;
    case ReportObject::Kind::Line:
        painter->setPen(QPen(m_object.frameColor, std::max(0.1, m_object.frameWidth)));
        if (m_object.geometry.height() < 0)
            painter->drawLine(box.bottomLeft(), box.topRight());
        else
            painter->drawLine(box.topLeft(), box.bottomRight());
        break;
    case ReportObject::Kind::Rectangle:
        if (m_object.fill.isValid())
            painter->fillRect(box, m_object.fill);
        drawFrame(painter, m_object, box);
        break;
    case ReportObject::Kind::Image:
        if (!m_image.isNull())
            painter->drawImage(box, m_image);
        break;
    }
    if (isSelected()) {
        painter->setPen(QPen(kSelectionColor, 0, Qt::DashLine));
        painter->drawRect(box);
        painter->fillRect(QRectF(box.right() - kHandle, box.bottom() - kHandle, kHandle, kHandle),
                          kSelectionColor);
    }
}

void ObjectItem::paintText(QPainter* painter) {
    const QRectF box = rect();
    if (m_object.fill.isValid())
        painter->fillRect(box, m_object.fill);
    if (m_object.frame.isEmpty()) {
        // Without a frame, a dotted outline keeps an empty or transparent text box visible in the
        // designer.
        painter->setPen(QPen(Qt::lightGray, 0, Qt::DotLine));
        painter->drawRect(box);
    }
    drawFrame(painter, m_object, box);
    // save and restore undo the clip, font and pen before paint draws the selection outline.
    painter->save();
    painter->setClipRect(box);
    painter->setFont(fontInMillimetres(ReportFonts::font(m_object), m_object.fontSize, painter));
    painter->setPen(m_object.color);
    painter->drawText(box, ReportFonts::textFlags(m_object), m_object.text);
    painter->restore();
}
