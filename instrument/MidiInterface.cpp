#include "instrument/MidiInterface.h"

#include "app/ConfigStream.h"
#include "app/Log.h"

#include <chrono>
#include <cstdio>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr uint8_t kDefaultChannel = 1;
constexpr uint8_t kDefaultComPort = 1;
constexpr uint8_t kDefaultDivider = 16;
constexpr uint32_t kSerialBaud = 256000;
constexpr uint8_t kDataBits = 8;

unsigned portNumber(const std::map<uint8_t, uint32_t>& ports, uint8_t index)
{
    const auto it = ports.find(index);
    return it == ports.end() ? 0 : it->second;
}

} // namespace

MidiInterface::MidiInterface(std::unique_ptr<MidiPorts> ports, std::unique_ptr<SerialPort> serial, ErrorBox errorBox)
    : m_input_port_u8(0)
    , m_output_port_u8(0)
    , m_channel_u8(kDefaultChannel)
    , m_com_port_u8(kDefaultComPort)
    , m_divider_u8(kDefaultDivider)
    , m_use_midi_u8(1)
    , m_online_burst_u8(0)
    , m_open_u8(0)
    , m_ports(std::move(ports))
    , m_serial(std::move(serial))
    , m_error_box(std::move(errorBox))
    , m_midi_ring_au8 {}
    , m_midi_ring_write_u32(0)
    , m_midi_ring_read_u32(0)
    , m_serial_ring_au8 {}
    , m_serial_write_u16(0)
    , m_serial_read_u16(0)
    , m_dropped_u32(0)
    , m_wake_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    , m_input_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    , m_midi_ports_open_b(false)
{
    if (m_ports) {
        m_ports->setInputHandler([this](const uint8_t* bytes, size_t count) { onMidiInput(bytes, count); });
        // Port index k is port number k; the settings keep one byte per index.
        m_output_names = m_ports->outputNames();
        m_input_names = m_ports->inputNames();
        if (m_output_names.size() > 256)
            m_output_names.resize(256);
        if (m_input_names.size() > 256)
            m_input_names.resize(256);
        for (size_t k = 0; k < m_output_names.size(); ++k)
            m_output_ports[uint8_t(k)] = uint32_t(k);
        for (size_t k = 0; k < m_input_names.size(); ++k)
            m_input_ports[uint8_t(k)] = uint32_t(k);
    }
}

MidiInterface::~MidiInterface()
{
    if (isOpen())
        close();
    // The ports go first: their callback thread must be gone before the rings are.
    if (m_ports)
        m_ports->setInputHandler(nullptr);
    m_ports.reset();
    m_serial.reset();
    if (m_wake_fd >= 0)
        ::close(m_wake_fd);
    if (m_input_fd >= 0)
        ::close(m_input_fd);
}

bool MidiInterface::open()
{
    const char* failure = nullptr;
    {
        std::lock_guard<std::recursive_mutex> send(m_send_mutex);
        if (m_open_u8)
            return true;
        if (m_use_midi_u8) {
            const unsigned in = portNumber(m_input_ports, m_input_port_u8);
            const unsigned out = portNumber(m_output_ports, m_output_port_u8);
            bool inOpen = false;
            bool outOpen = false;
            if (m_ports) {
                inOpen = m_ports->openInput(in, "RtMidi Input");
                outOpen = inOpen && m_ports->openOutput(out, "RtMidi Output");
            }
            if (inOpen && outOpen) {
                m_midi_ports_open_b = true;
                m_open_u8 = 1;
                wake();
                return true;
            }
            if (inOpen)
                m_ports->closeInput();
            failure = "Could not open MIDI device";
        } else {
            if (m_serial) {
                if (m_serial->isOpen())
                    m_serial->close();
                char name[16];
                std::snprintf(name, sizeof name, "COM%d", int(m_com_port_u8));
                if (m_serial->open(name, 0, 0, true) == SerialPort::SerialOk) {
                    // A port that refuses a setting still carries bytes; only the open decides.
                    const long setup
                        = m_serial->setup(kSerialBaud, kDataBits, SerialPort::NoParity, SerialPort::OneStopBit);
                    const long handshake = m_serial->setHandshaking();
                    if (setup != SerialPort::SerialOk || handshake != SerialPort::SerialOk)
                        logMessage("serial port setup failed (%ld, %ld)", setup, handshake);
                    m_open_u8 = 1;
                    wake(); // a sleeping worker watches the new port from now on
                    return true;
                }
            }
            failure = "Could not open serial device";
        }
    }
    // The box runs a nested event loop: never show it with the send lock held.
    if (m_error_box)
        m_error_box("Error", failure);
    return false;
}

void MidiInterface::close()
{
    std::lock_guard<std::recursive_mutex> send(m_send_mutex);
    // Close whatever open() opened, even when the link kind was switched meanwhile.
    if (m_midi_ports_open_b && m_ports) {
        m_ports->closeInput();
        m_ports->closeOutput();
    }
    m_midi_ports_open_b = false;
    if (m_serial && m_serial->isOpen())
        m_serial->close();
    m_open_u8 = 0;
    wake(); // a sleeping worker may be watching the port just closed
}

void MidiInterface::setComPort(uint8_t port)
{
    if (isOpen())
        close();
    m_com_port_u8 = port;
}

void MidiInterface::setOnlineBurst(uint8_t flag)
{
    std::lock_guard<std::recursive_mutex> send(m_send_mutex);
    m_online_burst_u8 = flag;
    const uint8_t divider = flag ? m_divider_u8 : kDefaultDivider;
    logMessage("sendBaudRate(%d)", int(divider));
    const uint8_t frame[5] = { 0xF0, 0x01, 0x7A, divider, 0xF7 };
    sendBytes(frame, sizeof frame);
}

void MidiInterface::loadSettings()
{
    if (!g_configFile)
        return;
    // One byte at a time: a file that ends early keeps this field and every later one at its default.
    uint8_t value = 0;
    if (!g_configFile->read(&value, 1))
        return;
    m_input_port_u8 = value;
    if (!g_configFile->read(&value, 1))
        return replaceOutOfRangeSettings();
    m_output_port_u8 = value;
    if (!g_configFile->read(&value, 1))
        return replaceOutOfRangeSettings();
    m_channel_u8 = value;
    if (!g_configFile->read(&value, 1))
        return replaceOutOfRangeSettings();
    m_use_midi_u8 = value != 0 ? 1 : 0;
    logMessage(m_use_midi_u8 ? "Use MIDI" : "Use burst HW");
    if (!g_configFile->read(&value, 1))
        return replaceOutOfRangeSettings();
    setComPort(value);
    if (!g_configFile->read(&value, 1))
        return replaceOutOfRangeSettings();
    m_divider_u8 = value;
    replaceOutOfRangeSettings();
}

void MidiInterface::replaceOutOfRangeSettings()
{
    // A channel outside 1..16 would reach a status byte; a port or divider outside range names
    // no device or no speed the adapter knows.
    if (m_channel_u8 < 1 || m_channel_u8 > 16) {
        logMessage("MIDI channel %d out of range -> %d", int(m_channel_u8), int(kDefaultChannel));
        m_channel_u8 = kDefaultChannel;
    }
    if (m_com_port_u8 < 1 || m_com_port_u8 > 9) {
        logMessage("serial port %d out of range -> %d", int(m_com_port_u8), int(kDefaultComPort));
        m_com_port_u8 = kDefaultComPort;
    }
    if (m_divider_u8 < 4 || m_divider_u8 > 16) {
        logMessage("clock divider %d out of range -> %d", int(m_divider_u8), int(kDefaultDivider));
        m_divider_u8 = kDefaultDivider;
    }
}

void MidiInterface::saveSettings()
{
    if (!g_configFile)
        return;
    const uint8_t block[6] = { m_input_port_u8, m_output_port_u8, m_channel_u8, uint8_t(m_use_midi_u8 ? 1 : 0),
        m_com_port_u8, m_divider_u8 };
    g_configFile->write(block, sizeof block);
}

std::vector<std::string> MidiInterface::inputPortNames() const { return m_input_names; }

std::vector<std::string> MidiInterface::outputPortNames() const { return m_output_names; }

uint64_t MidiInterface::sendBytes(const uint8_t* bytes, size_t count)
{
    std::lock_guard<std::recursive_mutex> send(m_send_mutex);
    // Under the send lock no other message can take the number in between.
    const uint64_t number = m_ports ? m_ports->sentCount() : 0;
    if (m_use_midi_u8) {
        if (m_ports)
            m_ports->send(bytes, count); // a library error is caught inside and dropped
        return number;
    }
    if (!m_open_u8 || !m_serial || !m_serial->isOpen())
        return number;
    uint32_t written = 0;
    m_serial->write(bytes, uint32_t(count), &written, nullptr, SerialPort::kInfinite);
    m_serial_written_u64 += written;
    return number;
}

uint8_t MidiInterface::channelNibble() const
{
    return (m_channel_u8 >= 1 && m_channel_u8 <= 16) ? uint8_t(m_channel_u8 - 1) : 0;
}

void MidiInterface::sendChannelMessage(uint8_t status, uint8_t data1, uint8_t data2, size_t count)
{
    // Data bytes keep their top bit clear, or the instrument would read them as a new status.
    const uint8_t message[3] = { status, uint8_t(data1 & 0x7F), uint8_t(data2 & 0x7F) };
    sendBytes(message, count);
}

void MidiInterface::sendNoteOn(uint8_t key, uint8_t velocity)
{
    sendChannelMessage(uint8_t(0x90 | channelNibble()), key, velocity, 3);
}

void MidiInterface::sendNoteOff(uint8_t key, uint8_t velocity)
{
    sendChannelMessage(uint8_t(0x80 | channelNibble()), key, velocity, 3);
}

void MidiInterface::sendModulation(uint8_t value)
{
    std::lock_guard<std::recursive_mutex> send(m_send_mutex);
    if (m_open_u8)
        sendChannelMessage(uint8_t(0xB0 | channelNibble()), 1, value, 3);
}

void MidiInterface::sendProgramChangeAll(uint8_t program)
{
    std::lock_guard<std::recursive_mutex> send(m_send_mutex);
    if (!m_open_u8)
        return;
    for (uint8_t c = 0; c < 16; ++c)
        sendChannelMessage(uint8_t(0xC0 | c), program, 0, 2);
}

void MidiInterface::flushInput()
{
    if (!isOpen())
        return;
    {
        std::lock_guard<std::mutex> ring(m_ring_mutex);
        if (m_use_midi_u8) {
            m_midi_ring_write_u32 = 0;
            m_midi_ring_read_u32 = 0;
        } else {
            m_serial_write_u16 = 0;
            m_serial_read_u16 = 0;
        }
    }
    if (!m_use_midi_u8) {
        std::lock_guard<std::recursive_mutex> send(m_send_mutex);
        if (m_serial && m_serial->isOpen())
            m_serial->purge();
    }
}

bool MidiInterface::hasInput()
{
    std::lock_guard<std::mutex> ring(m_ring_mutex);
    if (m_use_midi_u8)
        return m_midi_ring_write_u32 != m_midi_ring_read_u32;
    return m_serial_write_u16 != m_serial_read_u16;
}

uint8_t MidiInterface::readByte()
{
    if (m_use_midi_u8 && !isOpen())
        return 0;
    std::lock_guard<std::mutex> ring(m_ring_mutex);
    // Reading an empty ring would move the read index past the write index and turn the whole
    // ring into unread bytes.
    if (m_use_midi_u8) {
        if (m_midi_ring_read_u32 == m_midi_ring_write_u32)
            return 0;
        const uint8_t b = m_midi_ring_au8[m_midi_ring_read_u32];
        m_midi_ring_read_u32 = (m_midi_ring_read_u32 + 1) % kMidiRingWrap;
        return b;
    }
    if (m_serial_read_u16 == m_serial_write_u16)
        return 0;
    const uint8_t b = m_serial_ring_au8[m_serial_read_u16];
    m_serial_read_u16 = uint16_t((m_serial_read_u16 + 1) % kSerialRingWrap);
    return b;
}

void MidiInterface::appendLocked(uint8_t byte, bool midiRing)
{
    if (byte == 0xFF)
        return;
    // A full ring keeps its unread bytes and drops the new one; the broken frame then takes the
    // receiver's retry paths, and the count tells the log.
    if (midiRing) {
        const uint32_t next = (m_midi_ring_write_u32 + 1) % kMidiRingWrap;
        if (next == m_midi_ring_read_u32) {
            ++m_dropped_u32;
            return;
        }
        m_midi_ring_au8[m_midi_ring_write_u32] = byte;
        m_midi_ring_write_u32 = next;
    } else {
        const uint16_t next = uint16_t((m_serial_write_u16 + 1) % kSerialRingWrap);
        if (next == m_serial_read_u16) {
            ++m_dropped_u32;
            return;
        }
        m_serial_ring_au8[m_serial_write_u16] = byte;
        m_serial_write_u16 = next;
    }
}

size_t MidiInterface::pollSerial(uint32_t waitMs)
{
    if (m_use_midi_u8)
        return 0;
    size_t taken = 0;
    for (;;) {
        uint8_t block[4096];
        uint32_t count = 0;
        {
            // One read at a time under the send lock: the port cannot be closed under it.
            std::lock_guard<std::recursive_mutex> send(m_send_mutex);
            if (!m_open_u8 || !m_serial || !m_serial->isOpen())
                return taken;
            m_serial->read(block, sizeof block, &count, nullptr, waitMs);
        }
        if (count == 0)
            return taken;
        bool frameEnd = false;
        {
            std::lock_guard<std::mutex> ring(m_ring_mutex);
            for (uint32_t k = 0; k < count; ++k) {
                appendLocked(block[k], false);
                frameEnd |= block[k] == 0xF7;
            }
        }
        taken += count;
        // With a wait per read: a frame is complete, hand it to the step now instead of first
        // waiting out an empty read; whatever follows stays in the port for the next poll.
        if (waitMs != 0 && frameEnd)
            return taken;
    }
}

void MidiInterface::wake()
{
    if (m_wake_fd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake_fd, &one, sizeof one);
    }
}

void MidiInterface::waitForEvent(uint64_t deadlineMs, bool input)
{
    pollfd fds[3];
    nfds_t count = 0;
    fds[count++] = { m_wake_fd, POLLIN, 0 };
    bool lookAgainSoon = m_wake_fd < 0;
    if (input) {
        fds[count++] = { m_input_fd, POLLIN, 0 };
        if (!m_use_midi_u8) {
            std::lock_guard<std::recursive_mutex> send(m_send_mutex);
            if (m_open_u8 && m_serial && m_serial->isOpen()) {
                const int handle = m_serial->waitHandle();
                if (handle >= 0)
                    fds[count++] = { handle, POLLIN, 0 };
                else
                    lookAgainSoon = true; // a port without a handle: look again shortly
            }
        }
    }
    using namespace std::chrono;
    timespec timeout {};
    timespec* limit = nullptr;
    const auto now = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch());
    nanoseconds wait = nanoseconds::max();
    if (deadlineMs != UINT64_MAX) {
        const nanoseconds due = milliseconds(int64_t(std::min<uint64_t>(deadlineMs, uint64_t(INT64_MAX / 1000000))));
        wait = due > now ? due - now : nanoseconds(0);
    }
    if (lookAgainSoon)
        wait = std::min<nanoseconds>(wait, milliseconds(1));
    if (wait != nanoseconds::max()) {
        timeout.tv_sec = time_t(wait.count() / 1000000000);
        timeout.tv_nsec = long(wait.count() % 1000000000);
        limit = &timeout;
    }
    if (ppoll(fds, count, limit, nullptr) <= 0)
        return;
    // Take the signals: what they announced is looked at by the step that follows.
    for (nfds_t k = 0; k < 2 && k < count; ++k) {
        if (fds[k].revents & POLLIN) {
            uint64_t value = 0;
            [[maybe_unused]] const ssize_t n = ::read(fds[k].fd, &value, sizeof value);
        }
    }
}

uint32_t MidiInterface::takeDroppedCount() { return m_dropped_u32.exchange(0); }

bool MidiInterface::takeOutputFault(uint64_t* firstLost)
{
    std::lock_guard<std::recursive_mutex> send(m_send_mutex);
    return m_use_midi_u8 && m_ports && m_ports->takeOutputFault(firstLost);
}

uint64_t MidiInterface::sentCount()
{
    std::lock_guard<std::recursive_mutex> send(m_send_mutex);
    return m_ports ? m_ports->sentCount() : 0;
}

bool MidiInterface::outputSettled()
{
    std::lock_guard<std::recursive_mutex> send(m_send_mutex);
    return !m_use_midi_u8 || !m_ports || m_ports->outputSettled();
}

void MidiInterface::onMidiInput(const uint8_t* bytes, size_t count)
{
    {
        std::lock_guard<std::mutex> ring(m_ring_mutex);
        for (size_t i = 0; i < count; ++i)
            appendLocked(bytes[i], true);
    }
    // Wakes a worker that waits for a reply. A counter, so a message that comes between the
    // worker's look at the ring and its sleep is not missed.
    if (m_input_fd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_input_fd, &one, sizeof one);
    }
}
