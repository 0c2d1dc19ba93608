#pragma once
// The program icon, 16 x 16, as XPM data.

// clang-format off
static const char* const vestrik_icon_xpm[] = {
"16 16 5 1",
". c None",
"# c #202830",
"o c #E07020",
"w c #F4F4F4",
"b c #101010",
"................",
".##############.",
".#oooooooooooo#.",
".#o##o####o##o#.",
".#oooooooooooo#.",
".##############.",
".#wwwwwwwwwwww#.",
".#wbwbwwbwbwbw#.",
".#wbwbwwbwbwbw#.",
".#wbwbwwbwbwbw#.",
".#wwwwwwwwwwww#.",
".#wwwwwwwwwwww#.",
".#wwwwwwwwwwww#.",
".##############.",
"................",
"................"
};
// clang-format on
