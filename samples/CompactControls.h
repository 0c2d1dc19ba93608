#pragma once
// Dense grids of buttons and text boxes (the " Samples " page's sixteen rows) do not fit the main
// window with the theme's roomy padding. This gives single controls a tighter padding, so the
// sizers, which take each control's own best size, lay the grid out without clipping anything.
//
// Threads: GUI thread only.

class wxWindow;

// Tightens the padding of a button, text box or gauge; its best size is computed anew.
void makeCompact(wxWindow* control);
