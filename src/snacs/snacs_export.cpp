#include "snacs/snacs_export.h"

#include "app/app.h"
#include "platform/tab_text.h"

#include <QDir>
#include <QHash>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace Snacs {

namespace {

const QChar Tab(QLatin1Char('\t'));

// Lines are gathered and handed to the device in blocks, so a year of meals streams out without
// being held whole.
class LineWriter {
public:
    explicit LineWriter(QIODevice& out) : m_out(out) { m_buffer.reserve(1 << 17); }
    // Every value through the program's TAB-file writer: a TAB or line break in a name or an
    // address never splits a line or shifts its columns.
    bool line(const QStringList& fields)
    {
        m_buffer += TabText::line(fields).toUtf8();
        return m_buffer.size() < (1 << 16) || flush();
    }
    // The first fields of a line, joined by TAB, for meal().
    static QByteArray prefix(const QStringList& fields)
    {
        QString text = TabText::line(fields);
        text.chop(1);
        return text.toUtf8();
    }
    // A meal line: the student's fields already in UTF-8 (from prefix()), then the serving date,
    // the eligibility and the meal type, appended without a list or a byte array of their own.
    bool meal(const QByteArray& prefix, QStringView servingDate, QStringView eligibility, QStringView mealType)
    {
        m_buffer += prefix;
        m_buffer += '\t';
        append(servingDate);
        m_buffer += '\t';
        append(eligibility);
        m_buffer += '\t';
        append(mealType);
        m_buffer += '\n';
        return m_buffer.size() < (1 << 16) || flush();
    }
    bool flush()
    {
        if (m_buffer.isEmpty())
            return true;
        const bool ok = m_out.write(m_buffer) == m_buffer.size();
        m_buffer.resize(0);  // the room stays for the next block
        return ok;
    }

private:
    // A value of a meal line, a TAB or line break in it written as a space as the TAB-file writer
    // writes it.
    void append(QStringView text)
    {
        for (const QChar c : text) {
            if (c.unicode() >= 0x80) {
                m_buffer += TabText::cell(text.toString()).toUtf8();
                return;
            }
        }
        const qsizetype at = m_buffer.size();
        m_buffer.resize(at + text.size());
        char* out = m_buffer.data() + at;
        for (const QChar c : text) {
            const char ch = static_cast<char>(c.unicode());
            *out++ = (ch == '\t' || ch == '\r' || ch == '\n') ? ' ' : ch;
        }
    }

    QIODevice& m_out;
    QByteArray m_buffer;
};

bool writeFailed(QString* problem)
{
    *problem = QStringLiteral("The file could not be written.");
    return false;
}

// Loads the student into the current-account buffer. False when the student is gone (deleted at
// another station since the list was read): such a student gets no line, since the buffer still
// holds the student before. A failed read has been reported by the store and ends the program;
// *stop tells the caller.
bool loadStudent(VRN& rdb, const QString& id, bool* stop, QString* problem)
{
    if (rdb.GetSingleRecordNoPicture(id))
        return true;
    if (app().ending()) {
        *problem = QStringLiteral("The record of student ") + id + QStringLiteral(" could not be read.");
        *stop = true;
    }
    return false;
}

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

std::pair<QString, QString> siteOf(const SiteRule& rule, const QString& track, const QVector<QString>& trackNames)
{
    if (!rule.useTracks)
        return {rule.altCode, rule.altName};
    const double number = std::trunc(NumericValue(track));
    // Only the name slots that exist have a name; a track outside them has none.
    const QString name = number >= 0 && number < trackNames.size() ? trackNames.at(static_cast<int>(number)) : QString();
    return {track, name};
}

QString servingDate(const QString& transDate)
{
    // The pieces between the dashes: the year, the month, and the day with the time after it.
    const QStringView text(transDate);
    const qsizetype first = text.indexOf(QLatin1Char('-'));
    if (first < 0)
        return QStringLiteral("//") + transDate;
    const qsizetype second = text.indexOf(QLatin1Char('-'), first + 1);
    const QStringView month = second < 0 ? text.mid(first + 1) : text.mid(first + 1, second - first - 1);
    QStringView day;
    if (second >= 0) {
        const qsizetype third = text.indexOf(QLatin1Char('-'), second + 1);
        day = (third < 0 ? text.mid(second + 1) : text.mid(second + 1, third - second - 1)).left(2);
    }
    QString out;
    out.reserve(10);
    out += month;
    out += QLatin1Char('/');
    out += day;
    out += QLatin1Char('/');
    out += text.left(first);
    return out;
}

QString posHeader()
{
    return QStringList{QStringLiteral("Site Code"),          QStringLiteral("Site Name"),
                       QStringLiteral("Student Local ID"),   QStringLiteral("Student Last Name"),
                       QStringLiteral("Student First Name"), QStringLiteral("Student MI"),
                       QStringLiteral("Serving Date"),       QStringLiteral("Eligibility"),
                       QStringLiteral("Meal Type")}
        .join(Tab);
}

QString eligibilityHeader()
{
    return QStringList{QStringLiteral("Student Local ID"),   QStringLiteral("Student Last Name"),
                       QStringLiteral("Student First Name"), QStringLiteral("Student MI"),
                       QStringLiteral("Eligibility"),        QStringLiteral("Approval Date"),
                       QStringLiteral("Reason"),             QStringLiteral("Notes")}
        .join(Tab);
}

QString studentHeader()
{
    return QStringList{QStringLiteral("Locan Agency Code"),
                       QStringLiteral("Local Site Code"),
                       QStringLiteral("Local Student ID"),
                       QStringLiteral("State Student ID"),
                       QStringLiteral("Student First Name"),
                       QStringLiteral("Student Last Name"),
                       QStringLiteral("Student Middle Name"),
                       QStringLiteral("Birthdate"),
                       QStringLiteral("Grade"),
                       QStringLiteral("Ethnicity"),
                       QStringLiteral("Race"),
                       QStringLiteral("Street Address Line 1"),
                       QStringLiteral("Street Address Line2"),
                       QStringLiteral("Apartment"),
                       QStringLiteral("City"),
                       QStringLiteral("State"),
                       QStringLiteral("Zip"),
                       QStringLiteral("Guardian First Name"),
                       QStringLiteral("Guardian Last Name"),
                       QStringLiteral("Guardian Middle Name"),
                       QStringLiteral("Guardian Work/Cell Phone Number"),
                       QStringLiteral("Home Phone Number"),
                       QStringLiteral("Guardian Email"),
                       QStringLiteral("Addl Guardian First Name"),
                       QStringLiteral("Addl Guardian Last Name"),
                       QStringLiteral("Addl Guardian Middle Name"),
                       QStringLiteral("Addl Guardian Work Phone Number"),
                       QStringLiteral("Addl Home/Cell Phone Number"),
                       QStringLiteral("Addl Guardian Email"),
                       QStringLiteral("Enrollment Date"),
                       QStringLiteral("Withdrawal Date")}
        .join(Tab);
}

bool writePos(VRN& rdb, const VRN::TracksList& students, const PosRequest& request, const QVector<QString>& trackNames,
              QIODevice& out, QString* problem)
{
    LineWriter w(out);
    if (request.headers && !w.line(posHeader().split(Tab)))
        return writeFailed(problem);
    if (!rdb.RBData) {
        *problem = QStringLiteral("The meals could not be read.");
        return false;
    }
    db::Connection& data = *rdb.RBData;

    // The students of the file by account number, with their place in the list.
    QHash<qint64, int> listed;
    listed.reserve(students.size());
    for (int k = 0; k < students.size(); ++k) {
        bool number = false;
        const qint64 id = students.at(k).first.trimmed().toLongLong(&number);
        if (number)
            listed.insert(id, k);
    }
    // Their names, read once (a student deleted since the list was read has none and gets no line).
    QVector<QStringList> names;
    if (!data.selectTexts(QStringLiteral("SELECT ID, Last, First FROM Students WHERE ID > 0"), {}, names)) {
        app().ui().message(data.errorMessage());
        *problem = QStringLiteral("The student names could not be read.");
        return false;
    }
    QHash<qint64, std::pair<QString, QString>> nameOf;
    nameOf.reserve(names.size());
    for (const QStringList& row : std::as_const(names)) {
        bool number = false;
        const qint64 id = row.value(0).toLongLong(&number);
        if (number && listed.contains(id))
            nameOf.insert(id, {row.value(1), row.value(2)});
    }

    // Every meal of the period in one pass over History in row order (a plain scan: the date
    // conditions are kept off the date index, which would cost a look-up of each row), each kept
    // compactly under its student; then each student's meals are put in posting order and
    // written out. One look-up per student would reach for each of a year's meals on its own,
    // and a sort of the whole year by account costs more than the scan itself.
    QString sql = QStringLiteral("SELECT HistoryID, TransDate, Trans, Eligibility FROM History WHERE Trans IN "
                                 "('L', 'S', 'B', 'M') AND TransDate || '' >= ? AND TransDate || '' ");
    db::Params params{dayText(request.begin)};
    if (request.end.isValid()) {
        sql += QStringLiteral("< ?");
        params << dayText(request.end.addDays(1));
    } else {
        sql += QStringLiteral("<= ?");
        params << QString();
    }
    sql += QStringLiteral(" ORDER BY rowid");

    struct Meal {
        quint32 date;        // where the posting date's UTF-8 text starts in dates
        quint32 dateLength;
        QChar eligibility;   // the first character of the eligibility (none: null)
        QChar mealType;
    };
    QByteArray dates;
    QVector<Meal> meals;
    QVector<QVector<quint32>> mealsOf(students.size());
    const bool read = data.selectEach(sql, params, [&](const QVector<QVariant>& values) {
        bool number = false;
        const qint64 id = values.at(0).toLongLong(&number);
        const auto at = number ? listed.constFind(id) : listed.constEnd();
        if (at == listed.constEnd())
            return true;
        const QByteArray date = db::RecordSet::asText(values.at(1)).toUtf8();
        const QString eligibility = db::RecordSet::asText(values.at(3));
        const QString mealType = db::RecordSet::asText(values.at(2));
        mealsOf[*at] << static_cast<quint32>(meals.size());
        meals.push_back({static_cast<quint32>(dates.size()), static_cast<quint32>(date.size()),
                         eligibility.isEmpty() ? QChar() : eligibility.at(0),
                         mealType.isEmpty() ? QChar() : mealType.at(0)});
        dates += date;
        return true;
    });
    if (!read) {
        app().ui().message(data.errorMessage());
        *problem = QStringLiteral("The meals could not be read.");
        return false;
    }

    for (int k = 0; k < students.size(); ++k) {
        QVector<quint32>& own = mealsOf[k];
        if (own.isEmpty())
            continue;
        const auto& [studentId, track] = students.at(k);
        const auto name = nameOf.constFind(studentId.trimmed().toLongLong());
        if (name == nameOf.constEnd())
            continue;
        // Posting order: by posting date, and in row order within one date (the read's order).
        const char* text = dates.constData();
        std::stable_sort(own.begin(), own.end(), [&](quint32 x, quint32 y) {
            const Meal& a = meals.at(x);
            const Meal& b = meals.at(y);
            const int c = std::memcmp(text + a.date, text + b.date, std::min(a.dateLength, b.dateLength));
            return c < 0 || (c == 0 && a.dateLength < b.dateLength);
        });
        const auto [code, site] = siteOf(request.site, track, trackNames);
        // The student's six fields are the same on each of the student's lines.
        const QByteArray prefix = LineWriter::prefix({code, site, studentId, name->first, name->second, QString()});
        for (const quint32 m : std::as_const(own)) {
            const Meal& meal = meals.at(m);
            const QString served = servingDate(QString::fromUtf8(text + meal.date, meal.dateLength));
            const QChar eligibility = meal.eligibility;
            const QChar mealType = meal.mealType;
            if (!w.meal(prefix, served, eligibility.isNull() ? QStringView() : QStringView(&eligibility, 1),
                        mealType.isNull() ? QStringView() : QStringView(&mealType, 1)))
                return writeFailed(problem);
        }
    }
    return w.flush() || writeFailed(problem);
}

bool writeEligibility(VRN& rdb, const VRN::TracksList& students, const EligibilityRequest& request, QIODevice& out,
                      QString* problem)
{
    LineWriter w(out);
    if (request.headers && !w.line(eligibilityHeader().split(Tab)))
        return writeFailed(problem);
    App& a = app();
    for (const auto& [id, track] : students) {
        bool stop = false;
        if (!loadStudent(rdb, id, &stop, problem)) {
            if (stop)
                return false;
            continue;
        }
        bool failed = false;
        const QString result = rdb.ApplicationDateQualification(id, request.qualification, &failed);
        if (failed) {
            *problem = QStringLiteral("The applications of student ") + id + QStringLiteral(" could not be read.");
            return false;
        }
        const QStringList pieces = result.split(QLatin1Char('^'));
        if (!w.line({id, a.Last, a.First, QString(), a.Status.left(1), pieces.value(0), pieces.value(1), QString()}))
            return writeFailed(problem);
    }
    return w.flush() || writeFailed(problem);
}

bool writeStudents(VRN& rdb, const VRN::TracksList& students, const StudentRequest& request,
                   const QVector<QString>& trackNames, QIODevice& out, QString* problem)
{
    LineWriter w(out);
    if (request.headers && !w.line(studentHeader().split(Tab)))
        return writeFailed(problem);
    App& a = app();
    const QString none;
    for (const auto& [id, track] : students) {
        const QString code = siteOf(request.site, track, trackNames).first;
        bool stop = false;
        if (!loadStudent(rdb, id, &stop, problem)) {
            if (stop)
                return false;
            continue;
        }
        const QStringList line{request.localAgency, code, id, none, a.First, a.Last, none, a.Birthdate, a.Grade,
                               none, none, a.Address, none, none, a.City, a.ST, a.Zip,
                               none, none, none, none, none, none,  // guardian
                               none, none, none, none, none, none,  // additional guardian
                               a.EnrollmentDate, none};
        if (!w.line(line))
            return writeFailed(problem);
    }
    return w.flush() || writeFailed(problem);
}

QString posFileName(const QDate& today)
{
    return QStringLiteral("POS-") + dayText(today) + QStringLiteral(".csv");
}

QString eligibilityFileName(const QDate& qualification)
{
    return QStringLiteral("Eligibility-") + dayText(qualification) + QStringLiteral(".csv");
}

QString studentFileName(const QDate& today)
{
    return QStringLiteral("Student-") + dayText(today) + QStringLiteral(".csv");
}

namespace {

// The frame the three exports share: students, save dialog, the file written whole or not at all.
template <typename Write>
Outcome runExport(const QString& defaultName, VRN::TracksList* students, Write write)
{
    App& a = app();
    if (!a.RDB || !a.RDB->isOpen()) {
        a.ui().message(QStringLiteral("The data file is not open. No file was written."));
        return Outcome::Failed;
    }
    auto list = a.RDB->LoadTracksDictionary();
    if (!list) {
        // The database's own message has been shown.
        a.ui().message(QStringLiteral("The student list could not be read. No file was written."));
        return Outcome::Failed;
    }
    *students = *list;
    const QString path =
        a.ui().saveFile(QStringLiteral("Save the file as"), QDir(a.paths().documentsFolder()).filePath(defaultName), QString());
    if (path.isEmpty())
        return Outcome::Cancelled;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        a.ui().message(QStringLiteral("The file \"") + path + QStringLiteral("\" could not be created. No file was written."));
        return Outcome::Failed;
    }
    QString problem;
    if (!write(*a.RDB, *students, file, &problem)) {
        file.cancelWriting();
        a.ui().message(problem + QStringLiteral(" No file was written."));
        return Outcome::Failed;
    }
    if (!file.commit()) {
        a.ui().message(QStringLiteral("The file \"") + path + QStringLiteral("\" could not be written. No file was written."));
        return Outcome::Failed;
    }
    return Outcome::Written;
}

}  // namespace

Outcome exportPos(const PosRequest& request, VRN::TracksList* students)
{
    const QVector<QString> names = app().Tracks;
    return runExport(posFileName(app().clock().today()), students,
                     [&](VRN& rdb, const VRN::TracksList& list, QIODevice& out, QString* problem) {
                         return writePos(rdb, list, request, names, out, problem);
                     });
}

Outcome exportEligibility(const EligibilityRequest& request, VRN::TracksList* students)
{
    return runExport(eligibilityFileName(request.qualification.date()), students,
                     [&](VRN& rdb, const VRN::TracksList& list, QIODevice& out, QString* problem) {
                         return writeEligibility(rdb, list, request, out, problem);
                     });
}

Outcome exportStudents(const StudentRequest& request, VRN::TracksList* students)
{
    const QVector<QString> names = app().Tracks;
    return runExport(studentFileName(app().clock().today()), students,
                     [&](VRN& rdb, const VRN::TracksList& list, QIODevice& out, QString* problem) {
                         return writeStudents(rdb, list, request, names, out, problem);
                     });
}

}  // namespace Snacs
