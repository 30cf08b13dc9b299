#pragma once

#include "reports/deposit_posting.h"
#include "ui/elastic_window.h"

#include <optional>
#include <QStringList>
#include <QVector>
#include <memory>

class CalendarDate;
namespace QEV {
struct Loaded;
}
class QLabel;
class QPushButton;
class QToolButton;
class SortableListbox;

// The deposit report window: the deposits a run will post (the station's pending deposits, or
// the online payments the main window fetched), the report date and the Continue button that
// starts the run. The run itself is DepositPosting; the window copies its date into it.
class DepositReport : public ElasticWindow {
    Q_OBJECT
public:
    // The one deposit report window, created (and opened) on first use.
    static DepositReport& instance();
    static bool exists();
    ~DepositReport() override;

    // ---- Controls ----
    QLabel* Label1 = nullptr;
    CalendarDate* CalendarDate1 = nullptr;
    SortableListbox* Dtable = nullptr;
    QPushButton* Continue1 = nullptr;
    QToolButton* PictureButton1 = nullptr;
    QLabel* DepReport = nullptr;

    DepositPosting& posting() { return *m_posting; }

    // ---- Handlers ----
    void Continue1_Action();
    void Dtable_Open();
    void Dtable_DoubleClick();
    void PictureButton1_Action();
    void Event_Close();
    void LoadDepList();

    // ---- The online payments, filled by the main window ----
    // While the payments are being fetched the run cannot start. askedFrom: the first day the
    // fetch asks the payment service for (QEV::startDate).
    void beginOnlineLoading(const QString& askedFrom);
    // The fetched rows (seven cells each) replace the list; Continue works again.
    void endOnlineLoading(const QVector<QStringList>& rows);
    // The same from a loading: the refused lines are listed to the operator and kept out of the run.
    void endOnlineLoading(const QEV::Loaded& loaded);
    // The fetch failed: the list stays empty and the run cannot start, so an empty run never
    // moves the last import time past payments that were not loaded.
    void failOnlineLoading();
    bool onlineLoading() const { return m_loading; }
    bool onlineLoadFailed() const { return m_loadFailed; }
    // Every row of the list, all cells.
    QVector<QStringList> rows() const;

protected:
    void Open() override;
    void closeEvent(QCloseEvent* event) override;
    // A double-click on the list's empty space, where no deposit is, beeps.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DepositReport();
    class ListRows;
    std::unique_ptr<ListRows> m_rows;
    std::unique_ptr<DepositPosting> m_posting;
    bool m_loading = false;
    bool m_loadFailed = false;
    // The restore marks as the list was filled: a deposit a restore took off since is told so.
    std::optional<QString> m_listMark;
};
