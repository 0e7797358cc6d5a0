/*
 * Builds the form from FLTK widgets and links the toolkit to the controller. Timer, button and
 * close events enter through static callbacks that recover the window from their data pointer and
 * call the controller, which answers through the view methods. Those callbacks use m_controller
 * unchecked, so show() has to store it before events are handled. While the controller is working,
 * yield() lets the same callbacks run inside its call. Captions and message texts pass through
 * fltkLabelText before FLTK draws them.
 */
#include "mendrel/MendrelWindow.h"

#include "mendrel/Form1Layout.h"
#include "mendrel/LabelText.h"
#include "mendrel/MendrelController.h"
#include "windowing/WindowUnits.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

#include <cstdlib>

namespace quarvel::mendrel {

namespace {

using namespace form1;

constexpr double kTimerSeconds = kTimerMilliseconds / 1000.0;

Fl_Box* newBox(const TwipsRect& place, const char* label = nullptr)
{
    return new Fl_Box(twips(place.x), twips(place.y), twips(place.width), twips(place.height),
                      label);
}

// Point sizes at 96 dots per inch.
constexpr int pointsToPixels(int points)
{
    // Multiplying first keeps the precision, and the division truncates: 12 points give 16 pixels,
    // 8 points give 10, which the callers of the small size raise to 11.
    return points * 96 / 72;
}

} // namespace

MendrelWindow::MendrelWindow()
{
    // Widgets made between this constructor and end() become children of the form, which deletes
    // them; the raw member pointers own nothing.
    m_form = std::make_unique<Fl_Window>(twips(kWidth), twips(kHeight), kCaption);
    m_lblMendrel = newBox(kLblMendrel, kWaitCaption);
    // MS Sans Serif 12 point bold has no namesake here; Helvetica bold stands in.
    m_lblMendrel->labelfont(FL_HELVETICA_BOLD);
    m_lblMendrel->labelsize(pointsToPixels(12));
    m_lblMendrel->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
    m_progress = new Fl_Progress(twips(kProgressBar.x), twips(kProgressBar.y),
                                 twips(kProgressBar.width), twips(kProgressBar.height));
    m_progress->minimum(0);
    // The range 0 to 1 matches the fraction that setProgress stores.
    m_progress->maximum(1);
    m_progress->selection_color(FL_BLUE);
    m_xLoopLabel = newBox(kXLoopLabel);
    m_xLoopLabel->labelsize(pointsToPixels(8) + 1);
    m_xLoopLabel->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
    m_btnCancel = new Fl_Button(twips(kBtnCancel.x), twips(kBtnCancel.y), twips(kBtnCancel.width),
                                twips(kBtnCancel.height), "Cancel");
    m_btnCancel->labelsize(pointsToPixels(8) + 1);
    m_btnCancel->callback(&MendrelWindow::cancelClicked, this);
    m_form->end();
    // No resizable widget: FLTK keeps the window at its size (fixed border).
    m_form->callback(&MendrelWindow::windowCallback, this);

    fl_message_title_default(kCaption);
    fl_close = "OK";
    // Zero stops FLTK from placing message boxes under the mouse pointer.
    fl_message_hotspot(0);
}

// Defaulted here because unique_ptr needs the complete Fl_Window to delete it, and the header only
// declares that class.
MendrelWindow::~MendrelWindow() = default;

void MendrelWindow::show(MendrelController& controller)
{
    m_controller = &controller;
    int x = 0, y = 0, w = 0, h = 0;
    Fl::screen_work_area(x, y, w, h, 0);
    // Half the spare room goes on each side: a 400 pixel form in a 1920 pixel work area starts 760
    // pixels in.
    m_form->position(x + (w - m_form->w()) / 2, y + (h - m_form->h()) / 2);
    m_form->show();
    // The hints are set on an X window, which exists only once show() has run.
    removeWindowManagerButtons();
    // An FLTK timeout fires once unless it is added again.
    Fl::add_timeout(kTimerSeconds, &MendrelWindow::timerElapsed, this);
}

// Form1 has no control box and no minimise or maximise button: the Motif
// hints ask the window manager for a title bar and a border that only moves.
void MendrelWindow::removeWindowManagerButtons()
{
#if !defined(_WIN32) && !defined(__APPLE__)
    struct MotifHints
    {
        // Xlib takes format 32 property data as an array of long, even where long has 64 bits, so
        // each field must be a long; the 5 passed below counts them.
        unsigned long flags, functions, decorations;
        long inputMode;
        unsigned long status;
    };
    constexpr unsigned long kHintsFunctions = 1, kHintsDecorations = 2;
    constexpr unsigned long kFunctionMove = 4;
    constexpr unsigned long kDecorationBorder = 2, kDecorationTitle = 8;
    MotifHints hints{kHintsFunctions | kHintsDecorations, kFunctionMove,
                     kDecorationBorder | kDecorationTitle, 0, 0};
    const Atom atom = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(fl_display, fl_xid(m_form.get()), atom, atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&hints), 5);
    XFlush(fl_display);
#endif
}

void MendrelWindow::setStatusCaption(const std::string& caption)
{
    m_statusCaption = fltkLabelText(caption);
    m_lblMendrel->copy_label(m_statusCaption.c_str());
    // The label's box has no background of its own, so the whole form is redrawn to erase the old
    // text.
    m_form->redraw();
}

void MendrelWindow::setProgress(std::int64_t done, std::int64_t total)
{
    m_progress->value(progressFraction(done, total));
    m_form->redraw();
}

void MendrelWindow::setLoopCaption(const std::string& caption)
{
    m_loopCaption = fltkLabelText(caption);
    m_xLoopLabel->copy_label(m_loopCaption.c_str());
    m_form->redraw();
}

void MendrelWindow::yield()
{
    // Handles what is pending without waiting. A click on Cancel runs cancelSplice in here, before
    // the controller's own call has returned.
    Fl::check();
}

MessageAnswer MendrelWindow::showMessage(const std::string& text, const std::string& title,
                                         MessageIcon icon, MessageButtons buttons)
{
    fl_message_title(title.c_str());
    // FLTK's box draws "i", "!" or "?"; critical gets the alarm colours.
    Fl_Widget* iconBox = fl_message_icon();
    const bool critical = icon == MessageIcon::Critical;
    iconBox->color(critical ? FL_RED : FL_WHITE);
    iconBox->labelcolor(critical ? FL_WHITE : FL_BLUE);
    // Names from outside ride in the text: "@" must not draw a symbol.
    const std::string label = fltkLabelText(text);

    switch (buttons) {
    case MessageButtons::Ok:
        if (icon == MessageIcon::Information)
            fl_message("%s", label.c_str());
        else
            fl_alert("%s", label.c_str());
        return MessageAnswer::Ok;
    case MessageButtons::YesNo:
        // fl_choice returns the index of the button, so 1 is the second label. Escape counts as
        // button 0, which makes the declining answer the result of dismissing the box. Timeouts
        // still run while it is open.
        return fl_choice("%s", "No", "Yes", nullptr, label.c_str()) == 1 ? MessageAnswer::Yes
                                                                         : MessageAnswer::No;
    case MessageButtons::OkCancel:
    case MessageButtons::OkCancelDefaultCancel:
        return fl_choice("%s", "Cancel", "OK", nullptr, label.c_str()) == 1 ? MessageAnswer::Ok
                                                                            : MessageAnswer::Cancel;
    case MessageButtons::RetryCancel:
        return fl_choice("%s", "Cancel", "Retry", nullptr, label.c_str()) == 1
                   ? MessageAnswer::Retry
                   : MessageAnswer::Cancel;
    }
    return MessageAnswer::Cancel;
}

void MendrelWindow::stopTimer()
{
    // FLTK finds the timeout by callback and data together, so both must match those given in
    // show().
    Fl::remove_timeout(&MendrelWindow::timerElapsed, this);
}

void MendrelWindow::endProgram()
{
    m_form->hide();
    // Sends the hide to the display now, since exit never returns to the event loop.
    Fl::flush();
    std::exit(0);
}

void MendrelWindow::timerElapsed(void* data)
{
    auto* window = static_cast<MendrelWindow*>(data);
    window->m_controller->timerFired();
}

void MendrelWindow::cancelClicked(Fl_Widget*, void* data)
{
    static_cast<MendrelWindow*>(data)->m_controller->cancelSplice();
}

// The window manager's close request counts as Cancel; Escape, which FLTK
// would take for a close, does nothing.
void MendrelWindow::windowCallback(Fl_Widget*, void* data)
{
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
        return;
    static_cast<MendrelWindow*>(data)->m_controller->cancelSplice();
}

} // namespace quarvel::mendrel
