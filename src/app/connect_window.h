#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class HelpButton;

// Asks for the shared server's address and port when the connect script is missing or the
// server cannot be reached there, writes the connect script and tries again.
class Connect : public QDialog {
    Q_OBJECT
public:
    explicit Connect(QWidget* parent = nullptr);

    QLabel* StaticText1;
    QLabel* StaticText2;
    QLabel* StaticText3;
    QLineEdit* Host;
    QLineEdit* Port;
    QPushButton* PushButton1;  // "Try This"
    QPushButton* PushButton2;  // "Quit Program"
    HelpButton* PictureButton1;  // the question-mark picture, as on every window

    void PushButton1_Action();
    void PushButton2_Action();
    void PictureButton1_Action();

    // Writes the two lines of the connect script; false when the file cannot be written.
    static bool writeScript(const QString& host, const QString& port, QString* error);
};
