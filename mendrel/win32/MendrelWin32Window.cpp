/*
 * Runs the form as a plain Win32 window and links its messages to the controller. The constructor
 * registers the window class and makes the fonts; show() stores the controller, creates the window
 * and its controls and starts the timer; run() then pumps messages. windowProcedure finds the
 * object behind the handle and passes messages to handle(), which calls the controller, and the
 * controller answers through the view methods. yield() pumps the same queue during a rebuild, so
 * handle() can run inside a controller call.
 */
#include "mendrel/win32/MendrelWin32Window.h"

#include "core/platform/win32/Win32Text.h"
#include "mendrel/Form1Layout.h"
#include "mendrel/MendrelController.h"
#include "windowing/WindowUnits.h"

#include <commctrl.h>

#include <cstdlib>

namespace quarvel::mendrel {

namespace {

using core::platform::widen;
using namespace form1;

constexpr const wchar_t* kClassName = L"QuarvelMendrelForm1";
constexpr UINT_PTR kTimer1 = 1;
constexpr int kCancelId = 100; // not IDOK or IDCANCEL, which the dialog keys send
// The bar takes whole positions, so fractions are scaled to thousandths: 0.25 becomes 250.
constexpr int kProgressSteps = 1000;
// Form1: a caption and a fixed single border; no control box, no minimise
// or maximise button.
constexpr DWORD kFormStyle = WS_POPUP | WS_CAPTION | WS_BORDER;

// The negative height asks for character height rather than cell height: 12 points give -16 and 8
// points give -10, the fraction being dropped.
HFONT makeFont(int points, bool bold)
{
    // Point sizes at 96 dots per inch, as the twips are.
    return ::CreateFontW(-points * 96 / 72, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                         FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
}

// For a child window the menu argument carries the control's id, which comes back in WM_COMMAND.
// Controls that send nothing of interest use 0.
HWND makeControl(HWND parent, const wchar_t* kind, const std::wstring& text, DWORD style,
                 const TwipsRect& place, int id, HFONT font)
{
    HWND control =
        ::CreateWindowExW(0, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, twips(place.x),
                          twips(place.y), twips(place.width), twips(place.height), parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return control;
}

UINT iconFlag(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Critical:
        return MB_ICONERROR;
    case MessageIcon::Question:
        return MB_ICONQUESTION;
    case MessageIcon::Exclamation:
        return MB_ICONWARNING;
    case MessageIcon::Information:
        break;
    }
    return MB_ICONINFORMATION;
}

UINT buttonFlag(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel:
        return MB_OKCANCEL;
    case MessageButtons::OkCancelDefaultCancel:
        return MB_OKCANCEL | MB_DEFBUTTON2;
    case MessageButtons::YesNo:
        return MB_YESNO;
    case MessageButtons::RetryCancel:
        return MB_RETRYCANCEL;
    case MessageButtons::Ok:
        break;
    }
    return MB_OK;
}

// The default case takes in IDCANCEL and also the 0 that MessageBoxW returns when it fails, so a
// box that could not be shown never counts as consent.
MessageAnswer answerOf(int pressed)
{
    switch (pressed) {
    case IDOK:
        return MessageAnswer::Ok;
    case IDYES:
        return MessageAnswer::Yes;
    case IDNO:
        return MessageAnswer::No;
    case IDRETRY:
        return MessageAnswer::Retry;
    default:
        return MessageAnswer::Cancel;
    }
}

} // namespace

MendrelWin32Window::MendrelWin32Window(HINSTANCE instance) : m_instance(instance)
{
    // The progress bar's class must be registered before createControls asks for it.
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    WNDCLASSEXW form{};
    form.cbSize = sizeof(form);
    form.lpfnWndProc = &MendrelWin32Window::windowProcedure;
    form.hInstance = instance;
    form.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
    form.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    // A system colour serves as a class brush when given as its index plus one.
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kClassName;
    ::RegisterClassExW(&form);
    m_boldFont = makeFont(12, true);
    m_font = makeFont(8, false);
}

// WM_SETFONT only lends a font to a control, so the fonts stay owned here and must last as long as
// the controls use them.
MendrelWin32Window::~MendrelWin32Window()
{
    ::DeleteObject(m_boldFont);
    ::DeleteObject(m_font);
}

void MendrelWin32Window::show(MendrelController& controller)
{
    // Set before the window is created, because windowProcedure leaves messages to the default
    // handling while there is no controller.
    m_controller = &controller;
    RECT outer{0, 0, twips(kWidth), twips(kHeight)};
    ::AdjustWindowRectEx(&outer, kFormStyle, FALSE, 0);
    // Adjusting moves left and top below zero to make room for the frame, so the size must be
    // taken as a difference.
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The last argument comes back in WM_NCCREATE, where windowProcedure ties the object to the
    // handle.
    m_form = ::CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, widen(kCaption).c_str(), kFormStyle,
                               work.left + (work.right - work.left - width) / 2,
                               work.top + (work.bottom - work.top - height) / 2, width, height,
                               nullptr, nullptr, m_instance, this);
    createControls();
    ::ShowWindow(m_form, SW_SHOW);
    ::UpdateWindow(m_form);
    ::SetTimer(m_form, kTimer1, kTimerMilliseconds, nullptr);
}

void MendrelWin32Window::createControls()
{
    m_lblMendrel = makeControl(m_form, L"STATIC", widen(kWaitCaption), SS_LEFT | SS_NOPREFIX,
                               kLblMendrel, 0, m_boldFont);
    m_progress = makeControl(m_form, PROGRESS_CLASSW, L"", 0, kProgressBar, 0, m_font);
    ::SendMessageW(m_progress, PBM_SETRANGE32, 0, kProgressSteps);
    m_xLoopLabel =
        makeControl(m_form, L"STATIC", L"", SS_LEFT | SS_NOPREFIX, kXLoopLabel, 0, m_font);
    m_btnCancel = makeControl(m_form, L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, kBtnCancel,
                              kCancelId, m_font);
}

int MendrelWin32Window::run()
{
    MSG message{};
    // GetMessageW gives 0 for WM_QUIT and -1 on an error; either ends the loop.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Provides the Tab key's movement as in a dialog. Escape becomes a command with IDCANCEL,
        // which handle() ignores because it differs from kCancelId.
        if (!::IsDialogMessageW(m_form, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    return 0;
}

void MendrelWin32Window::setStatusCaption(const std::string& caption)
{
    ::SetWindowTextW(m_lblMendrel, widen(caption).c_str());
}

void MendrelWin32Window::setLoopCaption(const std::string& caption)
{
    ::SetWindowTextW(m_xLoopLabel, widen(caption).c_str());
}

void MendrelWin32Window::setProgress(std::int64_t done, std::int64_t total)
{
    // The cast drops the remainder, so 0.9996 shows as 999 and the bar fills only at the full
    // fraction.
    const auto steps = static_cast<WPARAM>(progressFraction(done, total) * kProgressSteps);
    ::SendMessageW(m_progress, PBM_SETPOS, steps, 0);
}

// Runs what is waiting (repaints, a click on Cancel) and returns.
void MendrelWin32Window::yield()
{
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // PM_REMOVE has taken the quit message off the queue, so it is posted again for the loop
        // in run(), which would otherwise wait on.
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (!::IsDialogMessageW(m_form, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}

MessageAnswer MendrelWin32Window::showMessage(const std::string& text, const std::string& title,
                                              MessageIcon icon, MessageButtons buttons)
{
    // Naming the form as owner disables it while the box is open, so its Cancel button cannot be
    // clicked. The box pumps messages itself, so WM_TIMER can still reach the controller
    // meanwhile.
    return answerOf(::MessageBoxW(m_form, widen(text).c_str(), widen(title).c_str(),
                                  iconFlag(icon) | buttonFlag(buttons) | MB_SETFOREGROUND));
}

// A Win32 timer repeats at its interval until it is killed.
void MendrelWin32Window::stopTimer()
{
    ::KillTimer(m_form, kTimer1);
}

void MendrelWin32Window::endProgram()
{
    ::DestroyWindow(m_form);
    // DestroyWindow has already run the WM_DESTROY case, but the process ends here without going
    // back to the message loop.
    std::exit(0);
}

LRESULT CALLBACK MendrelWin32Window::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                                     LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Still null for messages that come ahead of WM_NCCREATE, which therefore get the default
    // handling.
    auto* self = reinterpret_cast<MendrelWin32Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || self->m_controller == nullptr)
        return ::DefWindowProcW(window, message, wParam, lParam);
    // Messages arrive before CreateWindowExW returns the handle.
    self->m_form = window;
    return self->handle(message, wParam, lParam);
}

LRESULT MendrelWin32Window::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        if (wParam == kTimer1)
            m_controller->timerFired();
        return 0;
    case WM_COMMAND:
        // Both halves are checked, since the low word names the control and the high word says
        // what happened to it.
        if (LOWORD(wParam) == kCancelId && HIWORD(wParam) == BN_CLICKED)
            m_controller->cancelSplice();
        return 0;
    case WM_CLOSE: // Alt+F4 or the task bar: the same as Cancel
        m_controller->cancelSplice();
        // Returning without DefWindowProcW keeps the window open when the user answers No; the
        // default handling would destroy it.
        return 0;
    // Posts the WM_QUIT that ends the loop in run().
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(m_form, message, wParam, lParam);
    }
}

} // namespace quarvel::mendrel
