#pragma once

#include <QIcon>

namespace quarvel::ui {

// The address book's picture: the desktop theme's, else a small book with a
// person on its cover, drawn here, so it never looks like the about button's.
QIcon addressBookIcon();

} // namespace quarvel::ui
