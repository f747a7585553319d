#include "HtmlView.h"

HtmlView::HtmlView(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant HtmlView::loadResource(int, const QUrl&) {
    return {};
}

void LoadStream(HtmlView* view, const QString& text) {
    view->clear();
    view->setHtml(text);
}
