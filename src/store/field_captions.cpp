/*
 * Gives the words a user sees for a database column. There are two tables, one for account columns
 * and one for family columns, and of() looks a column up in whichever table the caller passes. The
 * tables are built on first use and never change afterwards, so the references handed out stay
 * valid while the program runs.
 */
#include "store/field_captions.h"

namespace FieldCaptions {

// The keys are the column names as stored, so a renamed column needs its key changed here, or of()
// finds no caption for it.
const QHash<QString, QString>& account()
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("Address"), QStringLiteral("Address")},
        {QStringLiteral("Ala_Carte"), QStringLiteral("Ala Carte")},
        {QStringLiteral("Balance"), QStringLiteral("Account Balance")},
        {QStringLiteral("BirthDate"), QStringLiteral("Birthdate")},
        {QStringLiteral("Block_Activity"), QStringLiteral("Block Activity")},
        {QStringLiteral("Breakfasts"), QStringLiteral("Breakfasts")},
        {QStringLiteral("City"), QStringLiteral("City")},
        {QStringLiteral("Deposit_Total"), QStringLiteral("Deposit Total")},
        {QStringLiteral("Email"), QStringLiteral("Email")},
        {QStringLiteral("EnrollmentDate"), QStringLiteral("Enrollment Date")},
        {QStringLiteral("FamilyID"), QStringLiteral("FamilyID")},
        {QStringLiteral("First"), QStringLiteral("First")},
        {QStringLiteral("Grade"), QStringLiteral("Grade")},
        {QStringLiteral("ID"), QStringLiteral("Account ID")},
        {QStringLiteral("Last"), QStringLiteral("Last")},
        {QStringLiteral("Last_Deposit"), QStringLiteral("Last Deposit")},
        {QStringLiteral("Lunches"), QStringLiteral("Lunchs")},
        {QStringLiteral("Milks"), QStringLiteral("Milks")},
        {QStringLiteral("Note"), QStringLiteral("Notes")},
        {QStringLiteral("Phone"), QStringLiteral("Phone")},
        {QStringLiteral("Pin"), QStringLiteral("PIN #")},
        {QStringLiteral("Snacks"), QStringLiteral("Snacks")},
        {QStringLiteral("State"), QStringLiteral("ST")},
        {QStringLiteral("Status"), QStringLiteral("Status")},
        {QStringLiteral("Teacher"), QStringLiteral("Class")},
        {QStringLiteral("Track"), QStringLiteral("Track")},
        {QStringLiteral("Zip"), QStringLiteral("Zip")},
    };
    return captions;
}

// Kept apart from account() because the same column can read differently: "State" is "State" here
// but "ST" there, and "FamilyID" is "Family ID" here. Some columns differ in name as well, such as
// Dep_Total here and Deposit_Total there, so the wrong table can give no caption at all.
const QHash<QString, QString>& household()
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("Address"), QStringLiteral("Address")},
        {QStringLiteral("City"), QStringLiteral("City")},
        {QStringLiteral("Dep_Total"), QStringLiteral("Deposit Total")},
        {QStringLiteral("Email"), QStringLiteral("Email")},
        {QStringLiteral("Family_Amt"), QStringLiteral("Family Balance")},
        {QStringLiteral("FamilyID"), QStringLiteral("Family ID")},
        {QStringLiteral("FamilyPIN"), QStringLiteral("PIN")},
        {QStringLiteral("First"), QStringLiteral("First")},
        {QStringLiteral("Last"), QStringLiteral("Last")},
        {QStringLiteral("Phone"), QStringLiteral("Phone")},
        {QStringLiteral("State"), QStringLiteral("State")},
        {QStringLiteral("Status"), QStringLiteral("Status")},
        {QStringLiteral("Students"), QStringLiteral("Sibling ID's")},
        {QStringLiteral("Zip"), QStringLiteral("Zip")},
    };
    return captions;
}

QString of(const QHash<QString, QString>& captions, const QString& column)
{
    // The exact spelling is a direct hash lookup and spares the walk through the table below.
    if (const auto it = captions.constFind(column); it != captions.cend())
        return *it;
    // A query may spell a column in another case: "familypin" misses above and is found here as
    // "FamilyPIN", giving "PIN". No two keys of a table differ only in case, so the hash's
    // arbitrary order cannot change the result.
    for (auto it = captions.cbegin(); it != captions.cend(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    // An empty text means the column is unknown, since no caption in either table is empty.
    return {};
}

}  // namespace FieldCaptions
