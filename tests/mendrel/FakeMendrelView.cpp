/*
 * Stands in for the window by recording every call, so a test can compare what was shown and how
 * often. Hooks run synchronously inside yield() and showMessage(), which lets a test call back
 * into the controller in the middle of its work.
 */
#include "tests/mendrel/FakeMendrelView.h"

#include <gtest/gtest.h>

namespace quarvel::test {

using mendrel::MessageAnswer;
using mendrel::MessageButtons;

void FakeMendrelView::setStatusCaption(const std::string& caption)
{
    statusCaptions.push_back(caption);
}

void FakeMendrelView::setProgress(std::int64_t done, std::int64_t total)
{
    progress.emplace_back(done, total);
}

void FakeMendrelView::setLoopCaption(const std::string& caption)
{
    captions.push_back(caption);
}

void FakeMendrelView::yield()
{
    ++yields;
    if (onYield)
        onYield(yields);
}

MessageAnswer FakeMendrelView::showMessage(const std::string& text, const std::string& title,
                                           mendrel::MessageIcon icon, MessageButtons buttons)
{
    EXPECT_EQ(ends, 0) << "message after the program ended: " << text;
    messages.push_back({text, title, icon, buttons});
    // Recorded before the hook runs, so the hook finds its own message in messages; answers is
    // read only afterwards, so a hook can still supply one.
    if (onMessage)
        onMessage(messages.back());
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    if (answers.empty()) {
        ADD_FAILURE() << "unscripted question: " << text;
        return MessageAnswer::No;
    }
    const MessageAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

void FakeMendrelView::stopTimer()
{
    ++timerStops;
}

void FakeMendrelView::endProgram()
{
    ++ends;
}

} // namespace quarvel::test
