#pragma once
// Key number <-> note name ("C3" is key 60). Pure; any thread.

#include <cstdint>
#include <string>

// "C".."B" followed by floor((key - 24) / 12): key 0 is "C-2", key 13 "C#-1", key 60 "C3".
std::string getNoteName(uint8_t key);
// Reads a name such as "c#3" (octaves -2..8). True only for a valid name; key is then set.
bool parseNoteName(std::string text, uint8_t& key);
