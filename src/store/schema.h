#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The tables of the data file, as the creation statements lay them down.
namespace Schema {

struct Column {
    QString name;
    QString type;  // declared type, as written in the creation statement
};

struct Table {
    QString name;
    QVector<Column> columns;
    QString constraint;  // table constraint after the columns, or empty
};

// The column of each account, family and pending entry that holds its identity: 32 lowercase
// hex characters drawn at random when the record is made, by the store itself (the column's
// default), so that no door can forget it. A copy of the data file shares the records that existed
// when it was made; every record made afterwards, in either copy, has one the other can never give.
inline constexpr const char* IdentityColumn = "Guid";
// Its declaration: a new row takes a random value of its own. The server maps the default to its
// own random source (PgConnection::serverType).
inline constexpr const char* IdentityDeclaration = "Text NOT NULL DEFAULT (lower(hex(randomblob(16))))";
// The History column that holds the identity of the pending entry whose posting wrote the row
// (both rows of an entry charged to a family); empty in rows written before it, and in rows that
// no entry wrote (a correction, a year-end balance).
inline constexpr const char* EntryIdentityColumn = "EntryGuid";
// A new identity of that form, for a door that must know a new entry's identity as it stores it.
QString newIdentity();

// History keeps a payment's reference whole in AlaCarte, whatever its length. Its index holds the
// first 100 characters only: an index entry of the whole text has a bound on the server that a
// long reference passes, and the write of its row would fail. A search for a reference therefore
// compares the indexed start and then the rest (not the whole text, which the data file's planner
// would put in place of the column and so miss the index); bind the reference twice.
inline constexpr const char* HistoryReferenceIs =
    "substr(AlaCarte, 1, 100) = substr(?, 1, 100) AND substr(AlaCarte, 101) = substr(?, 101)";
// Whether the table's records carry an identity (Students, Families, Meal).
bool identified(const QString& table);
// Whether the text is an identity as the store gives them.
bool isIdentity(const QString& text);
// The unique index of the table's identities (ifMissing: made only where it is not there yet).
QString identityIndex(const QString& table, bool ifMissing);
// Its name.
QString identityIndexName(const QString& table);

// The record of who held each account's and each household's number from when, kept by the
// store's events that give, move or free a number (VRN::NumberHolderAt reads it): one row per
// event and number. Kind "A" for an account's number, "F" for a household's; Holder the identity
// of the record that holds the number from then, empty when none does (it was freed); Since the
// moment, "yyyy-mm-dd hh:mm:ss", or empty for the holder the number had before the record began.
// It is the history of this file: whole-file copies carry it, the upload file has none.
inline constexpr const char* HoldersTable = "NumberHolders";

// The record of the payments credited, one row per payment: what it was (its payment reference,
// whole, and ReferenceKey, the reference's SHA-256 in hex, which is what the look-up's index holds,
// so that a reference of any length is found on either back end), whom it was credited to (Kind
// "A" for an account, "F" for a household; Number, the number credited, and Holder, the identity of
// the record that held it then), Amount, PaymentDate (the payment's date as the line gave it),
// TransDate (the posting's moment) and Source: "QEV" for a payment of the online service, "Hand"
// for a deposit entered by hand with a reference. Written in the change that credits the payment,
// and never cleared: a payment stays known as credited for as long as the balances hold it, past
// the year-end's clearing of the history and past a restore of the history. Whole-file copies carry
// it, the upload file has none.
inline constexpr const char* CreditedTable = "CreditedPayments";

// Every table in creation order, with the index statements that follow each.
const QVector<Table>& tables();
// The index statements that follow a table's creation ("" when none); withIdentity: those of the
// identity column too.
QStringList indexesAfter(const QString& table, bool withIdentity = true);
// The creation statement of one table; withIdentity false leaves the identity columns out (the
// records' and the history's entry identity: a file for outside readers, an older file's table in
// a test).
QString createStatement(const Table& table, bool withIdentity = true);
const Table* find(const QString& name);

}  // namespace Schema
