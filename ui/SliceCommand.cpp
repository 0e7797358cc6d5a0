/*
 * Gives the Form1 overload of SliceFile an empty body, so calling it changes nothing.
 */
#include "Form1.h"
#include "Module1.h"

namespace quarvel::ui {

void SliceFile(Form1&) {}

} // namespace quarvel::ui
