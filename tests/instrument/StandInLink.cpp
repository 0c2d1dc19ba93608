// Temporary stand-in for the link (MidiInterface) so the transfer tests link before that work is
// on main: MIDI ports only; the burst interface's bytes go through the same ports. Built only
// while instrument/MidiInterface.cpp does not exist; removed once it does.
#include "instrument/MidiInterface.h"

// The input handler registered here captures this, so the ports must not call it after the object
// is gone. The destructor unregisters it for that reason. Without ports, no input ever reaches the
// ring.
MidiInterface::MidiInterface(std::unique_ptr<MidiPorts> ports, std::unique_ptr<CSerial> serial, ErrorBox errorBox)
    : m_input_port_u8(0)
    , m_output_port_u8(0)
    , m_channel_u8(1)
    , m_com_port_u8(1)
    , m_divider_u8(16)
    , m_use_midi_u8(1)
    , m_online_burst_u8(0)
    , m_open_u8(0)
    , m_ports(std::move(ports))
    , m_serial(std::move(serial))
    , m_error_box(std::move(errorBox))
    , m_midi_ring_write_u32(0)
    , m_midi_ring_read_u32(0)
    , m_serial_write_u16(0)
    , m_serial_read_u16(0)
    , m_dropped_u32(0)
{
    if (m_ports)
        m_ports->setInputHandler([this](const uint8_t* b, size_t n) { onMidiInput(b, n); });
}

MidiInterface::~MidiInterface()
{
    if (m_ports)
        m_ports->setInputHandler(nullptr);
    m_serial.release();
}

bool MidiInterface::open()
{
    // A second call returns true without reopening anything. Both ports use index 0. If either
    // open fails, the error box is shown when one is set, and the object stays closed.
    std::lock_guard<std::recursive_mutex> lock(m_send_mutex);
    if (m_open_u8)
        return true;
    if (m_ports && m_ports->openInput(0, "RtMidi Input") && m_ports->openOutput(0, "RtMidi Output")) {
        m_open_u8 = 1;
        return true;
    }
    if (m_error_box)
        m_error_box("Error", "Could not open MIDI device");
    return false;
}

void MidiInterface::close()
{
    std::lock_guard<std::recursive_mutex> lock(m_send_mutex);
    if (m_open_u8 && m_ports) {
        m_ports->closeInput();
        m_ports->closeOutput();
    }
    m_open_u8 = 0;
}

// Bytes sent while closed, or with no ports, are dropped without any report.
void MidiInterface::sendBytes(const uint8_t* bytes, size_t count)
{
    std::lock_guard<std::recursive_mutex> lock(m_send_mutex);
    if (m_open_u8 && m_ports)
        m_ports->send(bytes, count);
}

void MidiInterface::sendNoteOn(uint8_t key, uint8_t velocity)
{
    // The status byte carries channel 1 to 16 as 0 to 15, so channel 3 gives 0x92. Channel 0 wraps
    // to 15 through the & 0x0F.
    const uint8_t m[3] = { uint8_t(0x90 | ((m_channel_u8 - 1) & 0x0F)), key, velocity };
    sendBytes(m, 3);
}

void MidiInterface::sendNoteOff(uint8_t key, uint8_t velocity)
{
    const uint8_t m[3] = { uint8_t(0x80 | ((m_channel_u8 - 1) & 0x0F)), key, velocity };
    sendBytes(m, 3);
}

void MidiInterface::flushInput()
{
    if (!m_open_u8)
        return;
    std::lock_guard<std::mutex> lock(m_ring_mutex);
    // Discards every unread byte by resetting both indices. The dropped count is kept.
    m_midi_ring_write_u32 = m_midi_ring_read_u32 = 0;
}

bool MidiInterface::hasInput()
{
    std::lock_guard<std::mutex> lock(m_ring_mutex);
    return m_midi_ring_write_u32 != m_midi_ring_read_u32;
}

uint8_t MidiInterface::readByte()
{
    std::lock_guard<std::mutex> lock(m_ring_mutex);
    // An empty or closed ring returns 0, which is also a valid data byte, so callers test hasInput
    // first.
    if (!m_open_u8 || m_midi_ring_write_u32 == m_midi_ring_read_u32)
        return 0;
    const uint8_t b = m_midi_ring_au8[m_midi_ring_read_u32];
    m_midi_ring_read_u32 = (m_midi_ring_read_u32 + 1) % kMidiRingWrap;
    return b;
}

void MidiInterface::pollSerial() { }

// Returns the bytes lost to a full ring since the last call and restarts that count at zero.
uint32_t MidiInterface::takeDroppedCount() { return m_dropped_u32.exchange(0); }

void MidiInterface::onMidiInput(const uint8_t* bytes, size_t count)
{
    std::lock_guard<std::mutex> lock(m_ring_mutex);
    for (size_t k = 0; k < count; ++k) {
        // 0xFF bytes are skipped and never counted as dropped.
        if (bytes[k] == 0xFF)
            continue;
        // One slot is always left free, so write == read means empty and the ring holds at most
        // kMidiRingWrap - 1 bytes. A byte that finds the ring full is counted and lost. The reader
        // cannot advance while this lock is held, so every later byte of the same chunk is lost
        // too.
        const uint32_t next = (m_midi_ring_write_u32 + 1) % kMidiRingWrap;
        if (next == m_midi_ring_read_u32) {
            ++m_dropped_u32;
            continue;
        }
        m_midi_ring_au8[m_midi_ring_write_u32] = bytes[k];
        m_midi_ring_write_u32 = next;
    }
}
