#pragma once
// The serial port of the burst interface, on POSIX termios. It keeps the operations and the
// Windows-style result codes that the link was written against: 0 success, 6 invalid handle
// (closed port), 1247 already open, 1460 time-out; other failures return errno.
//
// "COM n" (1..9) names /dev/ttyUSB(n-1) when it exists, else /dev/ttyS(n-1); the environment
// variable VESTRIK_SERIAL_DEVICE names the device directly (tests use a pseudo-terminal).
// The number is range-checked before it becomes a path; no other text reaches the path.
//
// Threads: no lock of its own; MidiInterface's send lock keeps reads, writes, purge, open and
// close apart.

#include <cstdint>
#include <string>

class CSerial {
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

    CSerial();
    virtual ~CSerial();
    CSerial(const CSerial&) = delete;
    CSerial& operator=(const CSerial&) = delete;

    virtual long open(const char* device, uint32_t inQueue = 0, uint32_t outQueue = 0, bool overlapped = true);
    virtual long close();
    virtual long setup(uint32_t baud, uint8_t dataBits, uint8_t parity, uint8_t stopBits);
    virtual long setEventMask(uint32_t mask);
    virtual long setHandshaking();
    virtual long setReadTimeouts();
    virtual long write(const void* data, uint32_t length, uint32_t* written, void* overlapped, uint32_t timeoutMs);
    virtual long read(void* buffer, uint32_t length, uint32_t* bytesRead, void* overlapped, uint32_t timeoutMs);
    // Discards what was received and not yet read (see Serial.cpp for why not the transmit side).
    virtual long purge();
    virtual bool isOpen() const;
    // A descriptor that polls readable when input waits, for a worker that sleeps until then; -1
    // when there is none (the worker then looks again every millisecond).
    virtual int waitHandle() const { return m_port; }

    // The device path for "COM n", or "" when n is outside 1..9 and no override is set.
    static std::string devicePathForPort(int n);

    long m_last_error;
    int m_port; // file descriptor, -1 when closed
    uint32_t m_event_mask;
};
