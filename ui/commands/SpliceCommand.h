#pragma once

namespace quarvel::ui {

class RunWindow;

// The splice command: rebuilds and verifies the chunk set of the working
// directory.
void SpliceFile(RunWindow& window);

} // namespace quarvel::ui
