#pragma once

#include <QString>
#include <QUrl>

// Opens web addresses and files with the desktop's default application.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual bool openUrl(const QUrl& url) = 0;
    bool openFile(const QString& path) { return openUrl(QUrl::fromLocalFile(path)); }
};

class SystemDesktop : public Desktop {
public:
    bool openUrl(const QUrl& url) override;
};
