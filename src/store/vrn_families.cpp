// Family records: one Families row per family account, through the family buffer of App.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"

#include <iterator>
#include <utility>

using AccountSupport::familyNumber;
using AccountSupport::firstCharacters;

namespace {

const QString kGetFailure = QStringLiteral("Error happened in FamilyGet. Trying to access family number ");

// The family buffer: one App property per Families column, read by position.
const std::pair<const char*, QString App::*> kFamilyFields[] = {
    {"Address", &App::FamAddress}, {"Family_Amt", &App::FamBalance}, {"City", &App::FamCity},
    {"Email", &App::FamEmail},     {"First", &App::FamFirst},        {"FamilyID", &App::FamID},
    {"Last", &App::FamLast},       {"Note", &App::FamNote},          {"Phone", &App::FamPhone},
    {"State", &App::FamState},     {"Students", &App::FamStudents},  {"Zip", &App::FamZip},
    {"Dep_Total", &App::FamDepTotal}, {"FamilyPIN", &App::FamPIN},   {"Status", &App::FamStatus},
    {"rowid", &App::FamKey},
};

}  // namespace

bool VRN::FamilyAdd()
{
    App& a = app();
    const auto number = familyNumber(a.FamID);
    if (!number) {
        a.ui().message(QStringLiteral("The family could not be added: the family ID \"") + a.FamID +
                       QStringLiteral("\" is not a number from 1 to 999999999999."));
        return false;
    }
    if (!isOpen())
        return false;
    const db::Record record{
        {QStringLiteral("Address"), firstCharacters(a.FamAddress, 34)},
        {QStringLiteral("City"), a.FamCity},
        {QStringLiteral("First"), firstCharacters(a.FamFirst, 19)},
        {QStringLiteral("FamilyID"), *number},
        {QStringLiteral("Last"), firstCharacters(a.FamLast, 19)},
        {QStringLiteral("Phone"), a.FamPhone},
        {QStringLiteral("Note"), a.FamNote},
        {QStringLiteral("State"), a.FamState},
        {QStringLiteral("Status"), a.FamStatus},
        {QStringLiteral("Email"), a.FamEmail},
        {QStringLiteral("Students"), a.FamStudents},
        {QStringLiteral("Zip"), a.FamZip},
        {QStringLiteral("Dep_Total"), QString()},
        {QStringLiteral("FamilyPIN"), a.FamPIN},
    };
    const bool added = RBData->insert(QStringLiteral("Families"), record);
    if (!added)
        CheckError(QStringLiteral("FamilyAdd"), 99);
    return added;
}

const QStringList& VRN::familyLoadColumns()
{
    static const QStringList columns = [] {
        QStringList names;
        for (const auto& field : kFamilyFields)
            names << QString::fromLatin1(field.first);
        return names;
    }();
    return columns;
}

bool VRN::FamilyGet(const QString& familyID)
{
    App& a = app();
    if (!isOpen()) {
        AccountSupport::recordFailure(kGetFailure, familyID, QStringLiteral("."));
        return false;
    }
    const QStringList& columns = familyLoadColumns();
    static const QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM Families WHERE FamilyID = ? ORDER BY rowid");
    static const QVector<qsizetype> postingAt = postingPositions(true, columns);
    QVector<QStringList> rows;
    const auto number = familyNumber(familyID);
    const QVector<QStringList>* held = number ? StretchRows(true, *number) : nullptr;
    if (held) {
        // Read with the posting's stretch, and as the posting has changed it since.
        rows = *held;
    } else if (number) {
        if (!AccountSupport::readThroughLoss(*this, QStringLiteral("FamilyGet"), 1,
                                             [&] { return RBData->selectTexts(sql, {*number}, rows); })) {
            AccountSupport::recordFailure(kGetFailure, familyID, QStringLiteral("."));
            return false;
        }
    }
    if (number) {
        // What the stretch holds is the posting's already.
        QStringList posting;
        if (!rows.isEmpty() && !held) {
            for (const qsizetype k : postingAt)
                posting << rows.first().value(k);
        }
        keepPostingRead(true, held ? 0 : *number, static_cast<int>(rows.size()), std::move(posting));
    }
    if (rows.isEmpty()) {
        // A miss empties the whole family buffer: no caller can use another family's values.
        for (const auto& field : kFamilyFields)
            (a.*(field.second)).clear();
        a.ui().beep();
        a.ui().beep();
        return false;
    }
    const QStringList& row = rows.first();
    for (qsizetype k = 0; k < qsizetype(std::size(kFamilyFields)); ++k)
        a.*(kFamilyFields[k].second) = row.value(k);
    return true;
}

bool VRN::FamilyGetByKey(qint64 key)
{
    App& a = app();
    QString familyID;
    if (isOpen() && key > 0) {
        // A read a lost server cut is told, and read again once Retry has connected.
        QVector<QStringList> rows;
        if (AccountSupport::readThroughLoss(*this, QStringLiteral("FamilyGet"), 2, [&] {
                return RBData->selectTexts(QStringLiteral("SELECT FamilyID FROM Families WHERE rowid = ?"), {key}, rows);
            }) &&
            !rows.isEmpty())
            familyID = rows.first().value(0);
    }
    // Only the keyed family counts: its number given to another family before the load is not it.
    if (!familyID.isEmpty() && FamilyGet(familyID) && a.FamKey == QString::number(key))
        return true;
    for (const auto& field : kFamilyFields)
        (a.*(field.second)).clear();
    return false;
}

int VRN::FamilyCount(const QString& query, const db::Params& values)
{
    if (!isOpen()) {
        app().ui().message(QStringLiteral("there are no matches"));
        return 0;
    }
    // As a count of accounts: told once when a lost server cut it, and counted again after Retry.
    std::unique_ptr<db::RecordSet> rows;
    if (!AccountSupport::readThroughLoss(*this, QStringLiteral("countFamilyCursor"), 1,
                                         [&] { return bool(rows = RBData->select(query, values)); }))
        return 0;
    return rows->rowCount();
}

std::unique_ptr<db::RecordSet> VRN::FamilyRecordset(const QString& query, const db::Params& values)
{
    if (!isOpen())
        return nullptr;
    auto rows = RBData->select(query, values);
    if (!rows)
        CheckError(QStringLiteral("FamilyDisplay"), 1);
    return rows;
}
