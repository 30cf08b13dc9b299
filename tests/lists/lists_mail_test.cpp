// The list wizard's "Email" and "Letters" buttons hand the listed accounts to the mail windows.
#include "lists_fixture.h"

#include "email/bulk_email_window.h"
#include "email/email_wizard_window.h"

namespace {

class ListsMailTest : public ListsFixture {};

TEST_F(ListsMailTest, EmailAndLettersTakeTheTableAsShown)
{
    Lists& w = open();
    w.SearchType->setText("Students");
    w.STable->AddRow(row({{0, "5"}, {1, "Zed"}, {2, "Ann"}, {3, "-1.50"}, {Lists::ColEmail, "a@x.test, b@y.test"},
                          {Lists::ColPIN, "1234"}}));
    w.STable->AddRow(row({{0, "6"}, {1, "Yu"}, {2, "Bo"}, {Lists::ColEmail, "none"}}));
    ASSERT_TRUE(w.BtnEmail->isEnabled());
    ASSERT_TRUE(w.BtnLetters->isEnabled());

    w.BtnEmail->click();
    ASSERT_TRUE(EmailWizard::exists());
    EmailWizard& e = EmailWizard::instance();
    EXPECT_EQ(e.windowTitle(), "Email Wizard");
    EXPECT_EQ(e.SearchType->text(), "Students");
    EXPECT_EQ(e.recipients(), (QVector<QStringList>{{"5", "Ann Zed", "a@x.test"}, {"5", "Ann Zed", "b@y.test"}}));
    EXPECT_EQ(e.toSend->text(), "2");
    e.close();
    offscreen::settle();

    w.BtnLetters->click();
    ASSERT_TRUE(EmailWizard::exists());
    EmailWizard& l = EmailWizard::instance();
    EXPECT_EQ(l.windowTitle(), "Letter Writer");
    EXPECT_FALSE(a().Emails);
    EXPECT_EQ(l.recipients(), (QVector<QStringList>{{"5", "Ann Zed", ""}, {"6", "Bo Yu", ""}}));

    // With Control held: the bulk e-mail window, one row per address.
    ui().control = true;
    w.BtnEmail->click();
    ASSERT_TRUE(EmailWnd::exists());
    EXPECT_EQ(EmailWnd::instance().rows(), (QVector<QStringList>{{"Zed", "Ann", "-1.50", "a@x.test", "5", "1234"},
                                                                 {"Zed", "Ann", "-1.50", "b@y.test", "5", "1234"}}));
}

}  // namespace
