#pragma once

#include "settings/SettingProblem.h"

class QWidget;

namespace quarvel::ui {

struct AppContext;

// Tells the user why a stored setting cannot be used, naming the file and
// the value. For a damaged or foreign vault key it offers to make a new key,
// which forgets the saved passwords; true when the new key was made.
bool reportSettingProblem(AppContext& context, QWidget* parent,
                          const settings::SettingProblem& problem, const QString& title);

} // namespace quarvel::ui
