#pragma once
// The configuration file as a byte stream. Its fields are read at start-up by several objects in
// turn (the construction order is the file format) and written at shutdown in the same order.
// While no file is being read or written g_configFile is null and every reader and writer of a
// block does nothing.
//
// Threads: GUI thread only (start-up and shutdown).

#include <cstddef>

class ConfigStream {
public:
    virtual ~ConfigStream() = default;
    // Reads exactly n bytes. False when the file ends first: then nothing is stored into data and
    // every later read fails too, so a field cut short and every field after it keep defaults.
    virtual bool read(void* data, size_t n) = 0;
    // Appends n bytes. False when the stream cannot take them.
    virtual bool write(const void* data, size_t n) = 0;
};

extern ConfigStream* g_configFile;
