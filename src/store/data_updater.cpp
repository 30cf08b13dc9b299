/*
 * Turns the data file of an earlier year into ZRD2011.vrn by changing it in place and renaming it
 * one year at a time. ScanForFiles writes the year into the button's caption; UpdateBtn_Action
 * reads it back from there, checks the file, keeps a copy and runs the year steps in ascending
 * order. The steps share one connection (RBData, in use while OpenFlag is set), which rename()
 * carries along to the next name, so that each step finds the file where the one before left it. A
 * statement that fails in logged() is written to the log and does not stop its step, while the
 * meal prices change all together or not at all.
 */
#include "store/data_updater.h"

#include "app/app.h"
#include "store/data_file_check.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString Crcr = QStringLiteral("\r\r");

QString programFile(const QString& name)
{
    return app().paths().programFile(name);
}

// The ten-rate number of each eight-rate price (F, R, P1, P2, P3, A, CG, AG of lunch, breakfast,
// milk and snack); the R2 and P0 prices, which the old layout lacks, start at "0".
int tenRateNumber(int oldNumber)
{
    // Holds for 101 to 132 only. Old number 115 is offset 14, so kind 1 and category 6, which
    // takes slot 7: 101 + 10 + 7 = 118. The last one, 132, becomes 139. Slots 2 and 9 of each kind
    // (103 and 110 in the first) are never a result, so they keep the caller's default.
    static const int slot[8] = {0, 1, 3, 4, 5, 6, 7, 8};
    const int kind = (oldNumber - 101) / 8;
    const int category = (oldNumber - 101) % 8;
    return 101 + kind * 10 + slot[category];
}

}  // namespace

DataUpdater::DataUpdater() = default;

DataUpdater::~DataUpdater()
{
    close();
}

QString DataUpdater::copyName(const QString& fileName)
{
    // Only the last suffix is cut: "ZRD2008.vrn" gives "ZRD2008-before-update.vrn".
    return QFileInfo(fileName).completeBaseName() + QStringLiteral("-before-update.vrn");
}

void DataUpdater::close()
{
    // The connection object stays after the close; clearing OpenFlag makes a second call do
    // nothing and makes the next open() build a new connection.
    if (OpenFlag && RBData)
        RBData->close();
    OpenFlag = false;
}

void DataUpdater::appendLog(const QString& line)
{
    // The listener gets the whole log, not just the new line, so a view has to replace its text
    // instead of adding to it.
    m_log += Crcr + line;
    if (onLogChanged)
        onLogChanged(m_log);
}

void DataUpdater::ScanForFiles()
{
    struct Row {
        const char* file;
        const char* text;
        const char* caption;
    };
    static const Row rows[] = {
        {"ZRD2011.vrn",
         "found that a ZRD2011.vrn file already exists. Quit the program and check the Cantora folder to see if this is true.",
         nullptr},
        {"ZRD2010.vrn",
         "found that a ZRD2010.vrn file already exists. You can choose to update this file to work with Cantora 2013.",
         "Update 2010 to 2011"},
        {"ZRD2009.vrn", "found that a ZRD2009.vrn file exists. You can choose to update this file to work with Cantora 2013.",
         "Update 2009 to 2011"},
        {"ZRD2008.vrn", "found that a ZRD2008.vrn file exists. You can choose to update this file to work with Cantora 2013.",
         "Update 2008 to 20011"},
        {"ZRD2007.vrn", "found that a ZRD2007.vrn file exists. You can choose to update this file to work with Cantora 2013.",
         "Update 2007 to 20011"},
    };
    // The rows run from the newest year to the oldest and the first file found ends the scan. So
    // when a year is offered, no file with a later year's name was there to block the renames.
    // When none is found, the log and the button keep the state they had.
    for (const Row& row : rows) {
        if (!QFileInfo::exists(programFile(QLatin1String(row.file))))
            continue;
        m_log = QStringLiteral("I have scanned for files to update and  ") + QLatin1String(row.text);
        if (row.caption) {
            m_log += Crcr + QStringLiteral("Only preform this update procedure if you have made a backup.");
            m_caption = QLatin1String(row.caption);
            m_buttonVisible = true;
        } else {
            m_buttonVisible = false;
        }
        if (onLogChanged)
            onLogChanged(m_log);
        return;
    }
}

void DataUpdater::UpdateBtn_Action()
{
    OpenFlag = false;
    // The year is taken from the first 11 characters of the caption, "update 2008" for instance,
    // so the captions in ScanForFiles and these texts must change together. The initial caption
    // "Update" matches none and leaves fromYear at 0.
    const QString first = m_caption.left(11).toLower();
    int fromYear = 0;
    if (first == QLatin1String("update 2007"))
        fromYear = 2007;
    else if (first == QLatin1String("update 2008"))
        fromYear = 2008;
    else if (first == QLatin1String("update 2009"))
        fromYear = 2009;
    else if (first == QLatin1String("update 2010"))
        fromYear = 2010;
    if (fromYear == 0) {
        appendLog(QStringLiteral("Nothing was updated!!"));
        return;
    }
    // A file that is no sound database is not converted: renamed, it would only become a
    // current data file that cannot be used.
    const QString earlier = QStringLiteral("ZRD%1.vrn").arg(fromYear);
    // A file that vanished after the scan gives Fault::None here; keepCopy then stops the update,
    // because there is nothing to copy.
    const DataFileCheck::Finding finding = DataFileCheck::inspect(programFile(earlier));
    if (finding.fault != DataFileCheck::Fault::None) {
        appendLog(QStringLiteral("The earlier data file ") + earlier + QLatin1Char(' ') + DataFileCheck::problem(finding) +
                  QStringLiteral(". Nothing was updated. Restore it from your last backup and try again."));
        // Only a new scan shows the button again. When keepCopy fails, the button stays visible
        // instead, so the user can make room and press it again.
        m_buttonVisible = false;
        return;
    }
    // Nothing changes before a copy of the earlier file is safe beside it.
    if (!keepCopy(earlier))
        return;
    // Each test lets the starting year and all later steps through. From 2008, Update2007 is
    // skipped and the file goes from ZRD2008 to ZRD2009, ZRD2010 and ZRD2011. The order matters,
    // because each step looks for the name that the step before it gave the file.
    if (fromYear <= 2007 && Update2007())
        appendLog(QStringLiteral("2007 was updated to 2008!!"));
    if (fromYear <= 2008 && UPdate2008())
        appendLog(QStringLiteral("2008 was updated to 2009!!"));
    if (fromYear <= 2009 && Update2009())
        appendLog(QStringLiteral("2009 was updated to 2010!!"));
    if (Update2010())
        appendLog(QStringLiteral("2010 was updated to 2011!!"));
    m_buttonVisible = false;
    FinishUpdate();
}

bool DataUpdater::keepCopy(const QString& fileName)
{
    const QString source = programFile(fileName);
    QString copy = programFile(copyName(fileName));
    // An earlier copy is never overwritten: after "ZRD2008-before-update.vrn" come
    // "ZRD2008-before-update-2.vrn", "-3" and so on, until a name is free.
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = programFile(QFileInfo(fileName).completeBaseName() + QStringLiteral("-before-update-%1.vrn").arg(n));
    if (!QFile::copy(source, copy)) {
        appendLog(QStringLiteral("I could not keep a copy of ") + fileName +
                  QStringLiteral(", so nothing was updated. Make room in the program's folder and try again."));
        return false;
    }
    appendLog(QStringLiteral("A copy of ") + fileName + QStringLiteral(" was kept as ") + QFileInfo(copy).fileName() +
              QStringLiteral("."));
    return true;
}

void DataUpdater::FinishUpdate()
{
    appendLog(QStringLiteral("I've done my best to get you updated. Please Quit and restart the program again. Check you "
                             "preferences, especially meal rates and make sure everything was updated properly."));
}

bool DataUpdater::open(const QString& fileName)
{
    // With a connection open, the name asked for is ignored: after Update2007 the connection
    // already stands on ZRD2008.vrn, and UPdate2008 goes on with it.
    if (OpenFlag)
        return true;
    DataFile = fileName;
    OpenData();
    return OpenFlag;
}

void DataUpdater::OpenData()
{
    App& a = app();
    a.dataFile = DataFile;
    RBData = std::make_unique<db::SqliteConnection>();
    // OpenFlag stays false on this way out, so open() returns false and the calling step ends
    // before it changes anything.
    if (a.postgres) {
        a.ui().message(QStringLiteral(
            "An earlier data file cannot be updated through the database server. Quit, fetch the earlier data file from "
            "the server, put it in the program's folder, run this update on a station that uses its local data file, "
            "and afterwards upload the new data file to the server."));
        return;
    }
    if (RBData->open(programFile(a.dataFile))) {
        OpenFlag = true;
        return;
    }
    a.ui().message(QStringLiteral("Can't open Database. Error: ") + QString::number(RBData->errorCode()));
    a.ui().beep();
    a.quit();
}

QString DataUpdater::Get(int n)
{
    if (!RBData)
        return {};
    auto rows = RBData->select(QStringLiteral("Select rowid, * from Prefs where pnumber = ?"), {QString::number(n)});
    // An empty result can mean no connection, a failed read, no such setting or a setting stored
    // empty; the caller cannot tell them apart.
    if (!rows || rows->rowCount() == 0)
        return {};
    return rows->text(QStringLiteral("PValue"));
}

void DataUpdater::logged(const QString& sql, const QString& successText)
{
    if (RBData->execute(sql))
        appendLog(successText);
    else
        appendLog(RBData->errorMessage());
}

bool DataUpdater::hasColumn(const QString& table, const QString& column)
{
    auto columns = RBData->columnList(table);
    if (!columns)
        return false;
    for (columns->moveFirst(); !columns->eof(); columns->moveNext()) {
        // SQLite ignores case in column names, so the comparison does too.
        if (columns->text(0).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool DataUpdater::Update2007()
{
    if (!open(QStringLiteral("ZRD2007.vrn")))
        return false;
    logged(QStringLiteral("ALTER TABLE Families add FamilyPIN Text"), QStringLiteral("FamilyPin Updated in family file"));
    logged(QStringLiteral("ALTER TABLE Students add Pin Text"), QStringLiteral("Pin Updated in student file"));
    logged(QStringLiteral("Create Table ParentCheck (Date Text,Who Text,Location Text);"),
           QStringLiteral("Added Parent Checker Log Table"));
    RBData->commit();
    ChangeName2008();
    return true;
}

bool DataUpdater::UPdate2008()
{
    if (!open(QStringLiteral("ZRD2008.vrn")))
        return false;
    // Only a file of the older layout gets the new photo table; a file that already has the later
    // layout keeps its photos.
    const bool olderLayout = !hasColumn(QStringLiteral("Summaries"), QStringLiteral("R2"));
    // olderLayout has to be read before this statement: once R2 is added, both layouts look alike
    // and an older file would not get its new photo table.
    logged(QStringLiteral("ALTER TABLE Summaries add R2 Varchar"), QStringLiteral("R2 updated in summaries file"));
    if (olderLayout) {
        // The photos in the old table go with it; after an update from the button they remain only
        // in the copy that keepCopy made.
        RBData->execute(QStringLiteral("Drop Table Pictures"));
        logged(QStringLiteral("Create Table Pictures (PictureID Varchar,Image Blob);"),
               QStringLiteral("Reconfigured Picture Table"));
    }
    UpdateMealPrices();
    ChangeName2009();
    return true;
}

bool DataUpdater::Update2009()
{
    // This year step changes nothing inside the file, only its name. When the update starts here
    // no connection is open, and rename() just moves the file.
    ChangeName2010();
    return true;
}

bool DataUpdater::Update2010()
{
    ChangeName2011();
    return true;
}

void DataUpdater::rename(const QString& from, const QString& to)
{
    const QString source = programFile(from);
    if (!QFileInfo::exists(source))
        return;
    // The database engine refuses to write to a file renamed under an open connection, so the
    // connection follows the file to its new name.
    const bool reopen = OpenFlag && RBData && RBData->path() == source;
    if (reopen)
        RBData->close();
    const bool renamed = QFile::rename(source, programFile(to));
    if (reopen) {
        // When the rename fails, the connection goes back to the old name, so it still stands on
        // an existing file and DataFile names the one really open.
        const QString path = renamed ? programFile(to) : source;
        DataFile = QFileInfo(path).fileName();
        OpenFlag = RBData->open(path);
        if (!OpenFlag)
            appendLog(RBData->errorMessage());
    }
}

void DataUpdater::ChangeName2008() { rename(QStringLiteral("ZRD2007.vrn"), QStringLiteral("ZRD2008.vrn")); }
void DataUpdater::ChangeName2009() { rename(QStringLiteral("ZRD2008.vrn"), QStringLiteral("ZRD2009.vrn")); }
void DataUpdater::ChangeName2010() { rename(QStringLiteral("ZRD2009.vrn"), QStringLiteral("ZRD2010.vrn")); }
void DataUpdater::ChangeName2011() { rename(QStringLiteral("ZRD2010.vrn"), QStringLiteral("ZRD2011.vrn")); }

void DataUpdater::UpdateMealPrices()
{
    // Gives -1 when the read fails, to keep that apart from 0, a number that has no row.
    auto count = [this](const QString& number) -> int {
        auto rows = RBData->select(QStringLiteral("Select rowid, * from Prefs where pnumber = ?"), {number});
        return rows ? rows->rowCount() : -1;
    };
    // Number 140 exists only in the ten-rate layout, so a row for it means the prices were moved
    // before. Moving them twice would take ten-rate numbers for eight-rate ones and mix up the
    // prices.
    const int rows140 = count(QStringLiteral("140"));
    if (rows140 < 0) {
        appendLog(RBData->errorMessage());
        return;
    }
    if (rows140 > 0) {
        appendLog(QStringLiteral("It appears that the meal prices have already been updated. Check meal prices in the "
                                 "preferences before continueing."));
        return;
    }
    // Exactly one row for 132, the last eight-rate number, is taken as the sign of a complete old
    // layout; with none or several, nothing is touched.
    if (count(QStringLiteral("132")) != 1) {
        appendLog(QStringLiteral("I'm not having very good luck trying to update the meal prices. Before using Cantora "
                                 "2010, go to the preferences and make sure the prices are correct."));
        return;
    }
    // Read every eight-rate price first, then lay down the ten-rate layout in one transaction:
    // exactly one row per number 101 to 140.
    QVector<QString> tenRate(40, QStringLiteral("0"));
    // All old prices are read before the first delete because the two ranges overlap: old 104
    // moves to 105, which is itself an old number still to be read.
    for (int old = 101; old <= 132; ++old)
        tenRate[tenRateNumber(old) - 101] = Get(old);
    bool ok = RBData->begin();
    // Once a statement fails, ok ends this loop and skips the next one and the commit, so control
    // falls through to the rollback.
    for (int n = 101; ok && n <= 140; ++n)
        ok = RBData->execute(QStringLiteral("Delete from Prefs where pnumber = ?"), {QString::number(n)});
    for (int n = 101; ok && n <= 140; ++n)
        ok = RBData->insert(QStringLiteral("Prefs"),
                            {{QStringLiteral("pnumber"), QString::number(n)}, {QStringLiteral("pvalue"), tenRate[n - 101]}});
    if (ok)
        ok = RBData->commit();
    if (!ok) {
        // The message is fetched before the rollback, which is a database call of its own and
        // could replace it.
        const QString message = RBData->errorMessage();
        RBData->rollback();
        appendLog(message);
        appendLog(QStringLiteral("The meal prices were left as they were. Check them in the preferences."));
        return;
    }
    appendLog(QStringLiteral("Rates have been updated."));
}
