/*
 * Checks that a plain frame shows on the test display and can be destroyed again.
 */
#include "support/GuiTestUtil.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

TEST(GuiHost, ShowsAFrameOnTheTestDisplay)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "host");
    frame->Show();
    EXPECT_TRUE(pumpUntil([&] { return frame->IsShownOnScreen(); }));
    frame->Destroy();
    // Destroy defers the deletion, so the pump lets it happen before the test ends.
    pumpFor(20);
}
