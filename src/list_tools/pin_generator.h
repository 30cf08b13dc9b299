#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class VRN;

// New random PINs for every account of the list wizard's list: four or five digits, never
// beginning with 0, each drawn from the operating system's secure random source.
namespace PinGeneration {

struct Options {
    bool fourDigits = true;   // false: five digits
    bool familySame = false;  // family lists: the members get their family's row's PIN
    bool rewrite = false;     // false: only accounts whose PIN is unassigned get one
};

// A PIN whose numeric value (the number its text begins with) is 0: empty, zeros only, or not
// beginning with a number.
bool Unassigned(const QString& pin);
// The member IDs of a family's member list ("2:101:102:"): as many fields after the count as the
// count's whole part says; a field past the end of the list is an empty ID.
QStringList Members(const QString& memberList);
// A PIN drawn uniformly from 1000..9999 or 10000..99999.
QString Draw(bool fourDigits, const std::function<quint32(quint32, quint32)>& random);
// The operating system's secure random source: a number from low up to, not including, high.
quint32 SystemRandom(quint32 low, quint32 high);

// A listed account or family: its number as listed and its lasting key.
struct Listed {
    QString id;
    qint64 key = 0;
};

// The run over the listed records, in order, each written by its lasting key: an account or family
// renumbered since it was listed gets its PIN under its number now, one that is gone (its number
// given to another record, or to none) gets nothing, and both are told together when the run
// ends. Every failed update is shown and the run goes on. progress(i) is called before row i.
void Run(VRN& rdb, const QVector<Listed>& listed, bool families, const Options& options,
         const std::function<quint32(quint32, quint32)>& random = SystemRandom,
         const std::function<void(int)>& progress = {});

}  // namespace PinGeneration
