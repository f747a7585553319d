#pragma once

#include <QTextBrowser>

// A view that shows a message as an HTML document and nothing else: it fetches no
// resource (no network, no local file; images written inline as data: URLs still show)
// and follows no link.
class HtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit HtmlView(QWidget* parent = nullptr);
};

// Shows text as the view's whole HTML document, after the blank page.
void LoadStream(HtmlView* view, const QString& text);
