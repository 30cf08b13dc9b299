#pragma once

#include "account_fix/change_account_window.h"
#include "account_fix/change_id_window.h"
#include "account_fix/year_end_clear_window.h"
#include "main_window/launcher_windows_gui.h"
#include "main_window/menu_commands.h"
#include "store/store_fixture.h"
#include "support/offscreen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The correction and year-end windows on a real data file, driven offscreen.
class AccountFixFixture : public StoreFixture {
protected:
    void TearDown() override
    {
        offscreen::deleteWorkingWindows();
        offscreen::settle();
    }
    // Chooses the Utilities menu item as the user does; the window it shows.
    template <typename W>
    W& fromMenu(const char* item)
    {
        WindowDirectory windows;
        EXPECT_TRUE(MenuCommands::available(QLatin1String(item), windows)) << item;
        EXPECT_TRUE(MenuCommands::run(QLatin1String(item), windows)) << item;
        offscreen::settle();
        EXPECT_TRUE(W::exists()) << item;
        return W::instance();
    }
    QStringList historyRows(const QString& sql)
    {
        QStringList out;
        auto rows = a().RDB->RBData->select(sql);
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            out << rows->text(0);
        return out;
    }
};
