#include "support/app_fixture.h"

#include "store/vrn.h"

#include <QDir>
#include <QProcess>

AppFixture::AppFixture()
{
    QDir(m_dir.path()).mkpath(QStringLiteral("program"));
    QDir(m_dir.path()).mkpath(QStringLiteral("Documents"));
    auto ui = std::make_unique<ScriptedUi>();
    m_ui = ui.get();
    a().setUi(std::move(ui));
    auto clock = std::make_unique<platform::FixedClock>(QDateTime(QDate(2026, 12, 16), QTime(10, 30)));
    m_clock = clock.get();
    a().setClock(std::move(clock));
    a().setPaths(platform::Paths(programFolder(), documentsFolder()));
    a().setShell(&m_shell);
    a().station().InstallationKey = QByteArray(32, '\x5a');
}

AppFixture::~AppFixture()
{
    if (a().RDB && a().RDB->isOpen())
        a().RDB->CloseNewData();
    a().setShell(nullptr);
}

QString AppFixture::programFolder() const
{
    return m_dir.filePath(QStringLiteral("program"));
}

QString AppFixture::documentsFolder() const
{
    return m_dir.filePath(QStringLiteral("Documents"));
}

QString AppFixture::programFile(const QString& name) const
{
    return QDir(programFolder()).filePath(name);
}

void AppFixture::openNewDataFile()
{
    a().RdbDataFile = QStringLiteral("ZRD2011.vrn");
    a().RDB = std::make_unique<VRN>();
    ASSERT_FALSE(a().RDB->CreateDataFile(QStringLiteral("CREATE")).isEmpty());
    a().RDB->OpenNewData();
    ASSERT_TRUE(a().RDB->isOpen());
    a().RDB->UpdateTables();
}

void AppFixture::exec(const QString& sql, const QVector<QVariant>& params)
{
    ASSERT_TRUE(a().RDB->RBData->execute(sql, params)) << a().RDB->RBData->errorMessage().toStdString();
}

QString AppFixture::scalar(const QString& sql, const QVector<QVariant>& params)
{
    auto rows = a().RDB->RBData->select(sql, params);
    EXPECT_TRUE(rows) << a().RDB->RBData->errorMessage().toStdString();
    if (!rows || rows->rowCount() == 0)
        return {};
    return rows->text(0);
}

QString runSqlite3(const QString& file, const QString& sql, int* exitCode)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
    p.waitForFinished(30000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAll());
}
