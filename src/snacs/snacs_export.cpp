#include "snacs/snacs_export.h"

#include "app/app.h"
#include "platform/tab_text.h"

#include <QDir>
#include <QSaveFile>
#include <cmath>

namespace Snacs {

namespace {

const QChar Tab(QLatin1Char('\t'));

// Lines are gathered and handed to the device in blocks, so a year of meals streams out without
// being held whole.
class LineWriter {
public:
    explicit LineWriter(QIODevice& out) : m_out(out) {}
    // Every value through the program's TAB-file writer: a TAB or line break in a name or an
    // address never splits a line or shifts its columns.
    bool line(const QStringList& fields)
    {
        m_buffer += TabText::line(fields).toUtf8();
        return m_buffer.size() < (1 << 16) || flush();
    }
    // A line made of a prefix already in UTF-8 (from prefix()) and the rest of its fields.
    bool line(const QByteArray& prefix, const QStringList& rest)
    {
        m_buffer += prefix;
        for (const QString& field : rest) {
            m_buffer += '\t';
            m_buffer += TabText::cell(field).toUtf8();
        }
        m_buffer += '\n';
        return m_buffer.size() < (1 << 16) || flush();
    }
    // The first fields of a line, joined by TAB, for line(prefix, rest).
    static QByteArray prefix(const QStringList& fields)
    {
        QString text = TabText::line(fields);
        text.chop(1);
        return text.toUtf8();
    }
    bool flush()
    {
        if (m_buffer.isEmpty())
            return true;
        const bool ok = m_out.write(m_buffer) == m_buffer.size();
        m_buffer.clear();
        return ok;
    }

private:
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
    const QString begin = dayText(request.begin);
    const QString end = dayText(request.end);
    App& a = app();
    for (const auto& [id, track] : students) {
        const auto [code, name] = siteOf(request.site, track, trackNames);
        bool stop = false;
        if (!loadStudent(rdb, id, &stop, problem)) {
            if (stop)
                return false;
            continue;
        }
        auto rows = rdb.GetPOSHistory(id, begin, end);
        if (!rows || (rdb.RBData && rdb.RBData->error())) {
            *problem = QStringLiteral("The meals of student ") + id + QStringLiteral(" could not be read.");
            return false;
        }
        const int transDate = rows->columnIndex(QStringLiteral("TransDate"));
        const int trans = rows->columnIndex(QStringLiteral("Trans"));
        const int eligibility = rows->columnIndex(QStringLiteral("Eligibility"));
        // The student's six fields are the same on each of the student's lines.
        const QByteArray prefix = LineWriter::prefix({code, name, id, a.Last, a.First, QString()});
        for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
            if (!w.line(prefix, {servingDate(rows->text(transDate)), rows->text(eligibility).left(1), rows->text(trans)}))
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
