#pragma once

#include <QWidget>
#include <memory>

struct AppContext;
class CurrentPoll;
class Dataset;
struct PollLogKind;

namespace Ui {
class PollLogPage;
}

// Sub-tabs "5. Log votanti" and "6. Log archivio sondaggi": the portal's log of who voted
// (POLLUSER) or of who looked at the results in the poll archive (POLLLOG), for one poll or
// for all, counted, with the deletion of the selected rows for administrators.
class PollLogPage : public QWidget {
    Q_OBJECT
public:
    enum class Log { Voters, ArchiveAccesses };

    PollLogPage(AppContext& context, CurrentPoll& poll, Log log, QWidget* parent = nullptr);
    ~PollLogPage() override;

    Ui::PollLogPage& ui() { return *m_ui; }

    // TabPoll_5Show, TabPoll_6Show.
    void TabPollShow();
    void cbSelPollByTitleClick();
    // OnClickSelPollByTitle5Handler, OnClickSelPollByTitle6Handler.
    void OnClickSelPollByTitleHandler(const QString& entry);
    // ContaPollUser, ContaPollLog.
    void ContaPollLog();
    void DBGridTitleClick(const QString& field);
    // bCancellaVotantiSelClick, bCancellaLogSelClick.
    void bCancellaSelClick();

    // The delete button is for administrators.
    void applyProfile(bool administrator);

private:
    // Gives the shared form's controls the names of this log's controls.
    void name();
    void connectHandlers();
    // After the log was opened or re-read: columns fitted, rows counted.
    void fitAndCount();

    std::unique_ptr<Ui::PollLogPage> m_ui;
    AppContext& m_context;
    CurrentPoll& m_poll;
    const PollLogKind& m_kind;
    Dataset& m_log;
};
