/*
 * Checks logMessage: it formats printf-style, cuts the text to 4095 characters and hands it to the
 * sink a Recorder installs, passing percent signs inside arguments on as text; with no sink it
 * does nothing.
 */
#include "app/Log.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Log, LongMessagesAreCutAfter4095Characters)
{
    Recorder recorder;
    const std::string text(5000, 'a');
    logMessage("%s", text.c_str());
    ASSERT_EQ(recorder.lines().size(), 1u);
    EXPECT_EQ(recorder.lines()[0], std::string(4095, 'a'));
}

TEST(Log, TheFormattedTextIsPassedOnPlain)
{
    Recorder recorder;
    logMessage("%s", "100%");
    logMessage("load %s", "/tmp/%s%n%d.vrk");
    logMessage("plain");
    EXPECT_EQ(recorder.lines(), (std::vector<std::string> { "100%", "load /tmp/%s%n%d.vrk", "plain" }));
}

TEST(Log, WithoutASinkNothingHappens)
{
    LogSink* previous = setLogSink(nullptr);
    logMessage("dropped %d", 1);
    setLogSink(previous);
}

} // namespace
