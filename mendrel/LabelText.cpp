/*
 * Copies a text with each "@" doubled, so that "@->" becomes "@@->".
 */
#include "mendrel/LabelText.h"

namespace quarvel::mendrel {

std::string fltkLabelText(const std::string& text)
{
    std::string label;
    label.reserve(text.size());
    for (const char c : text) {
        label += c;
        if (c == '@')
            label += '@';
    }
    return label;
}

} // namespace quarvel::mendrel
