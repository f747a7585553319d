#pragma once

#include "DesignerScene.h"

#include <QMimeData>
#include <QTreeWidget>

// The designer's list of datasets and their fields; a field dragged out carries its
// reference (dataset and field name) to the band it is dropped on.
class FieldTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

    static constexpr int kDatasetRole = Qt::UserRole;
    static constexpr int kFieldRole = Qt::UserRole + 1;

protected:
    QStringList mimeTypes() const override { return {QLatin1String(DesignerScene::kFieldMime)}; }

    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override {
        if (items.isEmpty() || items.first()->data(0, kFieldRole).toString().isEmpty())
            return nullptr;
        auto* mime = new QMimeData;
        const QTreeWidgetItem* item = items.first();
        mime->setData(
            QLatin1String(DesignerScene::kFieldMime),
            (item->data(0, kDatasetRole).toString() + u'\n' + item->data(0, kFieldRole).toString())
                .toUtf8());
        return mime;
    }
};
