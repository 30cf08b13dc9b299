#pragma once

#include <QHash>
#include <QString>

// The captions the Account Manager and the Family Manager give a record's fields, by the column
// each field is stored in ("Teacher" is shown "Class"): the windows label their fields with them,
// their questions name a field another station changed by them, and a table restore's question
// names what it writes back by them, so that the office reads one name for one field everywhere.
namespace FieldCaptions {

// Column (as the table names it) -> caption.
const QHash<QString, QString>& account();
const QHash<QString, QString>& household();
// The caption of the column in any letter case; empty when the window shows no such field.
QString of(const QHash<QString, QString>& captions, const QString& column);

}  // namespace FieldCaptions
