#include "instrument/Serial.h"

#include "instrument/SerialSpeed.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The number of "COM n", or -1 for any other name.
int comNumber(const char* device)
{
    if (!device || std::strncmp(device, "COM", 3) != 0)
        return -1;
    const char* p = device + 3;
    if (*p < '0' || *p > '9')
        return -1;
    int n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        if (n > 255)
            return -1;
    }
    return *p == '\0' ? n : -1;
}

// Remaining milliseconds to a deadline for poll(), -1 for none.
int remainingMs(bool infinite, std::chrono::steady_clock::time_point deadline)
{
    if (infinite)
        return -1;
    const auto left
        = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? int((left.count() + 999) / 1000) : 0;
}

} // namespace

CSerial::CSerial()
    : m_last_error(SerialOk)
    , m_port(-1)
    , m_event_mask(0)
{
}

CSerial::~CSerial()
{
    if (isOpen())
        close();
}

bool CSerial::isOpen() const { return m_port >= 0; }

std::string CSerial::devicePathForPort(int n)
{
    if (const char* override = std::getenv("VESTRIK_SERIAL_DEVICE")) {
        if (*override)
            return override;
    }
    if (n < 1 || n > 9)
        return std::string();
    const std::string usb = "/dev/ttyUSB" + std::to_string(n - 1);
    if (access(usb.c_str(), F_OK) == 0)
        return usb;
    return "/dev/ttyS" + std::to_string(n - 1);
}

long CSerial::open(const char* device, uint32_t /*inQueue*/, uint32_t /*outQueue*/, bool /*overlapped*/)
{
    m_last_error = SerialOk;
    if (isOpen())
        return m_last_error = SerialAlreadyOpen;
    const std::string path = devicePathForPort(comNumber(device));
    if (path.empty())
        return m_last_error = ENOENT;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return m_last_error = errno;
    // No sharing, as the port was opened exclusively before.
    ioctl(fd, TIOCEXCL);
    termios tio {};
    if (tcgetattr(fd, &tio) != 0) {
        const int error = errno;
        ::close(fd);
        return m_last_error = error;
    }
    // The port's default configuration here is raw 8N1 without flow control.
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CRTSCTS | CSTOPB | PARENB);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &tio);
    m_port = fd;
    setEventMask(EvBreak | EvErr | EvRxChar);
    setReadTimeouts();
    return m_last_error = SerialOk;
}

long CSerial::close()
{
    m_last_error = SerialOk;
    if (isOpen()) {
        ::close(m_port);
        m_port = -1;
    }
    return SerialOk;
}

long CSerial::setup(uint32_t baud, uint8_t dataBits, uint8_t parity, uint8_t stopBits)
{
    m_last_error = SerialOk;
    if (!isOpen())
        return m_last_error = SerialInvalidHandle;
    termios tio {};
    if (tcgetattr(m_port, &tio) != 0)
        return m_last_error = errno;
    tio.c_cflag &= ~CSIZE;
    switch (dataBits) {
    case 5:
        tio.c_cflag |= CS5;
        break;
    case 6:
        tio.c_cflag |= CS6;
        break;
    case 7:
        tio.c_cflag |= CS7;
        break;
    default:
        tio.c_cflag |= CS8;
        break;
    }
    // Parity as the serial API numbers it: 0 none, 1 odd, 2 even (mark and space not offered).
    tio.c_cflag &= ~(PARENB | PARODD);
    tio.c_iflag &= ~INPCK;
    if (parity == 1 || parity == 2) {
        tio.c_cflag |= PARENB | (parity == 1 ? PARODD : 0);
        tio.c_iflag |= INPCK;
    }
    // Stop bits: 0 one, 2 two (1.5 has no termios form and becomes two).
    if (stopBits == 0)
        tio.c_cflag &= ~CSTOPB;
    else
        tio.c_cflag |= CSTOPB;
    if (tcsetattr(m_port, TCSANOW, &tio) != 0)
        return m_last_error = errno;
    return m_last_error = setSerialSpeed(m_port, baud);
}

long CSerial::setEventMask(uint32_t mask)
{
    m_last_error = SerialOk;
    if (!isOpen())
        return m_last_error = SerialInvalidHandle;
    m_event_mask = mask;
    return SerialOk;
}

long CSerial::setHandshaking()
{
    m_last_error = SerialOk;
    if (!isOpen())
        return m_last_error = SerialInvalidHandle;
    termios tio {};
    if (tcgetattr(m_port, &tio) != 0)
        return m_last_error = errno;
    tio.c_cflag &= ~CRTSCTS;
    tio.c_cflag |= CLOCAL;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (tcsetattr(m_port, TCSANOW, &tio) != 0)
        return m_last_error = errno;
    // The lines rise on open; the adapter expects them low. Ports without modem lines (a
    // pseudo-terminal) refuse this, which does not matter.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(m_port, TIOCMBIC, &lines);
    return SerialOk;
}

long CSerial::setReadTimeouts()
{
    m_last_error = SerialOk;
    if (!isOpen())
        return m_last_error = SerialInvalidHandle;
    termios tio {};
    if (tcgetattr(m_port, &tio) != 0)
        return m_last_error = errno;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(m_port, TCSANOW, &tio) != 0)
        return m_last_error = errno;
    return SerialOk;
}

long CSerial::write(const void* data, uint32_t length, uint32_t* written, void* /*overlapped*/, uint32_t timeoutMs)
{
    m_last_error = SerialOk;
    if (written)
        *written = 0;
    if (!isOpen())
        return m_last_error = SerialInvalidHandle;
    const bool infinite = timeoutMs == kInfinite;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(infinite ? 0 : timeoutMs);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(m_port, p + done, length - done);
        if (n > 0) {
            done += uint32_t(n);
            if (written)
                *written = done;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return m_last_error = errno;
        pollfd pfd { m_port, POLLOUT, 0 };
        const int ready = poll(&pfd, 1, remainingMs(infinite, deadline));
        if (ready == 0)
            return m_last_error = SerialTimeout;
        if (ready < 0 && errno != EINTR)
            return m_last_error = errno;
    }
    // Return only when every byte is out, as the link expects.
    while (tcdrain(m_port) != 0) {
        if (errno != EINTR)
            return m_last_error = errno;
    }
    return SerialOk;
}

long CSerial::read(void* buffer, uint32_t length, uint32_t* bytesRead, void* /*overlapped*/, uint32_t timeoutMs)
{
    m_last_error = SerialOk;
    if (bytesRead)
        *bytesRead = 0;
    if (!isOpen())
        return m_last_error = SerialInvalidHandle;
    if (length == 0)
        return SerialOk;
    const bool infinite = timeoutMs == kInfinite;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(infinite ? 0 : timeoutMs);
    for (;;) {
        const ssize_t n = ::read(m_port, buffer, length);
        if (n > 0) {
            if (bytesRead)
                *bytesRead = uint32_t(n);
            return SerialOk;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return m_last_error = errno;
        // Nothing waiting: wait for input up to the time-out, then report what came.
        const int wait = remainingMs(infinite, deadline);
        if (wait == 0)
            return SerialOk;
        pollfd pfd { m_port, POLLIN, 0 };
        const int ready = poll(&pfd, 1, wait);
        if (ready == 0)
            return SerialOk;
        if (ready < 0 && errno != EINTR)
            return m_last_error = errno;
        if (ready > 0 && !(pfd.revents & POLLIN))
            return m_last_error = EIO; // hang-up or error without data
    }
}

long CSerial::purge()
{
    m_last_error = SerialOk;
    if (!isOpen())
        return m_last_error = SerialInvalidHandle;
    // Only what came in is discarded. A write returns once its bytes are out, so the transmit
    // side holds nothing of ours on a real port; where the device only takes them over (a
    // pseudo-terminal, a USB adapter's buffer), purging it would throw away the frames just sent.
    if (tcflush(m_port, TCIFLUSH) != 0)
        return m_last_error = errno;
    return SerialOk;
}
