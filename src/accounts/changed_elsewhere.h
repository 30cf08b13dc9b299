#pragma once

#include <QString>
#include <QStringList>

// The question a form asks when another station changed its record since the form loaded it.
namespace ChangedElsewhere {

enum class Choice {
    KeepTheirs,  // save the user's changes, but not over the fields the other station changed
    Reload,      // save nothing; show the record as it is stored now
    Overwrite,   // save every change of the user
    Cancel,      // the question was closed: nothing saved, the form keeps what the user entered
};

// "account" or "family"; the fields are the stored columns the other station changed.
Choice ask(const QString& record, const QStringList& fields);

}  // namespace ChangedElsewhere
