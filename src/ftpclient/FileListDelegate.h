#pragma once

#include <QIcon>
#include <QStyledItemDelegate>

// Draws one entry of the file list: the file icon at the left, the name 24 pixels from the
// left edge of the entry.
class FileListDelegate : public QStyledItemDelegate {
public:
    static constexpr int kTextIndent = 24;

    explicit FileListDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QIcon m_fileIcon;
};
