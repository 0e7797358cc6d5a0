#pragma once

#include "windowing/MessageKinds.h"

#include <cstdint>
#include <string>

namespace quarvel::mendrel {

using quarvel::MessageAnswer;
using quarvel::MessageButtons;
using quarvel::MessageIcon;

// What Mendrel's controller needs of its window: the FLTK window on Linux,
// the Win32 window on Windows, a scripted fake in the tests.
class MendrelView
{
public:
    virtual ~MendrelView() = default;

    // The caption of LblMendrel ("Auto Splicing, Please Wait..." at start).
    virtual void setStatusCaption(const std::string& caption) = 0;
    // The caption of XLoopLabel ("3 of 12").
    virtual void setLoopCaption(const std::string& caption) = 0;
    // The progress bar under LblMendrel: done of total bytes rebuilt.
    virtual void setProgress(std::int64_t done, std::int64_t total) = 0;
    // Lets pending window events run (repaints, a click on BtnCancel).
    virtual void yield() = 0;
    // A modal message box; returns the button pressed.
    virtual MessageAnswer showMessage(const std::string& text, const std::string& title,
                                      MessageIcon icon, MessageButtons buttons) = 0;
    // Switches Timer1 off; it must not fire after this.
    virtual void stopTimer() = 0;
    // Ends the program. The program's view does not return; a fake may, and
    // the controller then does nothing more.
    virtual void endProgram() = 0;
};

} // namespace quarvel::mendrel
