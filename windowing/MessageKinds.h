#pragma once

namespace quarvel {

// A modal message box: one icon, one button set, and the button pressed.
// Shared by every window layer (Qt in the slicer, FLTK in Mendrel).
enum class MessageIcon
{
    Critical,
    Question,
    Exclamation,
    Information
};
enum class MessageButtons
{
    Ok,
    OkCancel,
    OkCancelDefaultCancel, // for a question whose OK loses something
    YesNo,
    RetryCancel
};
enum class MessageAnswer
{
    Ok,
    Cancel,
    Yes,
    No,
    Retry
};

} // namespace quarvel
