#pragma once
// The import dialog's "Sound:" combo box lists every sample of a SoundFont: a few hundred names in a
// real one, tens of thousands or more in a file made to hurt. The toolkit's combo box inserts its
// items one at a time and its popup measures every one of them, which grows with the square of the
// count, so the list here is filled and emptied in one step and its popup measures one row.
//
// Threads: GUI thread only.

#include <cstddef>
#include <functional>
#include <string>

class wxComboBox;

// Once, when the combo box is made and has its minimum size: its popup becomes a scrolled list
// rather than a menu of one item per name, its rows all as high as the first and as wide as the box.
void prepareLongList(wxComboBox* combo);

// Replaces the items by `count` texts, item i being textAt(i) in UTF-8, and selects none; sends no
// event.
void setListItems(wxComboBox* combo, size_t count, const std::function<std::string(size_t)>& textAt);
