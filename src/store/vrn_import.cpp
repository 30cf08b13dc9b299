// What the record import asks of the store beyond the account operations.
#include "store/vrn.h"

std::optional<int> VRN::ImportCountID(qint64 id)
{
    if (!isOpen())
        return std::nullopt;
    auto rows = RBData->select(QStringLiteral("SELECT rowid, ID FROM Students WHERE ID = ?"), {id});
    if (!rows)
        return std::nullopt;
    return rows->rowCount();
}
