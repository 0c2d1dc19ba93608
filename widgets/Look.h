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
//
// Threads: GUI thread only.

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
