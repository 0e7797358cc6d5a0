#pragma once

namespace quarvel::ui {

class Form1;

// The question both runs ask after Cancel was clicked; true means stop.
bool askToCancel(Form1& form);

} // namespace quarvel::ui
