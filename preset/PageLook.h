#pragma once
// Two looks of the preset windows that the default GTK theme does not give by itself:
// - compact controls: the preset page holds more controls than its notebook page has room for at
//   the padding the theme gives buttons, choices, text fields and sliders;
// - dark toggles: black buttons with white text whose pressed state still shows (the theme draws a
//   pressed toggle with a background colour set through the toolkit exactly like a released one).
// Other windows keep the theme's look. On other toolkits the toggles get the toolkit's colours
// and the controls their usual size.
//
// Threads: GUI thread only.

class wxWindow;

// Call before the window's children are created: they are measured when they are made.
void useCompactControls(wxWindow* root);
// A toggle button drawn white on black, highlighted while pressed.
void useDarkToggle(wxWindow* toggle);
