#pragma once

#include "store/listed_entry.h"
#include "store/row_sink.h"

#include <optional>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>

// What the deposit window does, apart from its widgets: the account look-up with the projected
// balance and family routing, accepting a deposit as a pending entry, the list total, the name
// search, deleting a pending deposit and the list backup file written at close. The window keeps
// one of these and shows what its operations return.
class DepositEntry {
public:
    // The columns of the pending list: the seven the operator's list holds, then the row id of
    // the pending entry (empty for a row whose entry could not be stored).
    enum Column { ColID = 0, ColName, ColAmount, ColTime, ColMealTrans, ColTransNumber, ColReference, ColRowId };
    static constexpr int ColumnCount = 8;

    // Window properties.
    QString Trans = QStringLiteral("D");
    qint64 TransNumber = 0;
    QString TransName;
    QString DepMsg;
    bool DepType = false;

    // The outcome of an account look-up.
    struct LookUp {
        bool milk = false;   // the milk-ticket entry: nothing read, nothing shown
        bool found = false;  // an account or family is shown
        // The look-up could not read the data (a lost server the user did not retry): nothing is
        // known of the ID, which stays as typed for another try.
        bool unread = false;
        QString text;        // the panel text when found, else the failure text (empty for milk)
        QString idText;      // what the ID field holds afterwards (the family's ID; empty on failure)
        // On a miss, why the number typed was not taken, for the panel (empty: nothing to say).
        QString told;
        QString notes;
        QImage picture;      // the account's photo; none for a family
    };
    // Looks up the account for the text typed into the ID field and keeps the panel text in DepMsg.
    LookUp FillInfoNew(const QString& typed);
    // Calls up the account a pick list row showed, by the lasting key the row carries, under its
    // number now (then, or for its family, as FillInfoNew does): a number given to another
    // account since the list was filled never calls that account up. Not found when the account
    // is gone; *told then says why, and says the number now of one renumbered since.
    LookUp FillInfoPicked(qint64 key, const QString& listed, QString* told);
    // The look-up failure of an ID whose data could not be read.
    static QString notLookedUp(const QString& typed);
    // True when the ID field holds what the last successful look-up (or "Milk") left there, so that
    // accepting can rely on the name and routing it found.
    bool isLookedUp(const QString& idText) const;
    // The panel with the projected balance for the amount typed, or "" when there is none to show
    // (milk ticket, no account looked up).
    QString FillInfo2(const QString& idText, const QString& amount) const;

    // True when the text is a whole amount: an optional sign, digits with an optional fraction
    // (".5", "12.", "-5" ...), blanks around it allowed.
    static bool isAmount(const QString& text);

    // The outcome of pressing Accept.
    struct Accepted {
        // AccountGone: the account or family shown is gone, or its number names another one now;
        // nothing was stored and the user was told. The amount stays for another look-up.
        enum Outcome { NoId, NoAmount, BadAmount, UnknownId, NotLookedUp, Stored, StoreFailed, AccountGone } outcome = NoId;
        QStringList row;      // the new list row (ColumnCount cells) for Stored and StoreFailed
        bool lookedUp = false;  // a look-up ran; lookUp holds what to show
        LookUp lookUp;
    };
    // Stores the deposit typed into the form as a pending entry. The ID is looked up again when it
    // is not the one last looked up; an ID that names no account and an amount that is not a
    // number are refused with a message and store nothing. The deposit goes to the account or
    // family the look-up showed, known by its lasting key, under the number it has at the write
    // (its stored number, never the text typed): one renumbered since is told where it went, one
    // gone or whose number now names another gets nothing.
    Accepted Accept(const QString& idText, const QString& amount, const QString& reference);

    // The list total in the form "-###,###.00" from the amount texts of the rows.
    static QString SumDeposits(const QStringList& amounts);

    // The account pick list: every account, or those whose last name begins with the text.
    static void ReadNames(RowSink& list);
    static void SearchNames(const QString& text, RowSink& list);

    // Deletes the pending deposit of a list row (by the row id kept with it). Deleted when the row
    // may leave the list: the entry is gone by this delete (or was never stored).
    static ListedEntry::Outcome DeleteDeposit(const QStringList& row);
    // What the user is told of a listed deposit that was not deleted.
    // restored: the pending entries were restored from a backup since the list was filled.
    static QString notDeleted(ListedEntry::Outcome why, const QStringList& row, bool restored = false);
    // The texts of the delete question's explanation.
    static QString deleteExplanation(const QStringList& row);

    // Writes the backup file of the list rows into the externals folder's "LWBackup" folder.
    // A folder that is missing or a file that cannot be written is reported and ends the program;
    // returns the path written, or "" when it failed.
    static QString BackupDeposit(const QVector<QStringList>& rows);
    static QString backupText(const QVector<QStringList>& rows);

private:
    LookUp showStudent();
    LookUp showFamily();
    LookUp failed(const QString& kind, const QString& typed);
    QString panel(const QString& balance) const;

    // What Accept tells of a deposit that did not go to the account or family shown.
    QString notStored(bool ranOut) const;

    // While a pick calls up its account: the lasting key the list row carries.
    qint64 m_pickedKey = 0;
    QString m_lookedUpId;  // the ID field's text after the last successful look-up
    bool m_lookedUpValid = false;
    // The account or family the last look-up showed: its lasting key and its number as stored then.
    qint64 m_shownKey = 0;
    QString m_shownNumber;
    // The restore marks taken as it was looked up: a restore since that took the record away
    // stores nothing and says so as the restore's.
    std::optional<QString> m_shownMark;
};
