#pragma once
// The main window's rules that need no window: command-line filter, titles, the save path,
// menu lock states, the panel's scroll layout, the link speed text and the font list.
// Pure; any thread.

#include <cstdint>
#include <string>
#include <vector>

// Menu item ids, as the menus are built.
enum MenuId : int {
    ID_TRANSFER_TO_PC = 3,
    ID_TRANSFER_TO_VESTRIK = 4,
    ID_LOAD = 5,
    ID_SAVE = 6,
    ID_MIDI_KEYBOARD = 7,
    ID_ONLINE = 8,
    ID_GET_ALL_PARAMETER = 9,
    ID_SEND_ALL_PARAMETER = 10,
    ID_EXTENDED_MEMORY = 11,
    ID_DISCARD = 12,
    ID_SHOW_LOG = 13,
    ID_NOTEBOOK = 14,
    ID_CONFIG = 15,
    ID_INTELLIGENT_LOOP_POINTS = 17,
    ID_ABOUT = 18,
    ID_SEND_PANIC = 20,
    ID_APPLY_TO_ALL = 24,
    ID_STEREO_MODE = 25,
};

extern const char* const kProgramTitle; // "Vestrik 2012"

// The data file named on the command line: the one argument (program name excluded) when it
// contains ".vrk" (case-sensitive), else "".
std::string commandLineFile(const std::vector<std::string>& arguments);

// "Vestrik 2012 - " + name, or "Vestrik 2012" for an empty name.
std::string titleWithFile(const std::string& name);
// The last path component ("demo.vrk" of "/banks/demo.vrk").
std::string fileNameOnly(const std::string& path);
// The path a save writes: ".vrk" appended when the chosen path holds it nowhere.
std::string savePathFor(const std::string& chosen);

// One menu item's enabled state.
struct MenuState {
    int id;
    bool enabled;
};
// The items a transfer locks, in the order they are changed, with their states when locked
// (all disabled) or unlocked ("Transfer to Vestrik" only while no sample bank overflows).
std::vector<MenuState> transferMenuStates(bool locked, bool sendBlocked);
// True for the items that locking the menus for a transfer leaves usable (imageMenuStates may
// disable more of them).
bool usableDuringTransfer(int id);
// The further items that change the image ("Extended Memory (512MW)" re-lays the samples,
// "Stereo mode" rewrites the presets), disabled while a procedure runs that the image must not
// change under, and enabled again at its end.
std::vector<MenuState> imageMenuStates(bool blocked);

struct Size2 {
    int width;
    int height;
    bool operator==(const Size2& o) const { return width == o.width && height == o.height; }
};

// The panel's scroll bars and size for a frame of outer size w x h.
struct FrameLayout {
    int unitsX; // scroll units (20 px each): 50 when that bar is needed, else 0
    int unitsY;
    Size2 panel;
};
constexpr int kScrollPixelsPerUnit = 20;
constexpr int kScrollUnits = 50;
// Vertical scrolling is needed below the initial panel height + 80, the frame height the panel
// was sized from; otherwise the bottom of the pages could not be reached.
FrameLayout frameLayout(int w, int h, Size2 initialPanel, Size2 maxPanel);

// Burst interface speed for clock divider d (4..16): "%d baud (%d%%)". A divider of 0 (only a
// damaged file holds one; the link replaces it) is shown as 16.
std::string speedText(uint8_t divider);

// Font list entries "4", "6", "8", "10", "12": the entry of a size (2 for any other size), and
// the size of an entry (0 for an entry outside 0..4).
int fontIndex(uint8_t size);
uint8_t fontSizeOfIndex(int index);
