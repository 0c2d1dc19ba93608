#include "instrument/MidiPorts.h"

#include <rtmidi/RtMidi.h>

#include <mutex>

namespace {

constexpr unsigned kInputQueueLimit = 100;
// Back-to-back system-exclusive frames of a sample dump must not be lost.
constexpr unsigned kSysexBufferBytes = 1024;
constexpr unsigned kSysexBufferCount = 40;

class RtMidiPorts : public MidiPorts {
public:
    RtMidiPorts(std::unique_ptr<RtMidiOut> out, std::unique_ptr<RtMidiIn> in)
        : m_out(std::move(out))
        , m_in(std::move(in))
    {
        try {
            m_in->setCallback(&RtMidiPorts::callback, this);
            // Pass system-exclusive messages; drop timing clock and active sensing.
            m_in->ignoreTypes(false, true, true);
            m_in->setBufferSize(kSysexBufferBytes, kSysexBufferCount);
        } catch (const RtMidiError&) {
        }
    }

    ~RtMidiPorts() override
    {
        closeInput();
        closeOutput();
        try {
            m_in->cancelCallback();
        } catch (const RtMidiError&) {
        }
        // The objects stop their threads when destroyed, before the handler goes.
        m_in.reset();
        m_out.reset();
    }

    std::vector<std::string> inputNames() override { return names(*m_in); }
    std::vector<std::string> outputNames() override { return names(*m_out); }

    bool openInput(unsigned port, const std::string& portName) override { return openPort(*m_in, port, portName); }
    bool openOutput(unsigned port, const std::string& portName) override { return openPort(*m_out, port, portName); }

    void closeInput() override { closePort(*m_in); }
    void closeOutput() override { closePort(*m_out); }

    bool send(const uint8_t* bytes, size_t count) override
    {
        try {
            if (!m_out->isPortOpen())
                return false;
            m_out->sendMessage(bytes, count);
            return true;
        } catch (const RtMidiError&) {
            return false;
        }
    }

    void setInputHandler(InputHandler handler) override
    {
        std::lock_guard<std::mutex> lock(m_handler_mutex);
        m_handler = std::move(handler);
    }

private:
    static void callback(double /*timeStamp*/, std::vector<unsigned char>* message, void* userData)
    {
        auto* self = static_cast<RtMidiPorts*>(userData);
        if (!message || message->empty())
            return;
        std::lock_guard<std::mutex> lock(self->m_handler_mutex);
        if (self->m_handler)
            self->m_handler(message->data(), message->size());
    }

    static std::vector<std::string> names(RtMidi& midi)
    {
        std::vector<std::string> out;
        try {
            const unsigned count = midi.getPortCount();
            for (unsigned k = 0; k < count; ++k)
                out.push_back(midi.getPortName(k));
        } catch (const RtMidiError&) {
        }
        return out;
    }

    static bool openPort(RtMidi& midi, unsigned port, const std::string& portName)
    {
        try {
            if (midi.isPortOpen())
                midi.closePort();
            midi.openPort(port, portName);
            return midi.isPortOpen();
        } catch (const RtMidiError&) {
            return false;
        }
    }

    static void closePort(RtMidi& midi)
    {
        try {
            if (midi.isPortOpen())
                midi.closePort();
        } catch (const RtMidiError&) {
        }
    }

    std::unique_ptr<RtMidiOut> m_out;
    std::unique_ptr<RtMidiIn> m_in;
    std::mutex m_handler_mutex;
    InputHandler m_handler;
};

// Neither API could be created: no ports, every open fails, sends go nowhere.
class NoMidiPorts : public MidiPorts {
public:
    std::vector<std::string> inputNames() override { return {}; }
    std::vector<std::string> outputNames() override { return {}; }
    bool openInput(unsigned, const std::string&) override { return false; }
    bool openOutput(unsigned, const std::string&) override { return false; }
    void closeInput() override { }
    void closeOutput() override { }
    bool send(const uint8_t*, size_t) override { return false; }
    void setInputHandler(InputHandler) override { }
};

std::unique_ptr<MidiPorts> tryApi(RtMidi::Api api)
{
    try {
        auto out = std::make_unique<RtMidiOut>(api, "RtMidi Output Client");
        auto in = std::make_unique<RtMidiIn>(api, "RtMidi Input Client", kInputQueueLimit);
        return std::make_unique<RtMidiPorts>(std::move(out), std::move(in));
    } catch (const RtMidiError&) {
        return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace

std::unique_ptr<MidiPorts> createRtMidiPorts()
{
    // Without an ALSA sequencer the default API throws instead of trying JACK.
    if (auto ports = tryApi(RtMidi::UNSPECIFIED))
        return ports;
    if (auto ports = tryApi(RtMidi::UNIX_JACK))
        return ports;
    return std::make_unique<NoMidiPorts>();
}
