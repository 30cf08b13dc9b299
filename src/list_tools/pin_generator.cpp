/*
 * Draws random PINs and writes them to the listed students or families. Run handles one row at a
 * time: it draws a PIN, has the store write it by the record's key and, for families with
 * familySame set, gives the same PIN to the members. Failed updates are shown at once, while notes
 * on renumbered or vanished records are collected and shown in one message at the end.
 */
#include "list_tools/pin_generator.h"

#include "app/app.h"
#include "store/account_support.h"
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
    // "2:101:102:" splits into "2", "101", "102" and an empty end. The loop starts at 1 to pass
    // over the count, and a count of zero or less gives no members.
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
    // The upper bounds are exclusive, so the largest PINs are 9999 and 99999; the lower bounds
    // keep the first digit from being 0.
    return fourDigits ? QString::number(random(1000, 10000)) : QString::number(random(10000, 100000));
}

quint32 SystemRandom(quint32 low, quint32 high)
{
    return QRandomGenerator::system()->bounded(low, high);
}

namespace {

// What the run tells of a write that did not reach the record listed, or reached it under another
// number; empty for a plain write.
QString toldOf(const VRN::FormSaved& saved, bool family, const QString& number)
{
    const QString what = family ? QStringLiteral("family") : QStringLiteral("account");
    switch (saved.result) {
    case VRN::FormSaved::OtherRecord:
        return VRN::NowAnother(number, family ? QStringLiteral("family") : QStringLiteral("student's account"),
                               QStringLiteral("written"));
    case VRN::FormSaved::Missing:
        return VRN::NoLonger(what, number, QStringLiteral("written"));
    case VRN::FormSaved::Saved:
        // A note is due only when the store reports both a new number and something written;
        // otherwise the write was a plain one.
        if (saved.numberNow.isEmpty() || saved.written.isEmpty())
            return {};
        return VRN::NowNumbered(what, number, saved.numberNow,
                                QStringLiteral("its PIN was written under ") + saved.numberNow + QLatin1Char('.'));
    // A failed write ends up here without a note, because Run shows its own message for it.
    default:
        return {};
    }
}

}  // namespace

void Run(VRN& rdb, const QVector<Listed>& listed, bool families, const Options& options,
         const std::function<quint32(quint32, quint32)>& random, const std::function<void(int)>& progress)
{
    App& a = app();
    QStringList told;
    const auto failed = [&](const VRN::FormSaved& saved) { return saved.result == VRN::FormSaved::Failed; };
    for (int i = 0; i < listed.size(); ++i) {
        if (progress)
            progress(i);
        const QString pin = Draw(options.fourDigits, random);
        const QString& id = listed.at(i).id;
        // An ID that does not parse is passed as 0; the key goes along with it in either case.
        const qint64 number = AccountSupport::accountNumber(id).value_or(0);
        if (!families) {
            // The last argument is the reverse of rewrite: true limits the write to accounts whose
            // PIN is unassigned.
            const VRN::FormSaved saved = rdb.PINUpdateStudent(listed.at(i).key, number, pin, !options.rewrite);
            // Once the application is ending the run stops here, before any failure message and
            // without the collected notes.
            if (a.ending())
                return;
            if (failed(saved))
                a.ui().message(QStringLiteral("Failed to update PIN for Student: ") + id);
            else if (const QString t = toldOf(saved, false, id); !t.isEmpty())
                told << t;
            continue;
        }
        // The family as it is now, by its key: its PIN test and its member list are its own.
        const VRN::FormSaved family = rdb.PINUpdateFamily(listed.at(i).key, number, pin, !options.rewrite);
        if (a.ending())
            return;
        if (failed(family)) {
            a.ui().message(QStringLiteral("Failed to update PIN for family: ") + id);
            continue;
        }
        if (const QString t = toldOf(family, true, id); !t.isEmpty())
            told << t;
        // Members follow only a family whose own write came back as Saved.
        if (family.result != VRN::FormSaved::Saved || !options.familySame)
            continue;
        // The member list is read from the App's FamStudents after this lookup, so a failed lookup
        // skips the members rather than using whatever list was there before. Members returns a
        // list of its own, which later changes to FamStudents cannot disturb.
        if (!rdb.FamilyGetByKey(listed.at(i).key))
            continue;
        // The members its stored list names now, each written by the key its number names now.
        for (const QString& member : Members(a.FamStudents)) {
            const qint64 memberNumber = AccountSupport::accountNumber(member).value_or(0);
            // A count larger than the list yields empty IDs, which become 0 here. The message
            // names the family, not the member, and the next member is still tried.
            if (memberNumber <= 0) {
                a.ui().message(QStringLiteral("Failed to update PIN for StudentPIN: ") + id);
                continue;
            }
            // The closing false writes the PIN whatever the member had before, even when rewrite
            // is off; otherwise the family would not end up sharing one PIN.
            const VRN::FormSaved saved =
                rdb.PINUpdateStudent(rdb.AccountKey(memberNumber).value_or(0), memberNumber, pin, false);
            if (failed(saved))
                a.ui().message(QStringLiteral("Failed to update PIN for StudentPIN: ") + id);
            else if (const QString t = toldOf(saved, false, member); !t.isEmpty())
                told << t;
        }
    }
    if (!told.isEmpty())
        a.ui().message(told.join(QLatin1Char('\r')));
}

}  // namespace PinGeneration
