// The list wizard's tools: meal statistics, ID cards, PINs and the a la carte analysis. First
// version: their buttons stay disabled until the tools are written.
#include "lists/lists_window.h"

void Lists::setupToolActions()
{
}
