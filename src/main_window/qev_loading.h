#pragma once

#include "main_window/qev_client.h"

#include <QStringList>
#include <QVector>

namespace QEV {

// The rows that loading online payments puts into the deposit report: one per payment line whose
// reference is not yet in the history and whose account (every "F" removed) is a number above 0.
// Cells: account, name, amount, payment date, "0", "0", payment reference, as received.
struct Loaded {
    bool ok = false;
    QVector<QStringList> rows;
    QString error;  // why the payments could not be loaded
};
Loaded onlineRows(const QString& reply, const std::function<std::optional<bool>(const QString& reference)>& isDuplicate);

// The words shown when loading failed, for the reason given.
QString loadFailure(const QString& reason);

}  // namespace QEV
