/*
 * Connects an InstrumentSimulator to JACK through RtMidi, retrying client creation up to ten times
 * before starting a worker thread. The input client's callback hands each message from the program
 * to the simulator, stamped with the current time. Every millisecond the worker advances the
 * simulator and collects the whole messages now due, then sends them through the output client.
 * The callback and the worker lock the same mutex, so only one of them touches the simulator at a
 * time. The destructor stops the thread before it cancels the callback and drops both clients.
 */
#include "JackSimulator.h"

#include <rtmidi/RtMidi.h>

namespace {

// JACK port names have the form client:port, so a name starting with "client:" belongs to that
// client. Example: with names {"system:playback_1", "VestrikSimOut:midi_out"} and client
// "VestrikSimOut", the result is 1.
uint8_t findPort(const std::vector<std::string>& names, const std::string& client)
{
    // The index is returned as a uint8_t, so only the first 256 names are searched.
    for (size_t i = 0; i < names.size() && i < 256; ++i)
        if (names[i].rfind(client + ":", 0) == 0)
            return uint8_t(i);
    return 0;
}

} // namespace

JackSimulator::JackSimulator(InstrumentSimulator& sim, const std::string& name)
    : SimulatorThread(sim)
    , m_name(name)
{
    // A server just started, or one on a loaded machine, can fail to answer a client in time
    // (RtMidi then warns "JACK server not running?" and the port cannot be made): try again.
    for (int attempt = 0; attempt < 10 && !m_ok; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        try {
            m_in = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, name + "In", 1000);
            // Sysex is kept; MIDI timing and active-sensing bytes are filtered out before the
            // callback sees them.
            m_in->ignoreTypes(false, true, true);
            m_in->setCallback(&JackSimulator::onInput, this);
            m_in->openVirtualPort("midi_in");
            m_out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, name + "Out");
            m_out->openVirtualPort("midi_out");
            m_ok = true;
        } catch (const RtMidiError& e) {
            m_error = e.getMessage();
            // Both clients are dropped so the next attempt starts from nothing rather than from a
            // half-built pair.
            m_out.reset();
            m_in.reset();
        }
    }
    if (m_ok)
        startThread([this] { run(); });
}

JackSimulator::~JackSimulator()
{
    stop();
    try {
        if (m_in)
            m_in->cancelCallback();
    } catch (const RtMidiError&) {
    }
    m_in.reset();
    m_out.reset();
}

uint8_t JackSimulator::programInputIndex(const std::vector<std::string>& programInputNames) const
{
    // The program's input listens to the simulator's output client, so this searches for "Out";
    // the output index below searches for "In".
    return findPort(programInputNames, m_name + "Out");
}

uint8_t JackSimulator::programOutputIndex(const std::vector<std::string>& programOutputNames) const
{
    return findPort(programOutputNames, m_name + "In");
}

void JackSimulator::onInput(double, std::vector<unsigned char>* message, void* self)
{
    auto* me = static_cast<JackSimulator*>(self);
    if (!message || message->empty())
        return;
    std::lock_guard<std::mutex> lock(me->m_mutex);
    me->m_sim.fromPc(message->data(), message->size(), me->nowMs());
}

void JackSimulator::run()
{
    std::vector<sysex::Bytes> due;
    while (!m_stop) {
        due.clear();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const double now = nowMs();
            m_sim.advance(now);
            sysex::Bytes message;
            while (m_sim.takeMessage(now, &message))
                due.push_back(message);
        }
        // Messages are sent after the lock is released, so a slow send never holds up the input
        // callback; send errors are ignored.
        for (const sysex::Bytes& message : due) {
            try {
                m_out->sendMessage(message.data(), message.size());
            } catch (const RtMidiError&) {
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
