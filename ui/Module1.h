#pragma once

namespace quarvel::ui {

class Form1;

// The slice command: checks the request on the window, asks, then writes the
// chunk set with progress, cancel and the disk-full rule.
void SliceFile(Form1& form);
// The splice command: rebuilds and verifies the chunk set of the working
// directory.
void SpliceFile(Form1& form);

} // namespace quarvel::ui
