#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

// The one-line prompt: a label, a text field, "Cancel" and "OK" (the default button).
class Ask : public QDialog {
    Q_OBJECT
public:
    explicit Ask(QWidget* parent = nullptr);

    QLabel* StaticText1;
    QLineEdit* EditField1;
    QPushButton* Btn2;  // "OK"
    QPushButton* Btn1;  // "Cancel"

    // The answer: the field's text after "OK", "" after "Cancel".
    QString answer() const { return m_answer; }
    bool accepted() const { return m_accepted; }

    // Shows a prompt modally; the typed text, or nullopt when cancelled.
    static std::optional<QString> Run(const QString& title, const QString& label, const QString& initial,
                                      bool masked = false);

    void Btn2_Action();
    void Btn1_Action();

private:
    QString m_answer;
    bool m_accepted = false;
};
