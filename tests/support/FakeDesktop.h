#pragma once

#include "widgets/Desktop.h"

#include <QList>

// Records the addresses the program asks to open.
class FakeDesktop : public Desktop {
public:
    bool openUrl(const QUrl& url) override {
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};
