/*
 * Lays out a template as band items stacked top to bottom, each band's objects as child items, and
 * turns the items' gestures into signals. build records each band's top and height, which bandAt
 * and bandTop use to map scene points to bands. m_pressed remembers the object pressed last so
 * that reportSelection keeps it as the shown one. m_building silences selection reports while
 * build recreates and reselects the items.
 */
#include "DesignerScene.h"

#include "DesignerItems.h"

#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>
#include <cmath>

std::vector<ObjectRef> DesignerSelection::objects() const {
    std::vector<ObjectRef> all;
    // With object below 0 a band or the report is shown, and only the also entries are returned.
    if (object >= 0)
        all.push_back({band, object});
    all.insert(all.end(), also.begin(), also.end());
    return all;
}

DesignerScene::DesignerScene(QObject* parent) : QGraphicsScene(parent) {
    connect(this, &QGraphicsScene::selectionChanged, this, [this] { reportSelection(); });
}

DesignerScene::~DesignerScene() {
    // The items go while this is still a designer scene: their removal changes the selection.
    blockSignals(true);
    clear();
}

double DesignerScene::snap(double mm) const {
    // Rounds to the nearest grid multiple: with a 5 mm grid, 12.4 becomes 10 and 12.6 becomes 15;
    // a grid of zero or less leaves values unchanged.
    return m_grid > 0 ? std::round(mm / m_grid) * m_grid : mm;
}

void DesignerScene::build(const ReportTemplate& report, const DesignerSelection& selection) {
    m_building = true;
    clear();
    // Seeding m_pressed from the incoming selection keeps the same object shown when the selection
    // is next reported.
    m_pressed = {selection.band, selection.object};
    const std::vector<ObjectRef> selected = selection.objects();
    m_width = report.page.contentRect().width();
    m_bandTops.clear();
    m_bandHeights.clear();
    double y = 0;
    for (size_t b = 0; b < report.bands.size(); ++b) {
        const ReportBand& band = report.bands[b];
        // Example: bands 20 and 30 high get tops 5 and 32 (5 + 20 + kBandGap 2 + caption 5), and y
        // ends at 64.
        y += kCaptionHeight;
        auto* area = new BandItem(band, int(b), m_width, *this);
        area->setPos(0, y);
        addItem(area);
        m_bandTops.push_back(y);
        m_bandHeights.push_back(band.height);
        for (size_t o = 0; o < band.objects.size(); ++o) {
            auto* item = new ObjectItem(band.objects[o], int(b), int(o), *this, area);
            if (std::find(selected.begin(), selected.end(), ObjectRef{int(b), int(o)}) !=
                selected.end())
                item->setSelected(true);
        }
        if (selection.band == int(b) && selection.object < 0)
            area->setSelected(true);
        y += band.height + kBandGap;
    }
    setSceneRect(QRectF(-5, -2, m_width + 10, std::max(y, 20.0) + 10));
    m_building = false;
}

double DesignerScene::bandTop(int band) const {
    return band >= 0 && band < int(m_bandTops.size()) ? m_bandTops[size_t(band)] : 0;
}

int DesignerScene::bandAt(const QPointF& scenePoint, QPointF* inBand) const {
    for (size_t b = 0; b < m_bandTops.size(); ++b) {
        // A band takes the points of its area and of the caption strip above it.
        if (scenePoint.y() >= m_bandTops[b] - kCaptionHeight &&
            scenePoint.y() <= m_bandTops[b] + m_bandHeights[b]) {
            if (inBand)
                *inBand = QPointF(scenePoint.x(), std::max(0.0, scenePoint.y() - m_bandTops[b]));
            return int(b);
        }
    }
    return -1;
}

void DesignerScene::reportSelection() {
    if (m_building)
        return;
    DesignerSelection selection;
    std::vector<ObjectRef> objects;
    for (QGraphicsItem* item : selectedItems()) {
        if (const auto* object = dynamic_cast<const ObjectItem*>(item))
            objects.push_back({object->band(), object->index()});
        else if (const auto* band = dynamic_cast<const BandItem*>(item))
            selection.band = band->index();
    }
    std::sort(objects.begin(), objects.end());
    if (!objects.empty()) {
        // The object pressed last is the one shown.
        auto shown = std::find(objects.begin(), objects.end(), m_pressed);
        if (shown == objects.end())
            shown = objects.begin();
        selection.band = shown->band;
        selection.object = shown->object;
        objects.erase(shown);
        selection.also = objects;
    }
    emit selectionMoved(selection);
}

void DesignerScene::objectPressed(const ObjectItem& item) {
    m_pressed = {item.band(), item.index()};
}

void DesignerScene::objectReleased(const ObjectItem& pressed, const QPointF& scenePoint,
                                   bool resized) {
    std::vector<ObjectMove> moves;
    if (resized) {
        moves.push_back({{pressed.band(), pressed.index()}, pressed.band(), pressed.geometry()});
    } else {
        // Dropped on another band, the objects go into it where they lie on the page.
        const int target = bandAt(scenePoint);
        std::vector<const ObjectItem*> dragged{&pressed};
        for (QGraphicsItem* item : selectedItems()) {
            const auto* object = dynamic_cast<const ObjectItem*>(item);
            if (object && object != &pressed)
                dragged.push_back(object);
        }
        for (const ObjectItem* object : dragged) {
            // All dragged objects go to the band under the release point; off any band, each stays
            // in its own.
            const int band = target >= 0 ? target : object->band();
            QRectF geometry = object->geometry();
            // Band coordinates change from source to target: at y 30 in a band whose top is 5,
            // moved to one at 32, an object lands at 30 + 5 - 32 = 3 before its top is snapped.
            geometry.translate(0, bandTop(object->band()) - bandTop(band));
            geometry.moveTop(snap(geometry.top()));
            moves.push_back({{object->band(), object->index()}, band, geometry});
        }
    }
    emit objectsMoved(moves); // the designer leaves the template as it is when nothing moved
}

void DesignerScene::dragEnterEvent(QGraphicsSceneDragDropEvent* event) {
    event->setAccepted(event->mimeData()->hasFormat(QLatin1String(kFieldMime)));
}

void DesignerScene::dragMoveEvent(QGraphicsSceneDragDropEvent* event) {
    // Only a field drag over a band area is accepted, so the cursor shows where a drop would be
    // refused.
    event->setAccepted(event->mimeData()->hasFormat(QLatin1String(kFieldMime)) &&
                       bandAt(event->scenePos()) >= 0);
}

void DesignerScene::dropEvent(QGraphicsSceneDragDropEvent* event) {
    const QStringList field =
        QString::fromUtf8(event->mimeData()->data(QLatin1String(kFieldMime))).split(u'\n');
    QPointF at;
    const int band = bandAt(event->scenePos(), &at);
    // The payload must be exactly a dataset and a field joined by one newline, as FieldTree writes
    // it.
    if (band < 0 || field.size() != 2) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit fieldDropped(band, QPointF(snap(at.x()), snap(at.y())), field[0], field[1]);
}
