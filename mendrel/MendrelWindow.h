#pragma once

#include "mendrel/MendrelView.h"

#include <cstdint>
#include <memory>
#include <string>

class Fl_Box;
class Fl_Button;
class Fl_Progress;
class Fl_Widget;
class Fl_Window;

namespace quarvel::mendrel {

class MendrelController;

// Mendrel's Form1 in FLTK: a thin layer that draws the window, forwards
// Timer1 and BtnCancel to the controller and serves its view interface with
// FLTK's message boxes. A Windows build puts a Win32 window in its place.
class MendrelWindow : public MendrelView
{
public:
    MendrelWindow();
    ~MendrelWindow() override;
    MendrelWindow(const MendrelWindow&) = delete;
    MendrelWindow& operator=(const MendrelWindow&) = delete;

    // Shows Form1 centred on the screen and enables Timer1.
    void show(MendrelController& controller);

    void setStatusCaption(const std::string& caption) override;
    void setLoopCaption(const std::string& caption) override;
    void setProgress(std::int64_t done, std::int64_t total) override;
    void yield() override;
    MessageAnswer showMessage(const std::string& text, const std::string& title, MessageIcon icon,
                              MessageButtons buttons) override;
    void stopTimer() override;
    [[noreturn]] void endProgram() override;

private:
    static void timerElapsed(void* data);
    static void cancelClicked(Fl_Widget* widget, void* data);
    static void windowCallback(Fl_Widget* widget, void* data);
    void removeWindowManagerButtons();

    std::unique_ptr<Fl_Window> m_form;
    Fl_Box* m_lblMendrel = nullptr;
    Fl_Progress* m_progress = nullptr;
    Fl_Box* m_xLoopLabel = nullptr;
    Fl_Button* m_btnCancel = nullptr;
    MendrelController* m_controller = nullptr;
    std::string m_statusCaption;
    std::string m_loopCaption;
};

} // namespace quarvel::mendrel
