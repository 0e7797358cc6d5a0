#include "Form1.h"
#include "Module1.h"

namespace quarvel::ui {

void SpliceFile(Form1&) {}

} // namespace quarvel::ui
