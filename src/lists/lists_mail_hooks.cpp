// The list wizard's e-mail and letters to the listed accounts. First version: their buttons stay
// disabled until the mail windows take the list.
#include "lists/lists_window.h"

void Lists::setupMailActions()
{
}
