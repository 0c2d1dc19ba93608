#pragma once
// The program's one link to the instrument: a pair of MIDI ports, or the burst interface on a
// serial port. Keeps the link settings, opens and closes the link, sends system-exclusive frames
// and channel messages, and collects incoming bytes in two receive rings (MIDI and serial).
//
// Threads: the MIDI library's thread appends to the MIDI ring (onMidiInput); the worker fills
// the serial ring (pollSerial), reads the active ring and sends frames; the GUI thread opens,
// closes, sends channel messages and flushes. One ring mutex guards both rings (held only for a
// moment, never nested); one send mutex makes every outgoing message, open, close, purge and
// serial read atomic, so the port is never closed under a read or a write.

#include "instrument/MidiPorts.h"
#include "instrument/SerialPort.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class MidiInterface {
public:
    // Shows a modal error box ("Error", text). The GUI passes wxMessageBox; tests record.
    using ErrorBox = std::function<void(const std::string& caption, const std::string& text)>;

    static constexpr uint32_t kMidiRingWrap = 0xFFFE; // MIDI ring positions 0..0xFFFD
    static constexpr uint16_t kSerialRingWrap = 0x8000;

    MidiInterface(std::unique_ptr<MidiPorts> ports, std::unique_ptr<SerialPort> serial, ErrorBox errorBox);
    ~MidiInterface();
    MidiInterface(const MidiInterface&) = delete;
    MidiInterface& operator=(const MidiInterface&) = delete;

    // GUI thread.
    bool open();
    void close();
    bool isOpen() const { return m_open_u8.load() != 0; }
    void setComPort(uint8_t port);
    void setOnlineBurst(uint8_t flag);
    void loadSettings();
    void saveSettings();
    std::vector<std::string> inputPortNames() const;
    std::vector<std::string> outputPortNames() const;

    // Any thread; each message goes out whole. Returns the number the MIDI output gives the
    // message (see sentCount), so a later report of a loss can be matched to it.
    uint64_t sendBytes(const uint8_t* bytes, size_t count);
    void sendNoteOn(uint8_t key, uint8_t velocity);
    void sendNoteOff(uint8_t key, uint8_t velocity);
    void sendModulation(uint8_t value);
    void sendProgramChangeAll(uint8_t program);

    // Receive side (worker thread, GUI thread for flushInput).
    void flushInput();
    bool hasInput(); // the active ring holds at least one byte
    uint8_t readByte();
    // Burst interface: moves what the serial port holds into the serial ring and returns the
    // bytes taken. `waitMs` bounds each read's wait for a byte not there yet; with a wait the poll
    // ends at a frame's end, so the step gets the frame at once. The worker passes 0: it sleeps in
    // waitForEvent until the port is readable instead.
    size_t pollSerial(uint32_t waitMs = 1);

    // Worker: sleeps until wake() is called, or (with `input`) MIDI input arrives or the open
    // serial port turns readable, or the steady clock reaches deadlineMs (ms as systemClock()
    // counts them; UINT64_MAX: no deadline).
    void waitForEvent(uint64_t deadlineMs, bool input);
    // Any thread: ends the worker's current or next waitForEvent.
    void wake();
    // Bytes dropped because a ring was full, since the last call.
    uint32_t takeDroppedCount();
    // MIDI: output that may have been lost since the last call, from message *firstLost on (when
    // not null; see MidiPorts); cleared by it.
    bool takeOutputFault(uint64_t* firstLost = nullptr);
    // MIDI: messages handed to the output so far; the next one gets this number.
    uint64_t sentCount();
    // MIDI: everything sent has been passed on by the MIDI server. The burst interface's writes
    // return only when their bytes are out, so it is always settled.
    bool outputSettled();
    // Burst interface: bytes written to the serial port so far, so a test at the far end of the
    // line can tell when everything sent has come in.
    uint64_t serialBytesWritten() const { return m_serial_written_u64.load(); }

    // MIDI library thread: appends a message (without its 0xFF bytes) to the MIDI ring.
    void onMidiInput(const uint8_t* bytes, size_t count);

    // Settings; GUI thread. Values outside their range are replaced with defaults before use.
    std::map<uint8_t, uint32_t> m_input_ports;
    std::map<uint8_t, uint32_t> m_output_ports;
    uint8_t m_input_port_u8;
    uint8_t m_output_port_u8;
    uint8_t m_channel_u8; // 1..16
    uint8_t m_com_port_u8; // 1..9
    uint8_t m_divider_u8; // 4..16
    uint8_t m_use_midi_u8; // 1 MIDI ports, 0 burst interface
    uint8_t m_online_burst_u8;
    std::atomic<uint8_t> m_open_u8;

private:
    std::unique_ptr<MidiPorts> m_ports;
    std::unique_ptr<SerialPort> m_serial;
    ErrorBox m_error_box;
    std::mutex m_ring_mutex;
    std::recursive_mutex m_send_mutex;

    uint8_t m_midi_ring_au8[65536];
    uint32_t m_midi_ring_write_u32;
    uint32_t m_midi_ring_read_u32;
    uint8_t m_serial_ring_au8[32768];
    uint16_t m_serial_write_u16;
    uint16_t m_serial_read_u16;
    std::atomic<uint32_t> m_dropped_u32;
    std::atomic<uint64_t> m_serial_written_u64 { 0 };
    int m_wake_fd; // eventfd: starts, stops, the link opened or closed
    int m_input_fd; // eventfd: MIDI input appended

    std::vector<std::string> m_input_names; // port names as counted at construction
    std::vector<std::string> m_output_names;
    bool m_midi_ports_open_b; // the MIDI ports were opened by open(), whatever m_use_midi_u8 says now

    void appendLocked(uint8_t byte, bool midiRing);
    uint8_t channelNibble() const;
    void sendChannelMessage(uint8_t status, uint8_t data1, uint8_t data2, size_t count);
    void replaceOutOfRangeSettings();
};
