#pragma once

class QWidget;

// Shared helpers for windows.
namespace Code {

// Places a window so that it stands centred in the available area of the main screen.
void CenterStage(QWidget* window);

}  // namespace Code
