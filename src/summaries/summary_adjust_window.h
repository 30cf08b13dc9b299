#pragma once

#include <QStringList>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class HelpButton;

// The summary adjustment window: one summary record as 21 fields, saved as a new adjustment or in
// place of the listed record it was opened for.
class SummaryAdjustWnd : public QWidget {
    Q_OBJECT
public:
    static SummaryAdjustWnd& instance();
    static bool exists();
    ~SummaryAdjustWnd() override;

    QLineEdit* AdjField(int index) const { return m_fields.value(index); }
    QStringList fieldTexts() const;

    // Takes the summaries row with that id for replacing: its id goes into rowID, and its stored
    // texts as the list read them (SummaryAdjust::recordColumns order) are kept for the save's
    // comparison: what the user saw is what the save must still find.
    void takeRow(const QString& rowid, const QStringList& listed);

    void BtnSave_Action();
    void BtnClear_Action();
    void Calculate();
    void CalcDate();

    QPushButton* BtnSave = nullptr;
    QPushButton* BtnClear = nullptr;
    QLineEdit* rowID = nullptr;
    QComboBox* Month = nullptr;
    QComboBox* Track = nullptr;
    QComboBox* Type = nullptr;
    QComboBox* Year = nullptr;
    QComboBox* Day = nullptr;
    HelpButton* PictureButton1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SummaryAdjustWnd();
    void CreateControls();
    void Event_Open();

    QVector<QLineEdit*> m_fields = QVector<QLineEdit*>(22, nullptr);
    // The stored texts of the row rowID names, as taken (SummaryAdjust::recordColumns order).
    QStringList m_loaded;
    // Set once the window has opened: a change of kind after it recomputes the Meals and Total.
    bool m_opened = false;
    // The sum of a deposit record's amounts (cents) that the Total shown already carries: a change
    // of the amounts moves the Total by as much. Nothing: the next change sets the Total to the sum.
    std::optional<qint64> m_depositColumns;
};
