#pragma once

namespace quarvel::ui {

class RunWindow;

// The slice command: checks the request on the window, asks, then writes the
// chunk set with progress, cancel and the disk-full rule.
void SliceFile(RunWindow& window);

} // namespace quarvel::ui
