#pragma once

// The main window's appearance: its background picture and the colours of its
// labels and buttons, whose working copy lives on the options dialog.
namespace quarvel::ui {

class SkinnableWindow;

// Reads the stored appearance into the options dialog's previews (creating
// the dialog, hidden, on the way) and applies it to the window. A stored
// picture that is missing or unreadable leaves no picture and no message.
void restoreAppearance(SkinnableWindow& window);

// Colours the window's labels and buttons from the options dialog's two
// colour boxes.
void ApplyColours(SkinnableWindow& window);

} // namespace quarvel::ui
