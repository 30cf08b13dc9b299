// The list wizard's e-mail and letters to the listed accounts: "Email" hands every address of the
// list to the letter and e-mail wizard (with Control held, to the bulk e-mail window), "Letters"
// hands every listed account to the letter writer.
#include "lists/lists_window.h"

#include "app/app.h"
#include "email/bulk_email_window.h"
#include "email/email_wizard_window.h"

#include <QLabel>
#include <QPushButton>

void Lists::setupMailActions()
{
    BtnEmail->setEnabled(true);
    BtnLetters->setEnabled(true);
    connect(BtnEmail, &QPushButton::clicked, this, [this] {
        App& a = app();
        a.Emails = true;
        // The letter writer's list is built from the table as it is shown now, in its order.
        if (a.ui().controlDown())
            EmailWnd::open(rows());
        else
            EmailWizard::ListEmail(SearchType->text(), rows());
    });
    connect(BtnLetters, &QPushButton::clicked, this,
            [this] { EmailWizard::ListLetters(SearchType->text(), rows()); });
}
