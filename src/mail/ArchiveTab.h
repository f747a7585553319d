#pragma once

#include <QWidget>
#include <memory>

struct AppContext;
class Dataset;

namespace Ui {
class ArchiveTab;
}

// Tab "5. Archivio e-mail": the sent messages of the archive (all, one day, by the beginning
// of the subject), one of them shown as HTML, as source text and with its recipients, its
// attachment saved to a file, rows deleted. It reads and deletes rows; it never changes one.
class ArchiveTab : public QWidget {
    Q_OBJECT
public:
    ArchiveTab(AppContext& context, QWidget* parent = nullptr);
    ~ArchiveTab() override;

    Ui::ArchiveTab& ui() { return *m_ui; }

    void Tab5Show();
    void OpenMsg();
    void ContaMessaggi();
    void bOpenMsgClick();
    void MailDataChange();
    void eCercaMailKeyUp();
    void bMailMostraTutteClick();
    void bSelAllMailClick();
    // DBGridMSGKeyUp, DBGridMSGMouseUp: the current row in the views.
    void showCurrentRow();
    void DBGridMSGTitleClick(const QString& field);
    void cbMostraMsgClick();
    void cbMostraMailClick();
    void cbMostraPlainTextClick();
    void bDownLoadAllegatoClick();
    void bEliminaMsgClick();
    // Back to the state after login (logout): views empty and off, no search.
    void reset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectControls();
    void fitColumns();
    void showMessage();
    void showRecipients();
    Dataset& archive();

    AppContext& m_context;
    std::unique_ptr<Ui::ArchiveTab> m_ui;
};
