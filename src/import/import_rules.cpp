/*
 * Holds the rules that pairing and line reading share: which name stands for which field, what
 * kind of value a field takes, and how status and track cells become stored codes. columnMap turns
 * paired names into column numbers through fieldOf, which goes by fieldName; an empty name there
 * switches a field off for that set of names. The functions keep no changing state, so they can be
 * called in any order.
 */
#include "import/import_rules.h"

#include "app/money.h"

namespace ImportRules {

namespace {

const char* const kNames[FieldCount] = {
    "ID", "First", "Last", "Status", "Teacher", "Track", "Address", "City", "State", "Zip", "Phone", "Balance",
    "Last_Deposit", "Last_Deposit_Date", "Last_Transaction_Date", "Deposit_Total", "Lunches", "Milks", "Breakfasts",
    "Snacks", "Ala_Carte", "Email", "PIN", "Grade", "EnrollmentDate"};

}  // namespace

QString fieldName(int field, Names names)
{
    if (field < 0 || field >= FieldCount)
        return {};
    if (names == Names::Window) {
        if (field == State)
            return QStringLiteral("St");
        if (field == Grade || field == EnrollmentDate)
            return {};
    }
    return QLatin1String(kNames[field]);
}

// For Names::Window, "st" finds State but "State" finds nothing, and the fields whose name is
// empty there cannot be found at all.
int fieldOf(const QString& name, Names names)
{
    if (name.isEmpty())
        return -1;
    for (int f = 0; f < FieldCount; ++f) {
        const QString known = fieldName(f, names);
        if (!known.isEmpty() && known.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    }
    return -1;
}

// The wizard offers fewer names than it knows: fieldOf still finds "Lunches" for Names::Wizard, so
// a pairing that holds it works.
QStringList offeredNames(Names names)
{
    if (names == Names::Wizard)
        return {QStringLiteral("ID"),    QStringLiteral("First"),   QStringLiteral("Last"),
                QStringLiteral("Status"), QStringLiteral("Teacher"), QStringLiteral("Track"),
                QStringLiteral("Address"), QStringLiteral("City"),   QStringLiteral("State"),
                QStringLiteral("Zip"),   QStringLiteral("Phone"),   QStringLiteral("Balance"),
                QStringLiteral("Grade"), QStringLiteral("Email"),   QStringLiteral("PIN"),
                QStringLiteral("EnrollmentDate")};
    QStringList out;
    for (int f = 0; f < FieldCount; ++f) {
        const QString n = fieldName(f, Names::Window);
        if (!n.isEmpty())
            out << n;
    }
    return out;
}

bool isAmount(int field)
{
    return field == Balance || field == Last_Deposit || field == Deposit_Total || field == Ala_Carte;
}

bool isCount(int field)
{
    return field == Lunches || field == Milks || field == Breakfasts || field == Snacks;
}

bool isPostingField(int field)
{
    return isAmount(field) || isCount(field) || field == Last_Deposit_Date || field == Last_Transaction_Date;
}

// Columns count from 1, and 0 means not paired: the names "", "ID", "Last" give ID 2 and Last 3.
// When a name appears twice, the later row wins.
ColumnMap columnMap(const QStringList& pairedNames, Names names)
{
    ColumnMap map{};
    for (int r = 0; r < pairedNames.size(); ++r) {
        const int f = fieldOf(pairedNames.at(r), names);
        if (f >= 0)
            map[f] = r + 1;
    }
    return map;
}

const std::array<QString, 7>& statusCodes()
{
    static const std::array<QString, 7> codes = {QStringLiteral("F"),  QStringLiteral("R"),  QStringLiteral("R2"),
                                                 QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"),
                                                 QStringLiteral("A")};
    return codes;
}

// With rule.compare the given words replace the codes, so "F" itself matches only if it is one of
// the words. Empty words are skipped, and of two equal words the first counts.
std::optional<QString> translateStatus(const QString& cell, const StatusRule& rule)
{
    const QString value = cell.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    const auto& codes = statusCodes();
    for (size_t k = 0; k < codes.size(); ++k) {
        const QString& against = rule.compare ? rule.words[k] : codes[k];
        const QString word = against.trimmed();
        if (!word.isEmpty() && word.compare(value, Qt::CaseInsensitive) == 0)
            return codes[k];
    }
    return std::nullopt;
}

// Names go before numbers: if track 5 is named "3", the cell "3" gives "5". A cell that matches
// neither gives "0", so a track never refuses a line.
QString translateTrack(const QString& cell, const QVector<QString>& trackNames)
{
    const QString value = cell.trimmed();
    if (value.isEmpty())
        return QStringLiteral("0");
    for (int k = 1; k <= 6 && k < trackNames.size(); ++k) {
        const QString name = trackNames.at(k).trimmed();
        if (!name.isEmpty() && name.compare(value, Qt::CaseInsensitive) == 0)
            return QString::number(k);
    }
    const Money::Count n = Money::readCount(value, 6, false);
    return n.ok ? QString::number(n.value) : QStringLiteral("0");
}

}  // namespace ImportRules
