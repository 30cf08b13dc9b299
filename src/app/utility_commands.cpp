// The menu commands that do their work in place: closing the front window, page setup, the parent
// web service's address, compaction, moving balances to family accounts, the family re-index and
// the lock reset.
#include "app/app.h"

#include "app/app_shell.h"
#include "store/row_sink.h"
#include "store/vrn.h"
#include "ui/general_utils.h"
#include "ui/printing.h"
#include "ui/progress.h"

#include <QFile>

namespace {

// The shared progress window as the data store's long operations drive it.
class SharedProgress : public ProgressSink {
public:
    SharedProgress() : m_handle(ProgressHandle::shared()) {}
    void setTitle(const QString& title) override
    {
        m_handle.show();
        m_handle.setTitle(title);
    }
    void setLabel(const QString& label) override { m_handle.setStage(label); }
    void setMaximum(int maximum) override { m_handle.setMaximum(maximum); }
    void setValue(int value) override
    {
        m_handle.setValue(value);
        m_handle.refresh();
    }
    void close() override { m_handle.close(); }

private:
    ProgressHandle& m_handle;
};

bool answered(const QString& answer, const QString& button)
{
    return answer.compare(button, Qt::CaseInsensitive) == 0;
}

}  // namespace

std::function<bool(const QString&)>& App::backupCopy()
{
    static std::function<bool(const QString&)> copy = [](const QString& file) {
        App& a = app();
        return a.RDB && a.RDB->CreateBACKUPFile(file);
    };
    return copy;
}

bool App::_FileClose_Action()
{
    if (m_shell)
        m_shell->closeFrontWindow();
    return true;
}

bool App::_FilePageSetup_Action()
{
    Printing::PageSetup();
    return true;
}

QString App::RirirPageAddress() const
{
    // One line: the address is pasted into a browser, where a line break would end it.
    return RirirURL + QLatin1Char('#') + QString::fromLatin1(RirirName.toUtf8().toBase64());
}

bool App::_EditCopyRirirURLtoClipboard_Action()
{
    ui().setClipboard(RirirPageAddress());
    return true;
}

bool App::_UtilitiesVacuum_Action()
{
    // The data store has already shown why a compaction failed; only a finished one is reported.
    if (RDB && RDB->VAC())
        ui().message(QStringLiteral("Vacuum complete!"));
    return true;
}

bool App::_UtilitiesMoveMoney_Action()
{
    const QString answer = GeneralUtils::AnswerDlg(
        QStringLiteral("By pressing the MOVE MONEY button you will transfer money from student accounts to family "
                       "accounts. This will be done through deposits in and out of the respective accounts."),
        QString(), QStringLiteral("Cancel"), QStringLiteral("Move Money"));
    if (answered(answer, QStringLiteral("Move Money"))) {
        SharedProgress progress;
        RDB->MoveMoney(&progress);
    }
    RDB->CountMealType();
    // The moved balances wait as deposits: the deposit report's button follows them at once.
    MenuOn();
    return true;
}

bool App::_UtilitiesUpdateFamilyAccounts_Action()
{
    const QString answer = GeneralUtils::AnswerDlg(
        QStringLiteral("By pressing the RE-INDEX button you will syncronize the FAMILY ACCOUNTS with the STUDENT "
                       "ACCOUNTS based on ID information in the FAMILY ACCOUNTS table. You will be directed to make a "
                       "backup first."),
        QString(), QStringLiteral("Cancel"), QStringLiteral("RE-INDEX"));
    if (!answered(answer, QStringLiteral("RE-INDEX")))
        return true;
    // The re-index rewrites every account's family link: it runs only behind a backup made just now.
    const QString file = RDB->CreateDataFile(QStringLiteral("BACKUP"));
    bool copied = false;
    if (!file.isEmpty()) {
        copied = backupCopy() && backupCopy()(file);
        // An empty or half-written file must not pass for a backup later.
        if (!copied)
            QFile::remove(file);
    }
    if (!copied) {
        ProgressHandle::shared().close();
        ui().message(QStringLiteral(
            "A backup was not created. Please make a backup before prefoming a family number re-index."));
        return true;
    }
    SharedProgress progress;
    RDB->syncronizeFamilyID(&progress);
    return true;
}

bool App::_UtilitiesResetLock_Action()
{
    ResetLock();
    return true;
}
