#pragma once

class QWidget;

namespace quarvel::ui {

class RunWindow;
class UiServices;

// The question every run asks after Cancel was clicked; true means stop.
bool askCancelQuestion(UiServices& services, QWidget* parent);
// The question of the slice and splice runs, unless already answered.
bool askToCancel(RunWindow& window);

} // namespace quarvel::ui
