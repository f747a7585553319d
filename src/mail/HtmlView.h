#pragma once

#include <QTextBrowser>

// A view that shows a message as an HTML document and nothing else: it fetches no
// resource (no network, no local file) and follows no link.
class HtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit HtmlView(QWidget* parent = nullptr);

    QVariant loadResource(int type, const QUrl& name) override;
};

// Shows text as the view's whole HTML document, after the blank page.
void LoadStream(HtmlView* view, const QString& text);
