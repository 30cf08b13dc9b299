#pragma once

#include "reports/deposit_entry.h"
#include "ui/elastic_window.h"

#include <optional>
#include <QVector>

class CalendarDate;
class ElasticCanvas;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SortableListbox;

// The deposit window: the office types an account ID (or "Milk"), an amount and a payment
// reference and presses Return; each accepted deposit is stored at once as a pending entry. Beside
// it: the station's pending deposits with their count and total, and a pick list of accounts by
// last name. Its logic lives in DepositEntry; the handlers show what it returns.
class Deposit : public ElasticWindow {
    Q_OBJECT
public:
    // The one deposit window, created (and shown) on first use.
    static Deposit& instance();
    static bool exists();
    ~Deposit() override;

    DepositEntry entry;

    // Controls, in the order they are created.
    QLineEdit* IDNumber = nullptr;
    QLineEdit* DepositAmount = nullptr;
    QPushButton* Accept = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    SortableListbox* ListDeposit = nullptr;
    QLabel* ShowDeposit = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* TotalSaved = nullptr;
    QPlainTextEdit* DNotes = nullptr;
    ElasticCanvas* DPicture = nullptr;
    QPushButton* BevelButton1 = nullptr;
    QPushButton* Milk = nullptr;
    SortableListbox* StudentList = nullptr;
    QLineEdit* FindName = nullptr;
    CalendarDate* CalendarDate1 = nullptr;
    QLabel* StaticText21 = nullptr;
    QLineEdit* Reference = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* DepositTotal = nullptr;

    // Event handlers.
    bool IDNumber_KeyDown(const QString& key);
    void IDNumber_LostFocus();
    void DepositAmount_GotFocus();
    void DepositAmount_LostFocus();
    void Accept_Action();
    void ListDeposit_DoubleClick();
    void BevelButton1_Action();
    void Milk_Action();
    void StudentList_DoubleClick();
    bool FindName_KeyDown(const QString& key);
    void Reference_GotFocus();
    void Reference_LostFocus();
    void Event_Close();

    // Methods.
    void ReadAll();
    void SumDeposits();
    QString FillInfoNew();
    bool FillInfo2();
    void CheckClose() {}
    // Every row of the pending list, all columns.
    QVector<QStringList> depositRows() const;
    // The account panel's text as the window keeps it (lines ended by carriage returns).
    QString panelText() const { return m_panel; }

protected:
    void Open() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Deposit();
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void showPanel(const QString& text);
    void showLookUp(const DepositEntry::LookUp& found);
    void clearForm();
    void refreshCounts();
    QStringList rowCells(int row) const;
    // Deletes the pending deposit of a list row; one that was not deleted is told and the list is
    // read again.
    void deleteListed(int row, const QStringList& cells);

    QString m_panel;
    bool m_closing = false;
    // The restore marks as the pending list was filled: a deposit a restore took off since is
    // told as the restore's.
    std::optional<QString> m_listMark;
};
