// The termios serial port against a pseudo-terminal: the program's side opens the slave through
// VESTRIK_SERIAL_DEVICE, the test plays the adapter on the master.
#include "instrument/Serial.h"
#include "instrument/SerialSpeed.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Fixture that gives each test a fresh pseudo-terminal pair and points VESTRIK_SERIAL_DEVICE at
// the slave's name, so that `open("COM1")` in a test opens that slave while the test reads and
// writes the adapter's side through `m_master`.
class PtySerialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[256] = {};
        // openpty writes the slave's path into `name`, which the environment variable below then
        // carries.
        ASSERT_EQ(openpty(&m_master, &m_slave, name, nullptr, nullptr), 0);
        termios tio {};
        tcgetattr(m_slave, &tio);
        // The slave starts raw: no echo, line editing or byte translation, even in tests that
        // never call `setup`.
        cfmakeraw(&tio);
        tcsetattr(m_slave, TCSANOW, &tio);
        // The last argument 1 replaces any value an earlier test left behind.
        setenv("VESTRIK_SERIAL_DEVICE", name, 1);
    }
    void TearDown() override
    {
        // Cleared so tests outside this fixture see the default device names.
        unsetenv("VESTRIK_SERIAL_DEVICE");
        ::close(m_master);
        ::close(m_slave);
    }
    // Reads what the program wrote, waiting at most 2 s for `count` bytes.
    std::vector<uint8_t> readMaster(size_t count)
    {
        // May return fewer than `count` bytes when the deadline passes, or more when one read
        // brings extra; callers compare the whole vector, so either case fails the test.
        std::vector<uint8_t> out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd pfd { m_master, POLLIN, 0 };
            // Polls in 50 ms slices so the 2 s deadline is checked even while nothing arrives.
            if (poll(&pfd, 1, 50) > 0) {
                uint8_t buffer[256];
                const ssize_t n = ::read(m_master, buffer, sizeof buffer);
                if (n > 0)
                    out.insert(out.end(), buffer, buffer + n);
            }
        }
        return out;
    }

    int m_master = -1;
    int m_slave = -1;
};

TEST_F(PtySerialTest, SecondOpenIsRefusedAndKeepsThePort)
{
    CSerial port;
    ASSERT_EQ(port.open("COM1"), CSerial::SerialOk);
    // The descriptor from the first open, which the refused second open must leave in place.
    const int fd = port.m_port;
    EXPECT_EQ(port.open("COM1"), CSerial::SerialAlreadyOpen);
    EXPECT_EQ(port.m_last_error, CSerial::SerialAlreadyOpen);
    EXPECT_EQ(port.m_port, fd);
    // The event mask the first open set: break, error and received character.
    EXPECT_EQ(port.m_event_mask, uint32_t(CSerial::EvBreak | CSerial::EvErr | CSerial::EvRxChar));
    EXPECT_EQ(port.close(), CSerial::SerialOk);
    EXPECT_FALSE(port.isOpen());
}

TEST_F(PtySerialTest, EveryOperationButOpenAndCloseReportsAClosedPort)
{
    CSerial port;
    uint8_t byte = 0x55;
    uint32_t count = 99;
    // `count` starts at 99 so the check shows a failing read still zeroes it.
    EXPECT_EQ(port.read(&byte, 1, &count, nullptr, 1), CSerial::SerialInvalidHandle);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(port.write(&byte, 1, &count, nullptr, CSerial::kInfinite), CSerial::SerialInvalidHandle);
    EXPECT_EQ(port.setup(256000, 8, CSerial::NoParity, CSerial::OneStopBit), CSerial::SerialInvalidHandle);
    EXPECT_EQ(port.setHandshaking(), CSerial::SerialInvalidHandle);
    EXPECT_EQ(port.setReadTimeouts(), CSerial::SerialInvalidHandle);
    EXPECT_EQ(port.setEventMask(1), CSerial::SerialInvalidHandle);
    EXPECT_EQ(port.purge(), CSerial::SerialInvalidHandle);
    EXPECT_EQ(port.m_last_error, CSerial::SerialInvalidHandle);
    // Closing a port that was never opened succeeds and clears the error left by the calls above.
    EXPECT_EQ(port.close(), CSerial::SerialOk);
    EXPECT_EQ(port.m_last_error, CSerial::SerialOk);
}

TEST_F(PtySerialTest, RoundTripAt256000BaudWithoutHandshaking)
{
    CSerial port;
    ASSERT_EQ(port.open("COM1"), CSerial::SerialOk);
    // 256000 is not one of the classic termios speeds; `getSerialSpeed` reads back what the
    // descriptor really holds.
    ASSERT_EQ(port.setup(256000, 8, CSerial::NoParity, CSerial::OneStopBit), CSerial::SerialOk);
    EXPECT_EQ(port.setHandshaking(), CSerial::SerialOk) << "a pty has no modem lines; that is not an error";
    uint32_t baud = 0;
    ASSERT_EQ(getSerialSpeed(port.m_port, &baud), 0);
    EXPECT_EQ(baud, 256000u);
    termios tio {};
    ASSERT_EQ(tcgetattr(port.m_port, &tio), 0);
    // 8 data bits, and below, no parity, one stop bit, and neither RTS/CTS nor XON/XOFF flow
    // control.
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_FALSE(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS));
    EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF));

    // Every byte value passes unchanged, 0x0A, 0x0D, 0x11 and 0x13 included.
    std::vector<uint8_t> frame(256);
    // All 256 byte values once each, in order.
    for (int i = 0; i < 256; ++i)
        frame[size_t(i)] = uint8_t(i);
    uint32_t written = 0;
    EXPECT_EQ(
        port.write(frame.data(), uint32_t(frame.size()), &written, nullptr, CSerial::kInfinite), CSerial::SerialOk);
    EXPECT_EQ(written, frame.size());
    EXPECT_EQ(readMaster(frame.size()), frame);

    ASSERT_EQ(::write(m_master, frame.data(), frame.size()), ssize_t(frame.size()));
    std::vector<uint8_t> back;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Reads one byte at a time; a count of 0 only means nothing has arrived yet, so the loop keeps
    // going until every byte is back or 2 s pass.
    while (back.size() < frame.size() && std::chrono::steady_clock::now() < deadline) {
        uint8_t byte = 0;
        uint32_t count = 0;
        ASSERT_EQ(port.read(&byte, 1, &count, nullptr, 1), CSerial::SerialOk);
        if (count)
            back.push_back(byte);
    }
    EXPECT_EQ(back, frame);
}

TEST_F(PtySerialTest, OneByteReadWithNothingWaitingReturnsNothingAtOnce)
{
    CSerial port;
    ASSERT_EQ(port.open("COM1"), CSerial::SerialOk);
    uint8_t byte = 0;
    uint32_t count = 7;
    const auto start = std::chrono::steady_clock::now();
    // A timeout of 1 with nothing waiting must return SerialOk with a count of 0 rather than
    // block.
    EXPECT_EQ(port.read(&byte, 1, &count, nullptr, 1), CSerial::SerialOk);
    EXPECT_EQ(count, 0u);
    // A bound against a read that blocks, not a measurement.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST_F(PtySerialTest, PurgeDiscardsWhatWaitsToBeRead)
{
    CSerial port;
    ASSERT_EQ(port.open("COM1"), CSerial::SerialOk);
    const uint8_t junk[] = { 1, 2, 3 };
    ASSERT_EQ(::write(m_master, junk, sizeof junk), 3);
    // Gives the three bytes time to reach the slave's input queue, so the purge has something to
    // discard.
    usleep(20000);
    EXPECT_EQ(port.purge(), CSerial::SerialOk);
    uint8_t byte = 0;
    uint32_t count = 0;
    EXPECT_EQ(port.read(&byte, 1, &count, nullptr, 1), CSerial::SerialOk);
    EXPECT_EQ(count, 0u);
}

TEST_F(PtySerialTest, PurgeKeepsWhatWasJustWrittenForTheOtherSide)
{
    // The adapter has not taken the frame yet when the next step flushes the input: the frame
    // must still reach it.
    CSerial port;
    ASSERT_EQ(port.open("COM1"), CSerial::SerialOk);
    const uint8_t frame[] = { 0xF0, 0x01, 0x11, 0x62, 0x05, 0xF7 };
    uint32_t written = 0;
    ASSERT_EQ(port.write(frame, sizeof frame, &written, nullptr, CSerial::kInfinite), CSerial::SerialOk);
    // The purge must discard only the input; the frame written just before is still pending
    // output.
    EXPECT_EQ(port.purge(), CSerial::SerialOk);
    pollfd pfd { m_master, POLLIN, 0 };
    // 500 ms for the frame to show up on the master; if it never comes, the purge dropped the
    // output too.
    ASSERT_EQ(poll(&pfd, 1, 500), 1) << "the frame was thrown away";
    uint8_t got[16] = {};
    EXPECT_EQ(::read(m_master, got, sizeof got), ssize_t(sizeof frame));
    EXPECT_TRUE(std::equal(frame, frame + sizeof frame, got));
}

TEST(SerialNames, OnlyComNumbersOneToNineBecomeDevicePaths)
{
    unsetenv("VESTRIK_SERIAL_DEVICE");
    // Only ports 1 to 9 give a path; 0 and 10 give an empty string.
    EXPECT_EQ(CSerial::devicePathForPort(0), "");
    EXPECT_EQ(CSerial::devicePathForPort(10), "");
    const std::string first = CSerial::devicePathForPort(1);
    EXPECT_TRUE(first == "/dev/ttyUSB0" || first == "/dev/ttyS0") << first;
    // Port 9 ends in '8', so the device numbers count from 0.
    EXPECT_EQ(CSerial::devicePathForPort(9).back(), '8');
    CSerial port;
    // `open` refuses any name that is not COM1 to COM9, plain paths and path tricks included, and
    // the port stays closed.
    for (const char* name : { "COM0", "COM10", "/etc/passwd", "COM1/../x", "COM", "" })
        EXPECT_NE(port.open(name), CSerial::SerialOk) << name;
    EXPECT_FALSE(port.isOpen());
}

} // namespace
