#pragma once

#include <QDialog>
#include <QPushButton>
#include <QTextEdit>

// The program's own question window: a message and up to three buttons whose captions are the
// answers. Btn1 (right) is the default button and always shown, Btn2 (middle) the cancel button
// (Escape), Btn3 the left one. A hidden button leaves its slot empty.
class Answer : public QDialog {
    Q_OBJECT
public:
    explicit Answer(QWidget* parent = nullptr);

    QPushButton* Btn1;
    QPushButton* Btn2;
    QPushButton* Btn3;
    QTextEdit* EditField1;

    // Fills the window: the message (lines broken by carriage returns) and the captions, left to
    // right; an empty left or middle caption hides its button, an empty right one keeps "OK".
    void setUp(const QString& message, const QString& caption1, const QString& caption2, const QString& caption3);
    // The caption of the button pressed; "" until one is.
    QString result() const { return m_result; }

    // Shows a question modally and returns the caption pressed ("" when closed without one).
    static QString Show(const QString& message, const QString& caption1, const QString& caption2,
                        const QString& caption3, const QString& title = QString());

    void Btn1_Action() { press(Btn1); }
    void Btn2_Action() { press(Btn2); }
    void Btn3_Action() { press(Btn3); }

public slots:
    // Escape: the middle button when it shows, nothing otherwise.
    void reject() override;

protected:
    void Event_Open();
    void showEvent(QShowEvent* event) override;

private:
    void press(QPushButton* button);
    QString m_result;
    bool m_opened = false;
};
