#pragma once

#include <QPixmap>

// The main window's appearance: its background picture and the colours of its
// labels and buttons, whose working copy lives on the options dialog.
namespace quarvel::ui {

class Form1;

// Reads the stored appearance into the options dialog's previews (creating
// the dialog, hidden, on the way) and applies it to the main window. A
// stored picture that is missing or unreadable leaves no picture and no
// message.
void restoreAppearance(Form1& form);

// Colours the main window's labels and buttons from the options dialog's two
// colour boxes.
void ApplyColours(Form1& form);

// Lays picture over the whole main window, behind every control: scaled to
// the window without keeping its proportions when stretch is on, otherwise at
// its own size and cut off by the window's edges.
void setBackgroundPicture(Form1& form, const QPixmap& picture, bool stretch);

} // namespace quarvel::ui
