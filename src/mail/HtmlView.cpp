#include "HtmlView.h"

namespace {

// The document would otherwise read any local file a message names (an image, a style
// sheet) by itself, whatever the view answers.
class SelfContainedDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override {
        if (name.scheme() == QLatin1String("data"))
            return QTextDocument::loadResource(type, name);
        return {};
    }
};

} // namespace

HtmlView::HtmlView(QWidget* parent) : QTextBrowser(parent) {
    setDocument(new SelfContainedDocument(this));
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

void LoadStream(HtmlView* view, const QString& text) {
    view->clear();
    view->setHtml(text);
}
