// The list wizard's printed lists, barcodes, labels, deletion, exports, special changes and the
// class or track change. First version: the menus are prepared as the window expects, the
// buttons stay disabled until their actions are written.
#include "app/app.h"
#include "lists/lists_window.h"

#include <QMenu>
#include <QPushButton>

void Lists::setupReportActions()
{
}

void Lists::ReportsStudent()
{
    if (QMenu* m = menuOf(BtnPrintReport))
        m->clear();
    BtnPrintReport->setText(QStringLiteral("Print Report"));
}

void Lists::ReportsFamily()
{
    if (QMenu* m = menuOf(BtnPrintReport))
        m->clear();
    BtnPrintReport->setText(QStringLiteral("Print Report"));
}

void Lists::SetupTeacherChange()
{
    QMenu* m = menuOf(BtnClassList);
    m->clear();
    const QStringList& teachers = app().Teachers;
    for (int i = 1; i < teachers.size(); ++i)
        m->addAction(teachers[i]);
    BtnClassList->setText(QStringLiteral("Class List"));
    BtnClassList->setEnabled(true);
    ChangeWhich = QStringLiteral("Class");
}
