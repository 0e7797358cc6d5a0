#pragma once

#include "mendrel/MendrelView.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace quarvel::mendrel {

class MendrelController;

// Mendrel's Form1 as a Win32 window: the same controller as on Linux behind
// static labels, a progress bar, a Cancel button, a one-shot timer and
// MessageBoxW. The window has a caption and a fixed border but no control
// box; a close request (Alt+F4) counts as Cancel.
class MendrelWin32Window : public MendrelView
{
public:
    explicit MendrelWin32Window(HINSTANCE instance);
    ~MendrelWin32Window() override;
    MendrelWin32Window(const MendrelWin32Window&) = delete;
    MendrelWin32Window& operator=(const MendrelWin32Window&) = delete;

    // Shows Form1 centred on the screen and enables Timer1.
    void show(MendrelController& controller);
    // The message pump; returns when the window is gone.
    int run();

    void setStatusCaption(const std::string& caption) override;
    void setLoopCaption(const std::string& caption) override;
    void setProgress(std::int64_t done, std::int64_t total) override;
    void yield() override;
    MessageAnswer showMessage(const std::string& text, const std::string& title, MessageIcon icon,
                              MessageButtons buttons) override;
    void stopTimer() override;
    [[noreturn]] void endProgram() override;

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void createControls();

    HINSTANCE m_instance;
    HWND m_form = nullptr;
    HWND m_lblMendrel = nullptr;
    HWND m_progress = nullptr;
    HWND m_xLoopLabel = nullptr;
    HWND m_btnCancel = nullptr;
    HFONT m_boldFont = nullptr;
    HFONT m_font = nullptr;
    MendrelController* m_controller = nullptr;
};

} // namespace quarvel::mendrel
