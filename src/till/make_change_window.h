#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>

class TillEngine;
class HelpButton;

// The till's cash step: the account and the visit's charges, the cash received, and the result
// (change given or everything kept) written into the till that filled it.
class WndMakeChange : public QWidget {
    Q_OBJECT
public:
    // The one window, created (and shown) on first use.
    static WndMakeChange& instance();
    static bool exists();
    // The till closes: a window it filled closes with it.
    static void tillClosed(const TillEngine* till);

    // Filled by the till: the account and charges; the window keeps the till and the account
    // it was filled for. refresh redraws the till after a press.
    void fill(TillEngine* till, const QString& name, const QString& charges, std::function<void()> refresh);

    bool TempGiveChange = false;

    QLabel* name;
    QLabel* StaticText2;
    QLabel* Charges;
    QLabel* StaticText1;
    QLineEdit* Tendered;
    QPushButton* exit1;
    QPushButton* Accept;
    QPushButton* GiveChange;
    QPushButton* KeepAll;
    HelpButton* PictureButton1;

    void exit1_Action();
    void Accept_Action();
    void GiveChange_Action();
    void KeepAll_Action();
    void MakeMessage();

    // The till the window was filled for (nullptr when none).
    TillEngine* till() const { return m_till; }

    // Shown when a press finds the till on another account.
    static const QString AccountChanged;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    WndMakeChange();
    ~WndMakeChange() override;
    void Open();

    TillEngine* m_till = nullptr;
    QString m_accountID;
    std::function<void()> m_refresh;
};
