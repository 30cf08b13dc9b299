#pragma once

class QComboBox;

// The letter and e-mail template pop-ups of the account and family windows.
namespace LetterTemplates {

// Fills the pop-up with the active templates. App.WindowOpening stays set while the pop-up fills
// (its choice handlers ignore the changes filling makes) and is cleared once it is filled; a
// pop-up that could not be filled is left empty.
void Fill(QComboBox* pop);

}  // namespace LetterTemplates
