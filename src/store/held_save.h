#pragma once

#include <QString>

namespace HeldSave {

// What a save that gave up waiting for a row another writer held tells its user: what names the
// record ("account 101"), where the user's changes still are ("the form", "the list"), and how to
// try once more ("press Save again").
QString message(const QString& what, const QString& where, const QString& again);

}  // namespace HeldSave
