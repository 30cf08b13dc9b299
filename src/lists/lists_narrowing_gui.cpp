// Narrowing the list wizard's list: the Remove menu, Remove Selected, My School, family balances,
// family classes and Reset. Only the table changes; nothing is written to the data file.
#include "app/app.h"
#include "lists/list_rows.h"
#include "lists/lists_window.h"
#include "store/vrn.h"
#include "ui/progress.h"
#include "ui/sortable_listbox_widget.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>

void Lists::BtnRemove_Open()
{
    App& a = app();
    QStringList tracks;
    for (int t = 1; t <= 6; ++t)
        tracks << a.Tracks.value(t);
    const QStringList rows = ListRows::removeMenu(tracks);
    // Every row of the menu is offered, track rows with empty names included.
    QMenu* menu = menuOf(BtnRemove);
    menu->clear();
    for (int i = 0; i < rows.size(); ++i) {
        const bool trackRow = ListRows::removalAt(i).kind == ListRows::Removal::ByTrack;
        if (rows[i].isEmpty() && !trackRow) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(rows[i]);
        connect(action, &QAction::triggered, BtnRemove, [this, i] { BtnRemove_Action(i); });
    }
}

void Lists::BtnRemove_Action(int position)
{
    // The row's place says what it removes: a track named like another row removes its track.
    const ListRows::Removal r = ListRows::removalAt(position);
    switch (r.kind) {
    case ListRows::Removal::ByStatus:
        RemoveRow(ListRows::Status, r.code);
        break;
    case ListRows::Removal::ByTrack:
        RemoveRow(ListRows::Track, r.code);
        break;
    case ListRows::Removal::ByBalance:
        RemoveBalance(QStringLiteral(">=") + QString::number(r.threshold));
        break;
    case ListRows::Removal::WithEmail:
        RemoveEmail(QStringLiteral("True"));
        break;
    case ListRows::Removal::WithoutEmail:
        RemoveEmail(QStringLiteral("False"));
        break;
    case ListRows::Removal::None:
        break;
    }
    BtnRemove->setText(QStringLiteral("Remove"));
    CountStable();
}

void Lists::RemoveBalance(const QString& threshold)
{
    const std::optional<double> limit = ListRows::threshold(threshold);
    if (!limit) {
        app().ui().message(QStringLiteral("Unable to remove rows"));
        return;
    }
    for (int r = STable->ListCount() - 1; r >= 0; --r)
        if (ListRows::balanceOf(rowAt(r)) >= *limit)
            STable->RemoveRow(r);
}

void Lists::RemoveEmail(const QString& which)
{
    const bool with = which.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    for (int r = STable->ListCount() - 1; r >= 0; --r)
        if (ListRows::hasEmail(rowAt(r)) == with)
            STable->RemoveRow(r);
    ShowCount();
}

void Lists::BevelButton3_Action()
{
    for (int r = STable->ListCount() - 1; r >= 0; --r)
        if (STable->topLevelItem(r)->isSelected())
            STable->RemoveRow(r);
    CountStable();
}

void Lists::BtnMySchool_Action()
{
    const qint64 station = app().ActLike;
    for (int r = STable->ListCount() - 1; r >= 0; --r)
        if (static_cast<qint64>(NumericValue(STable->Cell(r, ListRows::Track))) != station)
            STable->RemoveRow(r);
    CountStable();
}

void Lists::GetFamilyBal()
{
    App& a = app();
    ProgressHandle progress;
    progress.show();
    progress.setMaximum(STable->ListCount());
    for (int r = 0; r < STable->ListCount(); ++r) {
        // Only a found account and a found family: a miss leaves the buffers holding an earlier
        // record, whose balance is no one's on this row.
        a.FamID.clear();
        if (a.RDB->GetSingleRecordNoPicture(STable->Cell(r, ListRows::ID)) && NumericValue(a.FamID) > 0 &&
            a.RDB->FamilyGet(a.FamID))
            STable->SetCell(r, ListRows::Balance, App::SDollars(a.FamBalance));
        progress.setValue(r + 1);
        progress.refresh();
    }
    progress.close();
}

void Lists::BevelButton1_Action()
{
    App& a = app();
    ProgressHandle progress;
    progress.show();
    progress.setMaximum(STable->ListCount());
    for (int r = 0; r < STable->ListCount(); ++r) {
        if (STable->Cell(r, ListRows::Type).compare(QLatin1String("F"), Qt::CaseInsensitive) != 0)
            continue;
        progress.setValue(r);
        progress.refresh();
        // A family that is missing, has no member or whose first member is missing gets an
        // empty class: the buffer would still hold an earlier account's.
        QString teacher;
        if (a.RDB->FamilyGet(STable->Cell(r, ListRows::ID))) {
            const QString first = a.FamStudents.split(QLatin1Char(':')).value(1);
            if (!first.trimmed().isEmpty() && a.RDB->GetSingleRecordNoPicture(first))
                teacher = a.Teacher;
        }
        STable->SetCell(r, ListRows::Teacher, teacher);
    }
    progress.close();
}

void Lists::BevelButton2_Action()
{
    STable->DeleteAllRows();
    ResetFields();
    BtnStudentSearch->setText(QStringLiteral("Select Student Search"));
    BtnFamilySearch->setText(QStringLiteral("Select Family Search"));
    ShowCount();
    Display->clear();
    update();
}
