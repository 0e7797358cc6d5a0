#pragma once

#include "mendrel/MendrelView.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quarvel::test {

struct ShownMessage
{
    std::string text;
    std::string title;
    mendrel::MessageIcon icon;
    mendrel::MessageButtons buttons;
};

// Mendrel's window without a screen: answers questions from a script, runs
// hooks where the real window would run events (inside a yield, while a
// message box is open) and records everything that was shown.
class FakeMendrelView : public mendrel::MendrelView
{
public:
    // Answers to questions (boxes with more than an OK button), in order. A
    // question with no scripted answer fails the test and answers No.
    std::deque<mendrel::MessageAnswer> answers;
    // Runs inside yield number n (counted from 1): a click on BtnCancel.
    std::function<void(int yieldNumber)> onYield;
    // Runs while a message box is open, before it is answered.
    std::function<void(const ShownMessage& message)> onMessage;

    std::vector<ShownMessage> messages;
    std::vector<std::string> captions;                           // XLoopLabel's
    std::vector<std::string> statusCaptions;                     // LblMendrel's
    std::vector<std::pair<std::int64_t, std::int64_t>> progress; // done, total
    int yields = 0;
    int timerStops = 0;
    int ends = 0;

    void setStatusCaption(const std::string& caption) override;
    void setLoopCaption(const std::string& caption) override;
    void setProgress(std::int64_t done, std::int64_t total) override;
    void yield() override;
    mendrel::MessageAnswer showMessage(const std::string& text, const std::string& title,
                                       mendrel::MessageIcon icon,
                                       mendrel::MessageButtons buttons) override;
    void stopTimer() override;
    void endProgram() override;
};

} // namespace quarvel::test
