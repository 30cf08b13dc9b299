/*
 * A flat picture button that, when clicked, opens the manual page matching its window's title.
 */
#include "ui/help_button_widget.h"

#include "app/app.h"
#include "ui/pictures.h"
#include "ui/zrm.h"

#include <QIcon>
#include <QPixmap>

HelpButton::HelpButton(QWidget* parent) : QToolButton(parent)
{
    resize(19, 19);
    setIcon(QIcon(QPixmap::fromImage(Pictures::QMark())));
    setIconSize(QSize(17, 17));
    setAutoRaise(true);
    // Taking no focus, the button leaves the cursor in the field the user was editing.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QStringLiteral("Help"));
    connect(this, &QToolButton::clicked, this, [this] { Action(); });
}

void HelpButton::Action()
{
    ZRM::OpenWebPage(ZRM::ManualUrl(window()->windowTitle()));
}
