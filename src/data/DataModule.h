#pragma once

#include "Connection.h"
#include "Dataset.h"

#include <QObject>

#include <functional>

class Prompter;

// The program's one data module: both connections, one dataset per table, the generator
// reader GEN, the scratch query FQ, the rules bound to the datasets' events and the save
// routines. Windows and operations borrow these objects and never open connections of
// their own.
class DataModule : public QObject {
    Q_OBJECT
public:
    explicit DataModule(Prompter& prompter, QObject* parent = nullptr);
    ~DataModule() override;

    Connection Conn;
    Connection ConnComuni;

    Dataset ISC;
    Dataset SCU;
    Dataset CLA;
    Dataset UTN;
    Dataset MSG;
    Dataset LISTEDES;
    Dataset POLL;
    Dataset POLLRIS;
    Dataset POLLUSER;
    Dataset POLLLOG;
    Dataset POLLVOTI;
    Dataset QUA;
    Dataset COMUNI;
    Dataset GEN;
    Dataset FQ;

    // The base query of a dataset ("SELECT * FROM ISC ORDER BY COGN, NOME" and so on);
    // empty for GEN and FQ.
    static QString baseSql(const Dataset& dataset);
    void openBase(Dataset& dataset);

    // Save routines: put the dataset in cached-updates mode, edit and post the current row,
    // apply the held change in one transaction of Conn, commit or roll back, leave
    // cached-updates mode. Nothing happens when no row is shown. A refusal is rolled back
    // and thrown with what was typed back in the edit buffer (unless the dataset's error
    // rule reverts the row, as the members' does). A lost connection retries the whole
    // transaction with the same change; when the operator gives up, the row shows the
    // database's values again and ConnectionAbandonedError says the change was not saved.
    // An update writes its columns only while they hold what was read: when someone else
    // changed one of them meanwhile, the transaction rolls back, the operator chooses his
    // value or the stored one, and the transaction runs again; a row deleted meanwhile is
    // said and leaves the dataset, with nothing written (OperationAborted).
    void save(Dataset& dataset);
    void SaveISC() { save(ISC); }
    void SaveSCU() { save(SCU); }
    void SaveCLA() { save(CLA); }
    void SaveUTN() { save(UTN); }
    void SaveLISTEDES() { save(LISTEDES); }
    void SavePOLL() { save(POLL); }
    void SavePOLLRIS() { save(POLLRIS); }

    // OpenConnToComuni: attaches ConnComuni anew to the municipalities database and opens
    // COMUNI on its base query (every row, in name order). Called before every use of that
    // database. Throws DatabaseError with an Italian message when it cannot be opened;
    // COMUNI then stays closed.
    void OpenConnToComuni(const DatabaseTarget& comuni);

    // Opens GEN on "SELECT GEN_ID(<generator>, 1) AS ID FROM RDB$DATABASE".
    void openGenerator(const QString& generator);

    // The names of a provisional member, created at once by the card's insert command.
    static constexpr const char* kPlaceholderSurname = "COGNOME";
    static constexpr const char* kPlaceholderName = "NOME";
    // The ID of the provisional member found when the last member insert began; null when
    // there was none and the new row got its own ID.
    const QVariant& placeholderMemberId() const { return m_placeholderMemberId; }

    // Two-letter code of the branch's province, given to new members.
    void setHomeProvince(const QString& province) { m_homeProvince = province; }
    // The text of the polls tab's vote total, from which POLLRIS computes its share P.
    std::function<QString()> pollVotesTotalText;

    // Closes every dataset, disconnects Conn and clears its database (start and logout).
    void disconnectAll();

private:
    void bindMemberRules();
    void bindUserRules();
    void bindSchoolAndClassRules();
    void bindListRules();
    void bindPollRules();
    // Every dataset that writes asks the operator about rows changed or deleted meanwhile.
    void bindConflictRules();
    void applyHeldChanges(Dataset& dataset);
    // The new row's key from the generator, then fill (when given) sets its other values.
    void bindGeneratedKey(Dataset& dataset, const QString& generator, const QString& column,
                          std::function<void()> fill = {});
    std::function<bool()> confirmation(const QString& caption, const QString& text);
    QVariant pollShare(RowId row) const;

    Prompter& m_prompter;
    QString m_homeProvince;
    QVariant m_placeholderMemberId;
};
