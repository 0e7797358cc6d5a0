#pragma once

#include <algorithm>
#include <cstdint>

// Mendrel's Form1 as both windows draw it (FLTK on Linux, Win32 on Windows):
// places and sizes in twips, the captions and the timer.
namespace quarvel::mendrel::form1 {

struct TwipsRect
{
    int x, y, width, height;
};

inline constexpr const char* kCaption = "Mendrel";
inline constexpr const char* kWaitCaption = "Auto Splicing, Please Wait...";
inline constexpr int kWidth = 4500;
inline constexpr int kHeight = 1125;
inline constexpr TwipsRect kLblMendrel{480, 240, 3735, 375};
// Under LblMendrel, clear of XLoopLabel and BtnCancel.
inline constexpr TwipsRect kProgressBar{480, 630, 2760, 165};
inline constexpr TwipsRect kXLoopLabel{1680, 840, 1095, 255};
inline constexpr TwipsRect kBtnCancel{3360, 720, 975, 375};
inline constexpr int kTimerMilliseconds = 2000; // Timer1, fires once

// How full the progress bar is, 0 to 1.
inline double progressFraction(std::int64_t done, std::int64_t total)
{
    if (total <= 0)
        return 0.0;
    return std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
}

} // namespace quarvel::mendrel::form1
