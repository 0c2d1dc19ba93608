#pragma once
// Looks that the default GTK theme does not give by itself:
// - compact controls: the samples, sound and preset pages hold more controls than their notebook
//   page has room for at the padding the theme gives buttons, choices, text fields and sliders;
// - scroll bars that stay shown: the theme's overlay scroll bars appear only while the pointer
//   moves over them, so nothing tells a user that a page holds more than it shows;
// - dark toggles: black buttons with white text whose pressed state still shows (the theme draws a
//   pressed toggle with a background colour set through the toolkit exactly like a released one).
// Other windows keep the theme's look. On other toolkits the toggles get the toolkit's colours
// and the controls their usual size.
// Also here, being GTK's own: a spin control that keeps its value when its text is no number, and
// the frame of a top-level window as the window manager draws it.
//
// Threads: GUI thread only.

#include <wx/gdicmn.h>

class wxString;
class wxTextCtrl;
class wxWindow;

// Tightens the padding of the descendants of `root`. Call before the window's children are
// created: they are measured when they are made.
void useCompactControls(wxWindow* root);
// Tightens the padding of one button, text box or gauge; its best size is computed anew.
void makeCompact(wxWindow* control);
// A toggle button drawn white on black, highlighted while pressed.
void useDarkToggle(wxWindow* toggle);
// Keeps the scroll bars of a scrolled window shown wherever it can scroll, instead of overlay
// bars that appear only while the pointer moves over them.
void showScrollBars(wxWindow* window);
// The width a one-line text box needs to show `text` whole in its font: the text and the box's
// own padding and border. (The toolkit's own measure counts the room that centres a text as
// margin, so it grows with the box.)
int textBoxWidthFor(wxTextCtrl* box, const wxString& text);
// From now on a text typed into the spin control that is not a number (parseNumberField,
// app/WindowRules.h) leaves its value as it was, sends no change, and shows the value again when
// the control takes its text (focus leaves, Enter, or the program reads it); a number beyond its
// range gives the nearest limit. GTK itself reads "abc" as 0 and "12abc" as 12. Calling it again
// for the same control does nothing.
void keepNumberOnBadText(wxWindow* spin);

// The least size the toolkit draws a spin control in when its text field is to hold `chars`
// characters, with its font and style rules as they stand. (The toolkit widens the field by
// itself to the digits of the spin's range whenever the range changes.)
wxSize spinLeastSize(wxWindow* spin, int chars);
// Moves the frame of a top-level window to x, y on the screen, also where the toolkit believes it
// stands there already: on its first showing under a window manager a window stands where the
// manager put it until the manager reports back, and the toolkit skips a move to where it last
// asked the window to be. A window on the screen gets a report (windowManagerReports) after it.
void moveFrameTo(wxWindow* topLevel, int x, int y);
// The frame of a top-level window on the screen, the window manager's decorations included, as
// the window manager drew it; empty while the window is not on the screen.
wxRect frameOnScreen(wxWindow* topLevel);
// How often the window manager has told the toolkit where a top-level window stands and how large
// it is, counted from the first call for the window on. It tells after each move or resize that
// it made, and after each that it was asked for and refused.
unsigned long windowManagerReports(wxWindow* topLevel);
// True when `frame`, the frame of a top-level window on the screen (frameOnScreen), holds the
// window where and as large as the toolkit last heard it was, and the toolkit has laid the
// window's contents out at that size: no news of the window manager's is still on its way or
// waiting to be acted on.
bool frameHoldsWindow(wxWindow* topLevel, const wxRect& frame);
// The size a top-level window was made with: what it opens at unless sized since.
wxSize madeSize(wxWindow* topLevel);
// Call while a top-level window has never been shown, after each change of its size. Until the
// window manager has told the toolkit how large its frames are, the toolkit holds back the first
// showing of a window; it makes the window's screen window meanwhile at the size the window's
// contents were laid out in, which for contents never laid out is a single pixel, and lays them
// out in that when the window shows: a menu bar or a text box then gets less room than its least
// size. This lays them out in the window's own size instead, so its screen window is made that
// size from the start.
void layOutBeforeFirstShowing(wxWindow* topLevel);
