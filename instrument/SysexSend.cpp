// The frames the PC sends: each sender builds its frame, sets what the receiver and the waits rely
// on, logs, and hands the frame to the link as one message.

#include "app/Log.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "instrument/SysexFrames.h"

uint8_t InstrumentMemory::channelByte() const
{
    const uint8_t channel = m_midi_p ? m_midi_p->m_channel_u8 : 1;
    // A channel outside 1..16 must never reach the wire as a status byte.
    return channel >= 1 && channel <= 16 ? uint8_t(channel - 1) : 0;
}

void InstrumentMemory::sendFrame(const std::vector<uint8_t>& frame, bool clearFlags)
{
    // So that the next wait looks only at frames that arrive after this send.
    if (clearFlags) {
        m_frame_complete_u32 = 0;
        m_frame_type_u32 = 0;
    }
    // The number the MIDI output gives this frame, should it report it lost later.
    if (m_midi_p)
        m_frame_message = m_midi_p->sendBytes(frame.data(), frame.size());
}

void InstrumentMemory::sendSampleDumpRequest(uint8_t sample, uint8_t store)
{
    logMessage("sendSampleDumpRequest(ch:%d, sample:%d)", 1, sample + 1);
    m_store_u8 = store;
    m_current_u8 = sample;
    sendFrame(frames::sampleDumpRequest(sample));
}

void InstrumentMemory::sendAck(uint8_t channel, uint8_t packet) { sendFrame(frames::ack(channel, packet)); }

void InstrumentMemory::sendCancel(uint8_t packet)
{
    logMessage("sendCancel(ch:%d, packet:%d)", 1, packet);
    sendFrame(frames::cancel(packet));
}

void InstrumentMemory::sendWait(uint8_t channel, uint8_t packet) { sendFrame(frames::wait(channel, packet), false); }

void InstrumentMemory::sendDumpHeader(uint8_t sample)
{
    if (sample >= kSoundCount)
        return;
    const SoundParams& s = m_sound_ast[sample];
    const uint32_t begin = get24(s.begin_addr);
    uint8_t period[3];
    const bool validRate = frames::periodBytes(s.sample_rate, period);
    const uint32_t length = sampleExtentWords(sample);
    // The loop fields are taken as stored, relative to the sample's begin.
    const uint32_t loopStart = get24(s.sustain_loop_start) - begin;
    const uint32_t loopEnd = get24(s.sustain_loop_end) - begin;
    logMessage("sendDumpHeader(ch:%d, sample:%d):", 0, sample + 1);
    if (!validRate)
        logMessage("          No correct sample rate!!");
    logMessage("   sample rate (raw): %.2x %.2x %.2x", period[0], period[1], period[2]);
    logMessage("          sample words:%d", int(length));
    logMessage("          sustain_loop_start:%d", int32_t(loopStart));
    logMessage("          sustain_loop_end:%d", int32_t(loopEnd));
    sendFrame(frames::dumpHeader(sample, period, length, loopStart, loopEnd));
}

void InstrumentMemory::sendDataPacket(uint8_t slot, uint32_t position)
{
    uint16_t words[frames::kPacketWords];
    for (int k = 0; k < frames::kPacketWords; ++k) {
        const uint64_t index = uint64_t(position) + uint64_t(k);
        // The last packet of a sample carries 60 words too; past the slot's end they are silence.
        words[k] = slot < kSoundCount && index < kSlotWords ? m_sample_au16[slot][index] : kSilence;
    }
    sendFrame(frames::dataPacket(channelByte(), m_packet_u8, words));
    m_packet_u8 = uint8_t((m_packet_u8 + 1) & 0x7F);
    m_words_done_u32 += frames::kPacketWords;
    m_ack_timer.start();
}

void InstrumentMemory::sendGenericDumpRequest(uint8_t selection, uint8_t store)
{
    logMessage("sendGenericDumpRequest(selection:%d)", selection);
    m_store_u8 = store;
    m_current_u8 = selection;
    sendFrame(frames::genericDumpRequest(selection));
}

void InstrumentMemory::sendSoundParamDump(uint8_t sound)
{
    if (sound >= kSoundCount)
        return;
    const SoundParams& s = m_sound_ast[sound];
    logMessage("sendSoundParamDump(%d)", sound + 1);
    logMessage("   start adr: 0x%.6x", get24(s.begin_addr));
    logMessage("   start point: %d", getStartPoint(sound));
    logMessage("   end point: %d", getEndPoint(sound));
    logMessage("   sustain loop start: %d", getSustainLoopStart(sound));
    logMessage("   sustain loop end: %d", getSustainLoopEnd(sound));
    logMessage("   release loop start: %d", getReleaseLoopStart(sound));
    logMessage("   release loop end: %d", getReleaseLoopEnd(sound));
    logMessage("   samstat: 0x%.2x", s.sample_status);
    logMessage("   samplerate: %d", s.sample_rate);
    if (s.sample_status & SustainLoopOn)
        logMessage("   sustain loop activated");
    if (s.sample_status & ReleaseLoopOn)
        logMessage("   release loop activated");
    sendFrame(frames::paramDump(uint8_t(0x30 + sound), m_soundparam_au8[sound], kSoundRawBytes));
}

void InstrumentMemory::sendPresetParamDump(uint8_t preset)
{
    if (preset >= kPresetCount)
        return;
    logMessage("sendPresetParamDump(%d)", preset);
    sendFrame(frames::paramDump(uint8_t(0x40 + preset), m_presetparam_au8[preset], kPresetRawBytes));
}

void InstrumentMemory::sendMapParamDump(uint8_t map)
{
    if (map >= kMapCount)
        return;
    logMessage("sendMapParamDump(%d)", map);
    sendFrame(frames::paramDump(uint8_t(0x60 + map), m_mapparam_au8[map], kMapRawBytes));
}

void InstrumentMemory::sendDeleteMemory()
{
    logMessage("sendDeleteMemory(%d)", 18);
    sendFrame(frames::deleteMemory());
}

void InstrumentMemory::sendBaudRate(uint8_t divider)
{
    logMessage("sendBaudRate(%d)", divider);
    sendFrame(frames::baudRate(divider));
}
