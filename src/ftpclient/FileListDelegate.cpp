/*
 * Paints each row of the file list itself. The style draws only the background and the selection.
 * The delegate then draws a standard file icon at a fixed left offset and the name, elided, from
 * kTextIndent on. sizeHint uses the same constants, so the painted layout and the row size agree.
 */
#include "FileListDelegate.h"

#include <QApplication>
#include <QPainter>

namespace {

constexpr int kIconSize = 16;
constexpr int kIconLeft = 4;
constexpr int kVerticalPadding = 3;

} // namespace

// The icon is taken from the application style once, when the delegate is constructed.
FileListDelegate::FileListDelegate(QObject* parent)
    : QStyledItemDelegate(parent),
      m_fileIcon(QApplication::style()->standardIcon(QStyle::SP_FileIcon)) {}

// The list's LbFilesDrawItem.
void FileListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* view = opt.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    // Background and selection as the style draws them, then our own icon and text.
    opt.text.clear();
    opt.icon = QIcon();
    // With text and icon cleared, the style draws only the item panel, so nothing is painted
    // twice.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, view);

    const QRect r = option.rect;
    // The icon is centred vertically: a 22-pixel row puts the 16-pixel icon 3 pixels below the
    // top.
    const QRect iconRect(r.left() + kIconLeft, r.top() + (r.height() - kIconSize) / 2, kIconSize,
                         kIconSize);
    m_fileIcon.paint(painter, iconRect, Qt::AlignCenter,
                     (option.state & QStyle::State_Enabled) ? QIcon::Normal : QIcon::Disabled);

    const QRect textRect = r.adjusted(kTextIndent, 0, 0, 0);
    const QPalette::ColorGroup group =
        (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    const QPalette::ColorRole role =
        (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    // save and restore keep the pen change from reaching later painting with the same painter.
    painter->save();
    painter->setPen(option.palette.color(group, role));
    const QString name = index.data(Qt::DisplayRole).toString();
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(name, Qt::ElideRight, textRect.width()));
    painter->restore();
}

QSize FileListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QString name = index.data(Qt::DisplayRole).toString();
    // A font 13 pixels high gives max(16, 13) + 2 * 3 = 22.
    const int height = std::max(kIconSize, option.fontMetrics.height()) + 2 * kVerticalPadding;
    // The width is the indent, plus the full name without eliding, plus a right margin equal to
    // the icon's left offset.
    return {kTextIndent + option.fontMetrics.horizontalAdvance(name) + kIconLeft, height};
}
