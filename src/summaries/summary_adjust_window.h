#pragma once

#include <QStringList>
#include <QWidget>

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
};
