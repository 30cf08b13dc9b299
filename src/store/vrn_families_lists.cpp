// Family lists, sibling names and the rebuild of the family links from the member lists.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"

#include <QSet>

using AccountSupport::accountNumber;
using AccountSupport::AtomicChange;

bool VRN::FamilyDisplay(const QString& query, const db::Params& values, RowSink& list)
{
    if (!isOpen())
        return false;
    auto rows = RBData->select(query, values);
    if (!rows) {
        CheckError(QStringLiteral("FamilyDisplay"), 1);
        return false;
    }
    const int keyColumn = rows->columnIndex(QStringLiteral("rowid"));
    list.beginFill();
    list.clear();
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        if (rows->integer(QStringLiteral("FamilyID")) <= 0)
            continue;
        list.addKeyedRow({rows->text(QStringLiteral("FamilyID")), rows->text(QStringLiteral("Last")),
                          rows->text(QStringLiteral("First"))},
                         keyColumn >= 0 ? rows->value(keyColumn).toLongLong() : 0);
    }
    list.endFill();
    return true;
}

bool VRN::FamDisplayData(const QString& query, const db::Params& values, RowSink& list)
{
    if (!isOpen())
        return false;
    auto rows = RBData->select(query, values);
    if (!rows) {
        CheckError(QStringLiteral("DisplayData"), 1);
        return false;
    }
    const int keyColumn = rows->columnIndex(QStringLiteral("rowid"));
    list.beginFill();
    list.clear();
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        if (rows->integer(QStringLiteral("ID")) <= 0)
            continue;
        list.addKeyedRow({rows->text(QStringLiteral("ID")), rows->text(QStringLiteral("Last")),
                          rows->text(QStringLiteral("First"))},
                         keyColumn >= 0 ? rows->value(keyColumn).toLongLong() : 0);
    }
    list.endFill();
    return true;
}

QString VRN::GetSibling(const QString& studentID)
{
    std::unique_ptr<db::RecordSet> rows;
    if (const auto number = accountNumber(studentID); number && isOpen())
        rows = RBData->select(QStringLiteral("SELECT First, Last FROM Students WHERE ID = ?"), {*number});
    if (!rows || rows->rowCount() == 0) {
        if (isOpen() && RBData->error())
            CheckError(QStringLiteral("GetSibling"), 6);
        app().ui().beep();
        app().ui().beep();
        return {};
    }
    return studentID + QLatin1Char(' ') + rows->text(QStringLiteral("First")) + QLatin1Char(' ') +
           rows->text(QStringLiteral("Last"));
}

namespace {

enum class FamilyLinksSynced { Done, Failed, Held };

FamilyLinksSynced syncFamilyLinks(VRN& vrn, ProgressSink* progress)
{
    // Every account's family link is rewritten: as the other writers of many accounts do, it is
    // refused while a posting runs rather than waiting for the whole posting, and a row another
    // writer holds is waited for a short time only.
    const AccountSupport::PostingLockHold lock(vrn);
    if (!lock.taken())
        return FamilyLinksSynced::Failed;
    const AccountSupport::BoundedWait wait(vrn);
    const auto failed = [&wait] { return wait.ranOut() ? FamilyLinksSynced::Held : FamilyLinksSynced::Failed; };
    AtomicChange change(vrn, QStringLiteral("SyncFamilyID"));
    // Only the family links change; every other column of the accounts stays as it is.
    change.execute(1, QStringLiteral("UPDATE Students SET FamilyID = 0 WHERE ID > 0"));
    if (progress) {
        progress->setValue(0);
        progress->setLabel(QStringLiteral("Resaving Family IDs in Student Accounts..."));
    }
    auto families = vrn.RBData->select(
        QStringLiteral("SELECT rowid AS FamilyRow, FamilyID, Students FROM Families WHERE FamilyID > 0 ORDER BY rowid"));
    if (!families) {
        change.fail(2);
        return failed();
    }
    auto students = vrn.RBData->select(QStringLiteral("SELECT ID FROM Students WHERE ID > 0"));
    if (!students) {
        change.fail(3);
        return failed();
    }
    QSet<qint64> existing;
    for (students->moveFirst(); !students->eof(); students->moveNext())
        existing.insert(students->integer(QStringLiteral("ID")));
    const int count = families->rowCount();
    if (progress)
        progress->setMaximum(count);

    // The members a list names: the fields after the count, as many as the count says.
    auto named = [](const QStringList& fields) {
        const int n = static_cast<int>(NumericValue(fields.value(0)));
        return fields.mid(1, qMax(0, n));
    };

    // Link pass: a later family that names the same account wins.
    for (int i = 0; i < count && change.ok(); ++i) {
        const qint64 family = families->at(i, QStringLiteral("FamilyID")).toLongLong();
        const QStringList fields = families->at(i, QStringLiteral("Students")).toString().split(QLatin1Char(':'));
        for (const QString& field : named(fields)) {
            const auto id = accountNumber(field);
            if (id && existing.contains(*id))
                change.execute(10, QStringLiteral("UPDATE Students SET FamilyID = ? WHERE ID = ?"), {family, *id});
        }
        if (progress)
            progress->setValue(i + 1);
    }

    // Clean pass: members without an account leave the list (every field naming them), the
    // remaining fields are kept in order and counted afresh.
    for (int i = 0; i < count && change.ok(); ++i) {
        QStringList fields = families->at(i, QStringLiteral("Students")).toString().split(QLatin1Char(':'));
        QSet<QString> gone;
        for (const QString& field : named(fields)) {
            const auto id = accountNumber(field);
            if (!id || !existing.contains(*id))
                gone.insert(field);
        }
        for (int f = 1; f < fields.size(); ++f) {
            if (gone.contains(fields[f]))
                fields[f].clear();
        }
        const QString list = AccountSupport::memberList(AccountSupport::memberIds(fields.join(QLatin1Char(':'))));
        change.execute(10, QStringLiteral("UPDATE Families SET Students = ? WHERE rowid = ?"),
                       {list, families->at(i, QStringLiteral("FamilyRow"))});
        if (progress)
            progress->setValue(i + 1);
    }
    return change.commit() ? FamilyLinksSynced::Done : failed();
}

}  // namespace

bool VRN::syncronizeFamilyID(ProgressSink* progress)
{
    // Told once everything is given back: no station waits on this one while the message is open.
    const FamilyLinksSynced synced = isOpen() ? syncFamilyLinks(*this, progress) : FamilyLinksSynced::Failed;
    if (progress)
        progress->close();
    if (synced == FamilyLinksSynced::Held)
        app().ui().message(QStringLiteral("Another station is changing accounts, so the families could not be "
                                          "resynchronised now. Nothing was changed: try again in a moment."));
    return synced == FamilyLinksSynced::Done;
}
