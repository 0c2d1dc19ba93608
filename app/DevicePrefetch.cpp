#include "app/DevicePrefetch.h"

#include "app/Log.h"
#include "app/PortAudioBackend.h"

#include <exception>
#include <future>
#include <optional>

namespace {

// Ports whose first lists were taken beforehand; everything else goes to the ports themselves
// (an operation added to MidiPorts must be passed on here too, or the program would get the
// interface's default instead of the library's).
class ListedPorts : public MidiPorts {
public:
    explicit ListedPorts(std::unique_ptr<MidiPorts> ports)
        : m_ports(std::move(ports))
        , m_inputs(m_ports->inputNames())
        , m_outputs(m_ports->outputNames())
    {
    }
    std::vector<std::string> inputNames() override
    {
        return takeOr(m_inputs, [this] { return m_ports->inputNames(); });
    }
    std::vector<std::string> outputNames() override
    {
        return takeOr(m_outputs, [this] { return m_ports->outputNames(); });
    }
    bool openInput(unsigned port, const std::string& portName) override { return m_ports->openInput(port, portName); }
    bool openOutput(unsigned port, const std::string& portName) override { return m_ports->openOutput(port, portName); }
    void closeInput() override { m_ports->closeInput(); }
    void closeOutput() override { m_ports->closeOutput(); }
    bool send(const uint8_t* bytes, size_t count) override { return m_ports->send(bytes, count); }
    void setInputHandler(InputHandler handler) override { m_ports->setInputHandler(std::move(handler)); }
    uint64_t sentCount() override { return m_ports->sentCount(); }
    bool takeOutputFault(uint64_t* firstLost) override { return m_ports->takeOutputFault(firstLost); }
    bool outputSettled() override { return m_ports->outputSettled(); }

private:
    template <class List>
    static std::vector<std::string> takeOr(std::optional<std::vector<std::string>>& kept, List list)
    {
        if (!kept)
            return list();
        std::vector<std::string> names = std::move(*kept);
        kept.reset();
        return names;
    }

    std::unique_ptr<MidiPorts> m_ports;
    std::optional<std::vector<std::string>> m_inputs, m_outputs;
};

struct Devices {
    std::unique_ptr<MidiPorts> midi;
    std::unique_ptr<AudioBackend> audio;
};

std::future<Devices> g_pending;
Devices g_ready;

void collect()
{
    if (!g_pending.valid())
        return;
    try {
        g_ready = g_pending.get();
    } catch (const std::exception& e) {
        // The callers make the devices again, on this thread, and report what fails then.
        logMessage("Device prefetch failed: %s", e.what());
    }
}

} // namespace

void startDevicePrefetch()
{
    if (g_pending.valid() || g_ready.midi || g_ready.audio)
        return;
    // One thread for both, one after the other: the two libraries share ALSA's configuration.
    g_pending = std::async(std::launch::async, [] {
        Devices d;
        d.midi = std::make_unique<ListedPorts>(createRtMidiPorts());
        d.audio = createPortAudioBackend();
        d.audio->initialize();
        return d;
    });
}

std::unique_ptr<MidiPorts> takeMidiPorts()
{
    collect();
    if (g_ready.midi)
        return std::move(g_ready.midi);
    return createRtMidiPorts();
}

std::unique_ptr<AudioBackend> takeAudioBackend()
{
    collect();
    if (g_ready.audio)
        return std::move(g_ready.audio);
    return createPortAudioBackend();
}
