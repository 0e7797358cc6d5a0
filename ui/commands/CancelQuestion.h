#pragma once

namespace quarvel::ui {

class RunWindow;

// The question both runs ask after Cancel was clicked; true means stop.
bool askToCancel(RunWindow& window);

} // namespace quarvel::ui
