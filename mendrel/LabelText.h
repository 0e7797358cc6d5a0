#pragma once

#include <string>

namespace quarvel::mendrel {

// text as an FLTK label shows it literally: FLTK reads "@" as the start of a
// symbol ("@->" draws an arrow), and "@@" as one "@".
std::string fltkLabelText(const std::string& text);

} // namespace quarvel::mendrel
