#pragma once

#include "MailingLists.h"

#include <QWidget>
#include <memory>

struct AppContext;
class QAbstractButton;

namespace Ui {
class MailingListsPage;
}

// Page "2. Attribuzione liste" of the member card: one row per list with the list's name
// (LISTEDES), the label to assign and the member's label. The eight buttons of each kind
// share one handler and carry their list's number in the property "tag": k, or 100 + k for
// bCancL1..bCancL8.
class MailingListsPage : public QWidget {
    Q_OBJECT
public:
    explicit MailingListsPage(AppContext& context, QWidget* parent = nullptr);
    ~MailingListsPage() override;

    void setEditable(bool editable);

    void bSaveDesLClick(QAbstractButton* sender);
    void bCancListaClick(QAbstractButton* sender);
    void bCancDesAllClick(QAbstractButton* sender);
    void bSaveNomeLClick(QAbstractButton* sender);
    // L1Change..L8Change: the member's label of list k, when it has one, is ready in eLk.
    void LChange(int k);

private:
    template <typename T>
    T* control(const QString& prefix, int k, const QString& suffix = {}) const;
    void bindRow(int k);
    void connectButton(const QString& name, int tag,
                       void (MailingListsPage::*handler)(QAbstractButton*));

    std::unique_ptr<Ui::MailingListsPage> m_ui;
    AppContext& m_context;
    MailingLists m_lists;
};
