// Letter templates: listed, loaded by subject, added, saved again and removed, through the
// current-letter buffer of App.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"

using AccountSupport::accountNumber;
using AccountSupport::AtomicChange;

// Moves letter templates between the Letters table and the letter fields of App. Loading by
// subject fills Active, subject, Letter and LetterID there, and adding or saving writes subject
// and Letter back from the same fields. The menu carries subjects only, under a prompt row, so the
// chosen subject is what finds the row again, while saving and removing go by ID.
bool VRN::DBLoadLetterPop(RowSink& menu)
{
    // Emptied before any check, so a closed database, a failed read or a table with no active
    // letter leaves a blank menu without even the prompt row.
    menu.clear();
    if (!isOpen())
        return false;
    auto rows = RBData->select(QStringLiteral("SELECT Subject FROM Letters WHERE Active = 'YES' ORDER BY ID"));
    if (!rows) {
        app().ui().message(RBData->errorMessage());
        return false;
    }
    if (rows->rowCount() == 0)
        return false;
    menu.beginFill();
    menu.addRow({QStringLiteral("Choose a letter")});
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        menu.addRow({rows->text(0)});
    menu.endFill();
    menu.selectRow(0);
    return true;
}

bool VRN::DBAddLetter()
{
    App& a = app();
    if (!isOpen()) {
        a.ui().message(QStringLiteral("There was a nil exception"));
        return false;
    }
    const bool added = RBData->insert(QStringLiteral("Letters"), {{QStringLiteral("Active"), QStringLiteral("YES")},
                                                                  {QStringLiteral("Subject"), a.subject},
                                                                  {QStringLiteral("Letter"), a.Letter}});
    if (!added)
        CheckError(QStringLiteral("AddLetter"), 1);
    return added;
}

bool VRN::DBGetLetter(const QString& subject)
{
    App& a = app();
    if (!isOpen())
        return false;
    // This looks at inactive letters too, unlike the menu. If several rows share a subject, the
    // one with the lowest ID is loaded.
    auto rows = RBData->select(QStringLiteral("SELECT * FROM Letters WHERE Subject = ? ORDER BY ID"), {subject});
    if (!rows || rows->rowCount() == 0)
        return false;
    rows->moveFirst();
    a.Active = rows->text(QStringLiteral("Active"));
    a.subject = rows->text(QStringLiteral("Subject"));
    a.Letter = rows->text(QStringLiteral("Letter"));
    a.LetterID = rows->text(QStringLiteral("ID"));
    return true;
}

// The loaded list must hold Subject and then Letter, in the order of the column list, because the
// changed flags compare by position. Loaded as {"Due", "Hi"} with Letter now "Hello", the flags
// are {false, true}. An ID that is no number gives Missing, while a closed database gives a
// default result and a recorded failure.
VRN::FormSaved VRN::DBSaveLetter(const QString& id, const QStringList& loaded, OnChangedElsewhere onChanged)
{
    App& a = app();
    if (!isOpen()) {
        AccountSupport::recordFailure(QStringLiteral("Error happened in SaveLetter. Trying to access record number "), id);
        return {};
    }
    const auto number = accountNumber(id);
    if (!number) {
        FormSaved missing;
        missing.result = FormSaved::Missing;
        return missing;
    }
    // The template keeps its row: a save made at two stations never leaves two templates.
    return SaveRecordEdit({QStringLiteral("Letters"), QStringLiteral("ID = ?"), {*number}, {}, {}},
                          {QStringLiteral("Subject"), QStringLiteral("Letter")},
                          FormEdit{loaded, {a.subject, a.Letter},
                                   {a.subject != loaded.value(0), a.Letter != loaded.value(1)}, {}},
                          onChanged, QStringLiteral("SaveLetter"));
}

void VRN::DBRemoveLetter(const QString& id, RowSink* menu)
{
    if (!isOpen()) {
        AccountSupport::recordFailure(QStringLiteral("Error happened in DBRemoveLetter. Trying to access record number "), id);
        return;
    }
    // An ID that is no number deletes nothing, yet the menu below is still filled again.
    if (const auto number = accountNumber(id)) {
        if (!RBData->execute(QStringLiteral("DELETE FROM Letters WHERE ID = ?"), {*number}))
            CheckError(QStringLiteral("DBRemoveLetter"), 5);
    }
    if (menu)
        DBLoadLetterPop(*menu);
}

bool VRN::emailtest(const QString& address)
{
    return App::emailtest(address);
}
