// The Account Manager's letters, e-mail and application doors: each acts on the account the form
// shows.
#include "accounts/data_window.h"
#include "app/app.h"
#include "applications/application_info_window.h"
#include "email/email_recipients.h"
#include "email/email_wizard_window.h"
#include "email/single_email_window.h"
#include "store/account_support.h"
#include "store/vrn.h"
#include "ui/letter_templates_gui.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

void Data::LetterPop_Open()
{
    LetterTemplates::Fill(LetterPop);
}

void Data::LetterPop1_Open()
{
    LetterTemplates::Fill(LetterPop1);
}

void Data::chooseTemplate(QComboBox* pop, bool emails)
{
    App& a = app();
    if (!emails && !a.WindowOpening)
        a.EmailFromDataWnd = true;
    if (a.WindowOpening)
        return;
    if (pop->currentIndex() <= 0) {
        EmailWizard::PlaceholderChosen();
        pop->setCurrentIndex(0);
        return;
    }
    const QString subject = pop->currentText();
    pop->setCurrentIndex(0);
    const QString name = First->text() + QLatin1Char(' ') + Last->text();
    QVector<QStringList> rows;
    // The letter is filled from the account this form loaded, whatever number it has by then.
    const QString key = QString::number(m_loaded.key);
    if (emails) {
        for (const QString& address : EmailRecipients::splitAddresses(email->text()))
            rows.push_back({ID->text(), name, address, key});
    } else {
        rows.push_back({ID->text(), name, QString(), key});
    }
    EmailWizard::FromRecord(emails, QStringLiteral("Students"), rows, subject);
}

void Data::LetterPop_Change()
{
    chooseTemplate(LetterPop, true);
}

void Data::LetterPop1_Change()
{
    chooseTemplate(LetterPop1, false);
}

void Data::EmailBtn_Action()
{
    App& a = app();
    if (email->text().isEmpty()) {
        a.ui().beep();
        return;
    }
    QPointer<Data> self(this);
    SingleEmailWnd::open(email->text(), [self] {
        if (!self)
            return SingleEmailWnd::AccountShown{};
        return SingleEmailWnd::AccountShown{self->ID->text(), self->First->text(), self->Last->text(),
                                            self->Balance->text()};
    });
}

void Data::BtnApplicaiton_Action()
{
    App& a = app();
    // The account of the form, not whatever account was loaded last.
    if (OpenRecord.isEmpty() || !AccountSupport::accountNumber(ID->text())) {
        a.ui().beep();
        return;
    }
    // The window keeps the account this form loaded by its lasting key.
    ApplicationInfo::instance().showStudent(m_loaded.key, ID->text(), First->text(), Last->text());
}
