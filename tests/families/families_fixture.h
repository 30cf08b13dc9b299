#pragma once

#include "families/edit_family_bal_window.h"
#include "families/families_window.h"
#include "main_window/launcher_windows_gui.h"
#include "store/store_fixture.h"
#include "ui/sortable_listbox_widget.h"
#include "support/offscreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

// The family windows on a real data file, driven offscreen.
class FamiliesFixture : public StoreFixture {
protected:
    void TearDown() override
    {
        offscreen::deleteWorkingWindows();
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    // Opened as the launcher's "Family Manager" button opens it.
    Families& open()
    {
        WindowDirectory().show(QStringLiteral("Families"));
        settle();
        return Families::instance();
    }

    // A list's rows as "ID Last First" lines.
    static QStringList rows(const SortableListbox* list)
    {
        QStringList out;
        for (int i = 0; i < list->ListCount(); ++i)
            out << list->Cell(i, 0) + ' ' + list->Cell(i, 1) + ' ' + list->Cell(i, 2);
        return out;
    }

    static int rowOf(const SortableListbox* list, const QString& id)
    {
        for (int i = 0; i < list->ListCount(); ++i)
            if (list->Cell(i, 0) == id)
                return i;
        return -1;
    }

    // Double-clicks the family's row of the family list.
    static void openFamily(Families& w, const QString& id)
    {
        const int row = rowOf(w.FamilyList, id);
        ASSERT_GE(row, 0) << "no list row for " << id.toStdString();
        w.FamilyList->SetListIndex(row);
        w.FamilyList_DoubleClick();
    }

    // Types an account ID into the member field and leaves it with Tab.
    static void typeMember(Families& w, const QString& id)
    {
        w.IDEnterEF->setText(id);
        w.IDEnterEF_KeyDown(QStringLiteral("\t"));
        w.IDEnterEF_LostFocus();
    }

    QString family(qint64 id, const QString& column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM Families WHERE FamilyID = ?").arg(column), {id});
    }
};
