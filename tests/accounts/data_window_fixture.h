/*
 * Drives the account manager window for tests, through the launcher's window directory and against
 * a store the base fixture sets up. A test adds its rows first, then calls the opener, which
 * returns the live window; the helpers then read its list, load an account or fill the form, and
 * the saved result is read back from the store. Event passes after opening and at teardown let
 * queued window work finish before the next step.
 */
#pragma once

#include "accounts/data_window.h"
#include "main_window/launcher_windows_gui.h"
#include "store/store_fixture.h"
#include "ui/sortable_listbox_widget.h"
#include "support/offscreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

// The account manager opened from the launcher on a real data file, driven offscreen.
class DataWindowFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The blank first entry is not offered: with these three the Teacher box counts 2.
        a().Teachers = QStringList{QString(), QStringLiteral("Smith"), QStringLiteral("Jones")};
        a().Grades = QStringList{QString(), QStringLiteral("K"), QStringLiteral("1")};
    }
    void TearDown() override
    {
        offscreen::deleteWorkingWindows();
        settle();
    }
    static void settle()
    {
        // Handling one event can post another, so a single pass may leave work queued.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    Data& open()
    {
        a().WhichWindow = 2;
        WindowDirectory().show(QStringLiteral("Data"));
        settle();
        return Data::instance();
    }

    // The list's rows as "ID Last First" lines.
    static QStringList rows(Data& w)
    {
        QStringList out;
        for (int i = 0; i < w.ListAccounts->ListCount(); ++i)
            out << w.ListAccounts->Cell(i, 0) + ' ' + w.ListAccounts->Cell(i, 1) + ' ' + w.ListAccounts->Cell(i, 2);
        return out;
    }

    // Double-clicks the list row of an account.
    static void openAccount(Data& w, const QString& id)
    {
        // IDs are compared as text among the rows now listed, so "025" does not find account 25,
        // nor is a filtered-out account found.
        for (int i = 0; i < w.ListAccounts->ListCount(); ++i) {
            if (w.ListAccounts->Cell(i, 0) == id) {
                // The double-click handler takes no row, so the row must be selected first.
                w.ListAccounts->SetListIndex(i);
                w.ListAccounts_DoubleClick();
                return;
            }
        }
        // Not fatal: the test goes on with the form as it was.
        ADD_FAILURE() << "no list row for " << id.toStdString();
    }

    // Fills the required fields of an empty form.
    static void type(Data& w, const QString& id, const QString& last, const QString& first,
                     const QString& teacher = QStringLiteral("Smith"), const QString& status = QStringLiteral("P1"))
    {
        w.ID->setText(id);
        w.Last->setText(last);
        w.First->setText(first);
        // Sets the text even when the list has no such class.
        w.Teacher->setEditText(teacher);
        w.Status->setText(status);
    }

    // One line per row in rowid order, cells joined by '|': "Trans, Amount" can give "CT|Jones".
    // No rows give an empty string.
    QString historyRows(const QString& columns)
    {
        QStringList out;
        auto rows = rdb().RBData->select(QStringLiteral("SELECT %1 FROM History ORDER BY rowid").arg(columns));
        for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
            QStringList cells;
            for (int c = 0; c < rows->columnCount(); ++c)
                cells << rows->text(c);
            out << cells.join('|');
        }
        return out.join('\n');
    }
};
