#include "list_tools/pin_generator.h"

#include "app/app.h"
#include "store/vrn.h"

#include <QRandomGenerator>
#include <cmath>

namespace PinGeneration {

bool Unassigned(const QString& pin)
{
    return NumericValue(pin) == 0;
}

QStringList Members(const QString& memberList)
{
    const QStringList fields = memberList.split(QLatin1Char(':'));
    const double count = std::trunc(NumericValue(fields.value(0)));
    QStringList ids;
    // A count beyond any real family is no reason to run on through empty fields.
    for (qint64 k = 1; k <= count && k <= 10000; ++k)
        ids << fields.value(static_cast<int>(k));
    return ids;
}

QString Draw(bool fourDigits, const std::function<quint32(quint32, quint32)>& random)
{
    return fourDigits ? QString::number(random(1000, 10000)) : QString::number(random(10000, 100000));
}

quint32 SystemRandom(quint32 low, quint32 high)
{
    return QRandomGenerator::system()->bounded(low, high);
}

void Run(VRN& rdb, const QStringList& ids, bool families, const Options& options,
         const std::function<quint32(quint32, quint32)>& random, const std::function<void(int)>& progress)
{
    App& a = app();
    for (int i = 0; i < ids.size(); ++i) {
        if (progress)
            progress(i);
        const QString pin = Draw(options.fourDigits, random);
        const QString& id = ids.at(i);
        if (!families) {
            if (options.rewrite) {
                if (!rdb.PINUpdateStudent(id, pin))
                    a.ui().message(QStringLiteral("Failed to update PIN for StudentPIN: ") + id);
                continue;
            }
            // A student who is gone is skipped: the buffer still holds the student before.
            if (!rdb.GetSingleRecordNoPicture(id)) {
                if (a.ending())
                    return;
                a.ui().message(QStringLiteral("Failed to update PIN for Student: ") + id);
                continue;
            }
            if (Unassigned(a.PIN) && !rdb.PINUpdateStudent(id, pin))
                a.ui().message(QStringLiteral("Failed to update PIN for Student: ") + id);
            continue;
        }
        // A family that is gone is skipped whole: its PIN test and its member list would be
        // another family's.
        if (!rdb.FamilyGet(id)) {
            if (a.ending())
                return;
            a.ui().message(QStringLiteral("Failed to update PIN for family: ") + id);
            continue;
        }
        const QString members = a.FamStudents;
        if ((options.rewrite || Unassigned(a.FamPIN)) && !rdb.PINUpdateFamily(id, pin))
            a.ui().message(QStringLiteral("Failed to update PIN for family: ") + id);
        if (!options.familySame)
            continue;
        for (const QString& member : Members(members))
            if (!rdb.PINUpdateStudent(member, pin))
                a.ui().message(QStringLiteral("Failed to update PIN for StudentPIN: ") + id);
    }
}

}  // namespace PinGeneration
