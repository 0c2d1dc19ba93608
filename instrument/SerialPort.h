#pragma once
// What the link needs of the burst interface's serial port: its operations, and result codes that
// keep apart what the callers tell apart: 0 success (the only result MidiInterface::open takes as
// an open port), 6 a closed port (every operation but open and close), 1247 already open (the
// port stays as it was), 1460 a write that timed out. Other failures return errno. The termios
// port (CSerial) lives in the platform library; tests put fakes in its place.
//
// Threads: no lock of its own; MidiInterface's send lock keeps reads, writes, purge, open and
// close apart.

#include <cstdint>

class SerialPort {
public:
    enum : long {
        SerialOk = 0,
        SerialInvalidHandle = 6,
        SerialAlreadyOpen = 1247,
        SerialTimeout = 1460,
    };
    enum Parity : uint8_t { NoParity = 0 };
    enum StopBits : uint8_t { OneStopBit = 0 };
    enum EventMask : uint32_t { EvRxChar = 0x01, EvErr = 0x80, EvBreak = 0x40 };
    static constexpr uint32_t kInfinite = 0xFFFFFFFF;

    SerialPort() = default;
    virtual ~SerialPort() = default;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    virtual long open(const char* device, uint32_t inQueue = 0, uint32_t outQueue = 0, bool overlapped = true) = 0;
    virtual long close() = 0;
    virtual long setup(uint32_t baud, uint8_t dataBits, uint8_t parity, uint8_t stopBits) = 0;
    virtual long setEventMask(uint32_t mask) = 0;
    virtual long setHandshaking() = 0;
    virtual long setReadTimeouts() = 0;
    virtual long write(const void* data, uint32_t length, uint32_t* written, void* overlapped, uint32_t timeoutMs) = 0;
    virtual long read(void* buffer, uint32_t length, uint32_t* bytesRead, void* overlapped, uint32_t timeoutMs) = 0;
    // Discards what was received and not yet read, never what was sent.
    virtual long purge() = 0;
    virtual bool isOpen() const = 0;
    // A descriptor that polls readable when input waits, for a worker that sleeps until then; -1
    // when there is none (the worker then looks again every millisecond).
    virtual int waitHandle() const = 0;
};
