/*
 * Pure helpers for the main window: they filter the command line, build titles, file names and
 * save paths, and give menu enable states, the panel's scroll layout, the link speed text and the
 * font list mapping. No state is kept beyond the program title constant.
 */
#include "app/ShellRules.h"

#include <algorithm>
#include <cstdio>

const char* const kProgramTitle = "Vestrik 2012";

std::string commandLineFile(const std::vector<std::string>& arguments)
{
    // The argument may hold ".vrk" anywhere: {"x.vrk.bak"} passes, while {"a.vrk","b.vrk"} gives
    // "".
    if (arguments.size() != 1 || arguments[0].find(".vrk") == std::string::npos)
        return std::string();
    return arguments[0];
}

std::string titleWithFile(const std::string& name)
{
    return name.empty() ? std::string(kProgramTitle) : std::string(kProgramTitle) + " - " + name;
}

std::string fileNameOnly(const std::string& path)
{
    // Only '/' is taken as a separator.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string savePathFor(const std::string& chosen)
{
    return chosen.find(".vrk") == std::string::npos ? chosen + ".vrk" : chosen;
}

std::vector<MenuState> transferMenuStates(bool locked, bool sendBlocked)
{
    return {
        { ID_TRANSFER_TO_PC, !locked },
        { ID_TRANSFER_TO_VESTRIK, !locked && !sendBlocked },
        { ID_GET_ALL_PARAMETER, !locked },
        { ID_SEND_ALL_PARAMETER, !locked },
        { ID_LOAD, !locked },
        { ID_SAVE, !locked },
        { ID_DISCARD, !locked },
    };
}

bool usableDuringTransfer(int id)
{
    // Derived from the locked list, so the two stay in step; any id missing from that list counts
    // as usable.
    for (const MenuState& s : transferMenuStates(true, false))
        if (s.id == id)
            return false;
    return true;
}

std::vector<MenuState> imageMenuStates(bool blocked)
{
    return { { ID_EXTENDED_MEMORY, !blocked }, { ID_STEREO_MODE, !blocked } };
}

FrameLayout frameLayout(int w, int h, Size2 initialPanel, Size2 maxPanel)
{
    // For example, with initial 1000x600 a 990x700 frame needs only the horizontal bar (700 is not
    // below 680), giving units 50/0 and a panel of 980x624.
    const bool horizontal = w < initialPanel.width;
    const bool vertical = h < initialPanel.height + 80;
    FrameLayout layout;
    layout.unitsX = horizontal ? kScrollUnits : 0;
    layout.unitsY = vertical ? kScrollUnits : 0;
    // A frame smaller than its borders (as a window manager may report one for a moment while it
    // frames the window) gives an empty panel, not a negative size.
    layout.panel = (horizontal || vertical) ? Size2 { std::max(0, w - 10), std::max(0, h - 76) } : maxPanel;
    return layout;
}

std::string speedText(uint8_t divider)
{
    const int d = divider ? divider : 16;
    // Divider 16 gives "31250 baud (100%)" and 4 gives "125000 baud (400%)"; the percentage is
    // truncated.
    const int percent = static_cast<int>(500000.0 / d / 31250.0 * 100.0);
    char text[64];
    std::snprintf(text, sizeof text, "%d baud (%d%%)", 500000 / d, percent);
    return text;
}

namespace {
constexpr uint8_t kFontSizes[5] = { 4, 6, 8, 10, 12 };
}

int fontIndex(uint8_t size)
{
    for (int i = 0; i < 5; ++i)
        if (kFontSizes[i] == size)
            return i;
    // Any other size maps to entry 2, size 8.
    return 2;
}

uint8_t fontSizeOfIndex(int index) { return index >= 0 && index < 5 ? kFontSizes[index] : 0; }
