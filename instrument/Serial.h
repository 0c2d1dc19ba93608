#pragma once
// The serial port of the burst interface, on POSIX termios.
//
// "COM n" (1..9) names /dev/ttyUSB(n-1) when it exists, else /dev/ttyS(n-1); the environment
// variable VESTRIK_SERIAL_DEVICE names the device directly (tests use a pseudo-terminal).
// The number is range-checked before it becomes a path; no other text reaches the path.
//
// Threads: as SerialPort.

#include "instrument/SerialPort.h"

#include <cstdint>
#include <string>

class CSerial : public SerialPort {
public:
    CSerial();
    ~CSerial() override;

    long open(const char* device, uint32_t inQueue = 0, uint32_t outQueue = 0, bool overlapped = true) override;
    long close() override;
    long setup(uint32_t baud, uint8_t dataBits, uint8_t parity, uint8_t stopBits) override;
    long setEventMask(uint32_t mask) override;
    long setHandshaking() override;
    long setReadTimeouts() override;
    long write(const void* data, uint32_t length, uint32_t* written, void* overlapped, uint32_t timeoutMs) override;
    long read(void* buffer, uint32_t length, uint32_t* bytesRead, void* overlapped, uint32_t timeoutMs) override;
    // See Serial.cpp for why not the transmit side.
    long purge() override;
    bool isOpen() const override;
    int waitHandle() const override { return m_port; }

    // The device path for "COM n", or "" when n is outside 1..9 and no override is set.
    static std::string devicePathForPort(int n);

    long m_last_error;
    int m_port; // file descriptor, -1 when closed
    uint32_t m_event_mask;
};
