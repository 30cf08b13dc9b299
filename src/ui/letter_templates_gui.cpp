/*
 * Fills a combo box with letter templates from the database, through a row sink wrapped around it.
 */
#include "ui/letter_templates_gui.h"

#include "app/app.h"
#include "store/row_sink.h"
#include "store/vrn.h"
#include "ui/combo_rows_gui.h"

#include <QComboBox>

namespace LetterTemplates {

void Fill(QComboBox* pop)
{
    App& a = app();
    a.WindowOpening = true;
    ComboRows rows(pop);
    // Any rows left by a failed load are cleared.
    if (a.RDB && a.RDB->isOpen() && a.RDB->DBLoadLetterPop(rows))
        a.WindowOpening = false;
    else
        pop->clear();
}

}  // namespace LetterTemplates
