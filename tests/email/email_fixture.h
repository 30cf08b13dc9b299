#pragma once

#include "email/email_wizard_window.h"
#include "list_reports/list_rows.h"
#include "platform/printer.h"
#include "store/store_fixture.h"
#include "support/offscreen.h"
#include "support/smtp_test_server.h"
#include "support/wait.h"
#include "ui/sortable_listbox_widget.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

// A list wizard row: ID, Last, First, Balance, ... Email (15), PIN (16), and the lasting key (22)
// of the account that has the number when the row is made, as a search lists it.
inline QStringList listRow(const QString& id, const QString& last, const QString& first, const QString& email = {},
                           const QString& balance = QStringLiteral("5.00"), const QString& pin = QStringLiteral("1111"))
{
    QStringList r(ListRows::Count);
    r[0] = id;
    r[1] = last;
    r[2] = first;
    r[3] = balance;
    r[14] = QStringLiteral("S");
    r[15] = email;
    r[16] = pin;
    App& a = app();
    const auto key = a.RDB && a.RDB->isOpen() ? a.RDB->AccountKey(id.toLongLong()) : std::nullopt;
    if (key && *key > 0)
        r[ListRows::StoredKey] = QString::number(*key);
    return r;
}
// The same for a family list's row, keyed by the family that has the number.
inline QStringList familyRow(const QString& id, const QString& last, const QString& first, const QString& email = {})
{
    QStringList r = listRow(id, last, first, email);
    r[14] = QStringLiteral("F");
    App& a = app();
    const auto key = a.RDB && a.RDB->isOpen() ? a.RDB->FamilyKey(id.toLongLong()) : std::nullopt;
    r[ListRows::StoredKey] = key && *key > 0 ? QString::number(*key) : QString();
    return r;
}

// The e-mail windows on a real data file, driven offscreen, printing into PDF files and mailing
// through the real SMTP test server.
class EmailFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        auto printer = std::make_unique<platform::PdfPrinter>(programFolder());
        m_printer = printer.get();
        a().setPrinter(std::move(printer));
    }
    void TearDown() override
    {
        offscreen::deleteWorkingWindows();
        offscreen::settle();
    }

    platform::PdfPrinter& printer() { return *m_printer; }

    void addLetter(const QString& subject, const QString& text)
    {
        exec(QStringLiteral("INSERT INTO Letters (Active, Subject, Letter) VALUES ('YES', ?, ?)"), {subject, text});
    }

    // The mail settings for the test server: STARTTLS on its port, its login and its CA.
    void useServer(const SmtpTestServer& server)
    {
        App& x = a();
        x.smptServer = server.host() + QLatin1Char(':') + QString::number(server.port());
        x.UserName = server.user();
        x.Password = server.password();
        x.ReturnAddress = QStringLiteral("office@lincoln.test");
        x.station().MailCAFile = server.caFile();
    }

    // Chooses a template of the wizard's pop-up by its subject.
    static void choose(EmailWizard& w, const QString& subject)
    {
        const int i = w.LetterPop->findText(subject);
        ASSERT_GT(i, 0) << subject.toStdString();
        w.LetterPop->setCurrentIndex(i);
        w.LetterPop_Change();
    }

    // Presses "Send Emails" and waits until the run has ended.
    static void sendAll(EmailWizard& w)
    {
        int ended = 0;
        auto c = QObject::connect(&w, &EmailWizard::runEnded, [&] { ++ended; });
        w.SendEmail_Action();
        EXPECT_TRUE(waitUntil([&] { return ended > 0; }, 60000));
        QObject::disconnect(c);
    }

private:
    platform::PdfPrinter* m_printer = nullptr;
};
