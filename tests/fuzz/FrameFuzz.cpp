// libFuzzer target: arbitrary bytes through the link's receive ring into the frame receiver and
// the data-packet handler, with the receiver's settings taken from the input too.
#include "FuzzSupport.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "instrument/MidiPorts.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct World {
    MidiInterface midi { std::make_unique<QuietPorts>(), nullptr, nullptr };
    std::unique_ptr<InstrumentMemory> memory { new InstrumentMemory(&midi, nullptr, nullptr) };
    World() { midi.open(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    InstrumentMemory& m = *world.memory;
    if (size < 4)
        return 0;
    m.m_store_u8 = data[0] & 1;
    m.m_current_u8 = data[1];
    m.m_rx_handshake_u8 = data[2] & 1;
    m.m_words_received_u32 = uint32_t(data[3]) << 12;
    world.midi.onMidiInput(data + 4, size - 4);
    for (int call = 0; call < 1000 && world.midi.hasInput(); ++call) {
        m.receiveFrames();
        if (m.m_frame_complete_u32 && m.m_frame_type_u32 == DATA_PACKET)
            m.handleReceivedDataPacket();
    }
    world.midi.flushInput();
    return 0;
}
