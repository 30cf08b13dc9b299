#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

class HelpButton;

// "Clear Meals/Deposit": throws away the pending entries of one kind, or all of them, after a
// question that names the kind and the number of entries.
class ClearMeals : public QWidget {
    Q_OBJECT
public:
    static ClearMeals& instance();
    static bool exists();

    QLabel* StaticText1;
    QComboBox* PopupMenu1;
    QLabel* StaticText2;
    QPushButton* PushButton1;
    QPushButton* Cancel;
    HelpButton* PictureButton1;

    void PushButton1_Action();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ClearMeals();
    ~ClearMeals() override;
};
