#pragma once

#include "lists/lists_window.h"
#include "main_window/launcher_windows_gui.h"
#include "store/store_fixture.h"
#include "support/offscreen.h"
#include "ui/sortable_listbox_widget.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

// The list wizard opened offscreen as the launcher opens it, on a fresh data file.
class ListsFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        a().setShell(&shell());
        a().Teachers = {QString(), QStringLiteral("Smith"), QStringLiteral("O'Hara")};
        a().Grades = {QString(), QStringLiteral("3"), QStringLiteral("4")};
    }
    void TearDown() override
    {
        offscreen::deleteWorkingWindows();
        offscreen::settle();
    }
    Lists& open()
    {
        a().WhichWindow = 12;  // as the launcher sets it
        WindowDirectory().show(QStringLiteral("Lists"));
        offscreen::settle();
        return *Lists::instance();
    }
    static QStringList column(SortableListbox* t, int c)
    {
        QStringList out;
        for (int r = 0; r < t->ListCount(); ++r)
            out << t->Cell(r, c);
        return out;
    }
    // Chooses a menu row by its text, as the user picks it.
    static void choose(QPushButton* button, const QString& text)
    {
        for (QAction* action : button->menu()->actions())
            if (action->text() == text) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no menu row " << text.toStdString();
    }
    // A table row with the given cells set.
    static QStringList row(std::initializer_list<std::pair<int, QString>> cells)
    {
        QStringList r(Lists::ColumnCount);
        r[Lists::ColType] = QStringLiteral("S");
        for (const auto& [c, v] : cells)
            r[c] = v;
        return r;
    }
};
