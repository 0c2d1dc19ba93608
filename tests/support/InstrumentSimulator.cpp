/*
 * Simulates the instrument at the far end of the line: sound, map and preset memory rows, one
 * sample per slot, and a paced byte line in virtual milliseconds. fromPc queues incoming bytes at
 * their arrival times, and advance replays arrivals and handshake time-outs in time order, feeding
 * handleByte, which frames MIDI and sysex messages for handleMessage. Dump requests start a send
 * state machine (header, then packets driven by handshakes or time-outs), and a PC header starts
 * receiving. Replies go through emit, which paces them and applies the misbehaviour settings, many
 * of which count down as they fire; takeByte and takeMessage drain what is due.
 */
#include "InstrumentSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Decoded byte offsets in a sound record.
constexpr int kBeginAddr = 20;
constexpr int kStartPoint = 23;
constexpr int kSustainLoopStart = 26;
constexpr int kSustainLoopEnd = 29;
constexpr int kEndPoint = 38;
constexpr int kFinishAddr = 41;
constexpr int kSampleStatus = 44;
constexpr int kSampleRate = 72;

// Any code other than 1 and 255, including 0, gives kPeriod31250.
uint32_t periodForRate(uint8_t rateCode)
{
    switch (rateCode) {
    case 1:
        return sysex::kPeriod41667;
    case 255:
        return sysex::kPeriod15625;
    default:
        return sysex::kPeriod31250;
    }
}

} // namespace

// Seeding from misbehaviour.seed makes the drop, corrupt and stray choices repeat run to run.
InstrumentSimulator::InstrumentSimulator()
    : m_sound_rows {}
    , m_map_rows {}
    , m_preset_rows {}
    , m_rng(misbehaviour.seed)
{
}

// ---- memory ----

uint8_t* InstrumentSimulator::soundRow(int sound) { return m_sound_rows[sound & 15]; }
// Sound and map indices wrap (17 gives row 1); preset indices clamp (-3 gives 0, 20 gives 11).
uint8_t* InstrumentSimulator::mapRow(int map) { return m_map_rows[map & 15]; }
uint8_t* InstrumentSimulator::presetRow(int preset) { return m_preset_rows[std::min(std::max(preset, 0), 11)]; }
const uint8_t* InstrumentSimulator::soundRow(int sound) const { return m_sound_rows[sound & 15]; }
const uint8_t* InstrumentSimulator::mapRow(int map) const { return m_map_rows[map & 15]; }
const uint8_t* InstrumentSimulator::presetRow(int preset) const
{
    return m_preset_rows[std::min(std::max(preset, 0), 11)];
}

const std::vector<uint16_t>& InstrumentSimulator::sample(int slot) const { return m_samples[slot & 15]; }

// Extra words beyond the slot capacity are dropped, matching what putSample counts.
void InstrumentSimulator::setSample(int slot, std::vector<uint16_t> words)
{
    if (words.size() > kSlotCapacityWords)
        words.resize(kSlotCapacityWords);
    m_samples[slot & 15] = std::move(words);
}

// Values are kept to 7 bits so every row can go in a sysex frame. Rows are filled in sound, map,
// preset order, so a seed always gives the same memory.
void InstrumentSimulator::fillTestPattern(uint32_t seed)
{
    std::mt19937 rng(seed);
    auto fill = [&](uint8_t* row, int n) {
        for (int i = 0; i < n; ++i)
            row[i] = uint8_t(rng() & 0x7F);
    };
    for (auto& row : m_sound_rows)
        fill(row, kSoundRowBytes);
    for (auto& row : m_map_rows)
        fill(row, kMapRowBytes);
    for (auto& row : m_preset_rows)
        fill(row, kPresetRowBytes);
}

// Each decoded byte spans two raw bytes: the low nibble comes from the first, the high nibble from
// bits 3 to 6 of the second. Example: raw 0x05 and 0x50 decode to 0xA5.
uint8_t InstrumentSimulator::soundByte(int sound, int index) const
{
    const uint8_t* raw = soundRow(sound) + 2 * index;
    return uint8_t((raw[0] & 0x0F) | ((raw[1] & 0x78) << 1));
}

void InstrumentSimulator::setSoundByte(int sound, int index, uint8_t value)
{
    uint8_t* raw = soundRow(sound) + 2 * index;
    raw[0] = value & 0x0F;
    // Overwrites both raw bytes entirely; the bits outside the nibbles are left zero. For 0xA5
    // this writes 0x05 and 0x50.
    raw[1] = (value >> 1) & 0x78;
}

// The three decoded bytes from index onward form a 24-bit big-endian address, covering six raw
// bytes.
uint32_t InstrumentSimulator::soundAddress(int sound, int index) const
{
    return uint32_t(soundByte(sound, index)) << 16 | uint32_t(soundByte(sound, index + 1)) << 8
        | soundByte(sound, index + 2);
}

void InstrumentSimulator::setSoundAddress(int sound, int index, uint32_t address)
{
    setSoundByte(sound, index, uint8_t(address >> 16));
    setSoundByte(sound, index + 1, uint8_t(address >> 8));
    setSoundByte(sound, index + 2, uint8_t(address));
}

// Example: 100 words at begin 0x1000 put the loop end and end point at 0x1063 and the finish at
// 0x1064. An empty sample puts every point at beginAddr and sets the status byte to zero, which
// makes sendHeader report a zero loop.
void InstrumentSimulator::putSample(int sound, std::vector<uint16_t> words, uint8_t rateCode, uint32_t beginAddr)
{
    const uint32_t count = uint32_t(std::min<size_t>(words.size(), kSlotCapacityWords));
    setSample(sound, std::move(words));
    setSoundAddress(sound, kBeginAddr, beginAddr);
    setSoundAddress(sound, kStartPoint, beginAddr);
    setSoundAddress(sound, kSustainLoopStart, beginAddr);
    setSoundAddress(sound, kSustainLoopEnd, beginAddr + (count ? count - 1 : 0));
    setSoundAddress(sound, kEndPoint, beginAddr + (count ? count - 1 : 0));
    setSoundAddress(sound, kFinishAddr, beginAddr + count);
    setSoundByte(sound, kSampleStatus, count ? 0x30 : 0);
    setSoundByte(sound, kSampleRate, rateCode);
}

const InstrumentSimulator::ReceivedHeader& InstrumentSimulator::receivedHeader(int slot) const
{
    return m_received_headers[slot & 15];
}

// ---- time and lines ----

void InstrumentSimulator::fromPc(const uint8_t* bytes, size_t count, double nowMs)
{
    // What arrived before counts first: a speed frame changes the pace of what follows it.
    advance(nowMs);
    const double period = periodMs();
    // Bytes queue behind anything still on the line. Example: with period p and an idle line,
    // three bytes at t=10 arrive at 10+p, 10+2p and 10+3p.
    double t = std::max(nowMs, m_in_free_ms);
    for (size_t i = 0; i < count; ++i) {
        t += period;
        m_input.push_back({ bytes[i], t });
    }
    m_in_free_ms = t;
}

// Processes events in time order until the next one lies beyond nowMs, so handling one byte can
// set a deadline that fires in the same call.
void InstrumentSimulator::advance(double nowMs)
{
    for (;;) {
        const double arrival = m_input.empty() ? kInfinity : m_input.front().arrivalMs;
        const double timeout = m_deadline_ms;
        if (std::min(arrival, timeout) > nowMs)
            break;
        // A reply that arrives exactly at the time-out still counts.
        if (arrival <= timeout) {
            m_now_ms = arrival;
            const uint8_t byte = m_input.front().byte;
            m_input.pop_front();
            handleByte(byte);
        } else {
            // A time-out while sending counts as a go-ahead, and the next packet goes out. In
            // Paused and Receiving states the deadline is infinite, so they never time out.
            m_now_ms = timeout;
            m_deadline_ms = kInfinity;
            if (m_state == State::HeaderSent || m_state == State::PacketSent)
                sendNextPacket();
        }
    }
    // Time never moves backward, even when events ran up to an earlier time.
    m_now_ms = std::max(m_now_ms, nowMs);
}

// Returns when the frame's last byte is due, or the current time when nothing is queued, so
// callers can set handshake deadlines from it.
double InstrumentSimulator::emit(Bytes bytes, double notBeforeMs)
{
    if (misbehaviour.silent)
        return m_now_ms;
    if (misbehaviour.dropRate > 0 || misbehaviour.corruptRate > 0) {
        Bytes out;
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        for (uint8_t b : bytes) {
            if (misbehaviour.dropRate > 0 && chance(m_rng) < misbehaviour.dropRate)
                continue;
            if (misbehaviour.corruptRate > 0 && chance(m_rng) < misbehaviour.corruptRate)
                b = uint8_t(m_rng() & 0x7F);
            out.push_back(b);
        }
        bytes.swap(out);
    }
    // Everything was dropped: nothing is queued and the line stays free.
    if (bytes.empty())
        return m_now_ms;
    OutFrame frame;
    // A frame starts no earlier than now, the end of the previous frame, or the requested late
    // time.
    frame.startMs = std::max({ m_now_ms, m_out_free_ms, notBeforeMs });
    if (misbehaviour.strayEveryMs > 0 && !misbehaviour.strayBytes.empty()) {
        mergeStrays(bytes, frame.startMs);
        frame.startMs = std::max(frame.startMs, m_out_free_ms);
    }
    frame.periodMs = periodMs();
    frame.bytes = std::move(bytes);
    // bytes is known to be non-empty here, so the index of the last byte is valid.
    m_out_free_ms = frame.dueMs(frame.bytes.size() - 1);
    m_output.push_back(std::move(frame));
    return m_out_free_ms;
}

void InstrumentSimulator::mergeStrays(Bytes& bytes, double startMs)
{
    const Misbehaviour& m = misbehaviour;
    // A negative time means strays have not begun; the first one is due at strayFirstMs.
    if (m_next_stray_ms < 0)
        m_next_stray_ms = m.strayFirstMs;
    // Those due while the line was idle went out before this frame; the last of them is what the
    // receiver finds between the frames.
    if (m_next_stray_ms <= startMs) {
        OutFrame stray;
        stray.startMs = std::max(m_next_stray_ms, m_out_free_ms);
        stray.periodMs = periodMs();
        stray.bytes = m.strayBytes;
        m_out_free_ms = stray.dueMs(stray.bytes.size() - 1);
        m_output.push_back(std::move(stray));
        // Skips to the first stray time after startMs. Example: next 100, every 30, start 170
        // gives floor(70/30 + 1) = 3, so the next is 190. Only one stray frame stands for all
        // those due while the line was idle.
        m_next_stray_ms += m.strayEveryMs * std::floor((startMs - m_next_stray_ms) / m.strayEveryMs + 1);
        startMs = std::max(startMs, m_out_free_ms);
    }
    if (!m.strayInsideFrames)
        return;
    const double period = periodMs();
    Bytes merged;
    merged.reserve(bytes.size() + m.strayBytes.size());
    for (uint8_t b : bytes) {
        // The byte that would go out at the stray's time waits behind it.
        while (m_next_stray_ms <= startMs + double(merged.size() + 1) * period) {
            merged.insert(merged.end(), m.strayBytes.begin(), m.strayBytes.end());
            m_next_stray_ms += m.strayEveryMs;
        }
        merged.push_back(b);
    }
    bytes.swap(merged);
}

// Hands out one byte once its due time is reached; a frame leaves the queue only after its last
// byte is taken.
bool InstrumentSimulator::takeByte(double nowMs, uint8_t* byte)
{
    if (m_output.empty())
        return false;
    OutFrame& frame = m_output.front();
    if (frame.dueMs(frame.taken) > nowMs)
        return false;
    *byte = frame.bytes[frame.taken++];
    if (frame.taken == frame.bytes.size())
        m_output.pop_front();
    return true;
}

// A frame is handed over only when its last byte is due. If bytes were already taken one by one,
// only the rest is returned.
bool InstrumentSimulator::takeMessage(double nowMs, Bytes* message)
{
    if (m_output.empty())
        return false;
    OutFrame& frame = m_output.front();
    if (frame.dueMs(frame.bytes.size() - 1) > nowMs)
        return false;
    message->assign(frame.bytes.begin() + long(frame.taken), frame.bytes.end());
    m_output.pop_front();
    return true;
}

void InstrumentSimulator::discardOutput(double nowMs)
{
    uint8_t byte;
    // Drops only bytes already due; later ones stay queued.
    while (takeByte(nowMs, &byte)) { }
}

double InstrumentSimulator::nextByteDueMs() const
{
    return m_output.empty() ? kInfinity : m_output.front().dueMs(m_output.front().taken);
}

// Time at which the first queued 0xF7 arrives, i.e. when the first complete sysex frame has
// arrived.
double InstrumentSimulator::nextFrameInMs() const
{
    for (const InByte& in : m_input)
        if (in.byte == 0xF7)
            return in.arrivalMs;
    return kInfinity;
}

double InstrumentSimulator::nextEventMs() const
{
    // For input, the end of the first complete frame, or the last queued byte when no frame end is
    // queued yet.
    const double arrival = m_input.empty() ? kInfinity : std::min(nextFrameInMs(), m_input.back().arrivalMs);
    return std::min({ arrival, m_deadline_ms, nextByteDueMs() });
}

// ---- messages from the PC ----

void InstrumentSimulator::handleByte(uint8_t b)
{
    // Real-time bytes are skipped without touching a frame or message in progress.
    if (b >= 0xF8)
        return; // real-time bytes may stand anywhere
    if (b == 0xF0) {
        if (m_in_sysex)
            unexpected(m_message, "frame cut short by a new F0");
        m_message.assign(1, b);
        m_in_sysex = true;
        // A sysex frame cancels any channel message still waiting for data bytes.
        m_message_need = 0;
        return;
    }
    if (m_in_sysex) {
        if (b == 0xF7) {
            m_message.push_back(b);
            m_in_sysex = false;
            const Bytes message = std::move(m_message);
            m_message.clear();
            handleMessage(message);
            return;
        }
        if (!(b & 0x80)) {
            m_message.push_back(b);
            // Frames over 0x10000 bytes are reported and dropped, so a missing end cannot grow the
            // buffer without limit.
            if (m_message.size() > 0x10000) {
                unexpected(m_message, "frame without end");
                m_message.clear();
                m_in_sysex = false;
            }
            return;
        }
        // The frame is abandoned, and the status byte falls through to be handled as the start of
        // a new message.
        Bytes broken = m_message;
        broken.push_back(b);
        unexpected(broken, "status byte inside a frame");
        m_in_sysex = false;
        m_message.clear();
    }
    if (b & 0x80) {
        // Outside a frame, 0xF1 to 0xF7, including a stray end byte, are reported and ignored.
        if (b >= 0xF1) {
            unexpected({ b }, "system message");
            return;
        }
        m_message.assign(1, b);
        const uint8_t kind = b & 0xF0;
        // Program change and channel pressure carry one data byte, other channel messages two.
        // Running status is not kept, so data after a complete message is reported.
        m_message_need = (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
        return;
    }
    if (m_message_need == 0) {
        unexpected({ b }, "data byte outside a message");
        return;
    }
    m_message.push_back(b);
    if (m_message.size() == m_message_need) {
        const Bytes message = std::move(m_message);
        m_message.clear();
        m_message_need = 0;
        handleMessage(message);
    }
}

void InstrumentSimulator::handleMessage(const Bytes& message)
{
    // Every complete message is logged before dispatch, including the ones later reported as
    // unexpected.
    m_from_pc.push_back(message);
    if (misbehaviour.echo)
        emit(message);
    if (message[0] != 0xF0) {
        m_channel_messages.push_back(message);
        // The PC's way to stop a dump it no longer wants.
        if ((message[0] & 0xF0) == 0x80 && message[1] == 30 && message[2] == 100 && sendingSample())
            abortDump();
        return;
    }
    if (message.size() >= 4 && message[1] == 0x7E)
        handleSampleDumpFrame(message);
    else if (message.size() >= 4 && message[1] == 0x01)
        handleMakerFrame(message);
    else
        unexpected(message, "unknown frame");
}

void InstrumentSimulator::handleSampleDumpFrame(const Bytes& frame)
{
    const uint8_t type = frame[3];
    const size_t n = frame.size();
    if (n == 6 && (type == sysex::kAck || type == sysex::kNak || type == sysex::kCancel || type == sysex::kWait)) {
        handleHandshake(type);
    } else if (type == sysex::kDumpRequest && n == 7) {
        // The slot number is two 7-bit bytes, low first: 3 and 0 give 3, 0 and 1 give 128.
        const int slot = frame[4] | frame[5] << 7;
        if (slot >= kSlots)
            return unexpected(frame, "sample dump request for a sample that does not exist");
        // Each ignored request uses up one from ignoreRequests; checks above this point fail
        // without using one up.
        if (ignoreThisRequest())
            return;
        // A new request ends a dump in progress before the reply starts.
        if (sendingSample())
            abortDump();
        ++m_counters.requestsAnswered;
        if (m_samples[slot].empty())
            emit(sysex::handshake(sysex::kCancel, channelByte, 0));
        else
            startSampleDump(slot);
    } else if (type == sysex::kHeader && n == 21) {
        handlePcHeader(frame);
    } else if (type == sysex::kPacket) {
        handlePcPacket(frame);
    } else {
        unexpected(frame, "unknown sample dump frame");
    }
}

void InstrumentSimulator::handleMakerFrame(const Bytes& frame)
{
    const size_t n = frame.size();
    const uint8_t command = frame[2];
    const uint8_t selection = frame[3];
    if (command == 0x00 && n == 5) {
        Bytes reply;
        if (selection < 0x10)
            reply = sysex::paramDump(selection, m_sound_rows[selection], kSoundRowBytes);
        else if (selection >= 0x40 && selection < 0x4C)
            reply = sysex::paramDump(selection, m_preset_rows[selection - 0x40], kPresetRowBytes);
        else if (selection >= 0x60 && selection < 0x70)
            reply = sysex::paramDump(selection, m_map_rows[selection - 0x60], kMapRowBytes);
        else
            return unexpected(frame, "dump request for an item that does not exist");
        if (ignoreThisRequest())
            return;
        if (sendingSample())
            abortDump();
        ++m_counters.requestsAnswered;
        double notBefore = 0;
        // Each late reply uses up one, and is held until lateReplyMs after now.
        if (misbehaviour.lateReplies > 0) {
            --misbehaviour.lateReplies;
            notBefore = m_now_ms + misbehaviour.lateReplyMs;
        }
        emit(reply, notBefore);
    } else if (command == 0x11 && n == 6 && selection == 0x7E && frame[4] == 0x12) {
        if (ignoreThisRequest())
            return;
        ++m_counters.deletes;
        // Clears every sample and received header, then acknowledges.
        for (int slot = 0; slot < kSlots; ++slot) {
            m_samples[slot].clear();
            m_received_headers[slot] = ReceivedHeader();
        }
        emit(sysex::handshake(sysex::kAck, channelByte, 0));
    } else if (command == 0x11 && selection >= 0x30 && selection < 0x40 && n == 5 + kSoundRowBytes) {
        std::memcpy(m_sound_rows[selection - 0x30], frame.data() + 4, kSoundRowBytes);
        ++m_counters.dumpsStored;
    } else if (command == 0x11 && selection >= 0x40 && selection < 0x4C && n == 5 + kPresetRowBytes) {
        std::memcpy(m_preset_rows[selection - 0x40], frame.data() + 4, kPresetRowBytes);
        ++m_counters.dumpsStored;
    } else if (command == 0x11 && selection >= 0x60 && selection < 0x70 && n == 5 + kMapRowBytes) {
        std::memcpy(m_map_rows[selection - 0x60], frame.data() + 4, kMapRowBytes);
        ++m_counters.dumpsStored;
    } else if (command == 0x7A && n == 5 && selection >= 1) {
        // The adapter's speed frame: its instrument side runs at the new speed from now on.
        m_dividers.push_back(selection);
        setByteRate(burstBytesPerSecond(selection));
    } else {
        unexpected(frame, "unknown maker frame");
    }
}

bool InstrumentSimulator::ignoreThisRequest()
{
    if (misbehaviour.ignoreRequests == 0)
        return false;
    --misbehaviour.ignoreRequests;
    return true;
}

// ---- sending a sample ----

void InstrumentSimulator::startSampleDump(int slot)
{
    m_slot = slot;
    m_position = 0;
    m_packet = 0;
    m_packet_in_dump = 0;
    ++m_dumps_started;
    // A loss run left unfinished from the previous dump does not carry into this one.
    if (m_losing) {
        // The run of lost packets was for the dump before.
        misbehaviour.losePacket = 0;
        m_losing = false;
    }
    // strayFrameDump counts down once per dump; the stray frame becomes due in the dump where it
    // has reached 1.
    m_stray_due = misbehaviour.strayFrameAfter >= 0 && misbehaviour.strayFrameDump <= 1;
    if (misbehaviour.strayFrameAfter >= 0 && misbehaviour.strayFrameDump > 1)
        --misbehaviour.strayFrameDump;
    m_last_packet_words = sysex::kWordsPerPacket;
    m_last_packet.clear();
    m_end_words = uint32_t(m_samples[slot].size());
    m_short_dump = false;
    // A dump is cut short only when the cut is below the sample's length, and each cut uses up one
    // of shortDumps.
    if (misbehaviour.shortDumps > 0 && misbehaviour.shortDumpWords < m_end_words) {
        --misbehaviour.shortDumps;
        m_short_dump = true;
        m_end_words = misbehaviour.shortDumpWords;
    }
    sendHeader();
}

void InstrumentSimulator::sendHeader()
{
    const int s = m_slot;
    const uint32_t begin = soundAddress(s, kBeginAddr);
    const bool status = soundByte(s, kSampleStatus) != 0;
    // Loop points are sent relative to begin, masked to 21 bits. Example: begin 0x1000, loop end
    // 0x1063 gives 0x63. With status zero both are sent as 0.
    const uint32_t loopStart = status ? (soundAddress(s, kSustainLoopStart) - begin) & 0x1FFFFF : 0;
    const uint32_t loopEnd = status ? (soundAddress(s, kSustainLoopEnd) - begin) & 0x1FFFFF : 0;
    uint32_t length = uint32_t(m_samples[s].size());
    // A wrong length is used first; once those run out, queued header lengths are used one per
    // header.
    if (misbehaviour.wrongLengthHeaders > 0) {
        --misbehaviour.wrongLengthHeaders;
        length = misbehaviour.wrongHeaderLength;
    } else if (!misbehaviour.headerLengths.empty()) {
        length = misbehaviour.headerLengths.front();
        misbehaviour.headerLengths.erase(misbehaviour.headerLengths.begin());
    }
    Bytes header = sysex::dumpHeader(
        channelByte, uint8_t(s), periodForRate(soundByte(s, kSampleRate)), length, loopStart, loopEnd);
    if (misbehaviour.headerDamage == HeaderDamage::LostStart)
        header.erase(header.begin(), header.begin() + 3);
    else if (misbehaviour.headerDamage == HeaderDamage::LostChannel)
        header.erase(header.begin() + 2);
    double end = emit(header);
    if (m_stray_due && misbehaviour.strayFrameAfter == 0) {
        maybeSendStrayFrame();
        end = std::max(end, m_out_free_ms);
    }
    m_state = State::HeaderSent;
    // The time-out runs from the end of the last byte sent, including a stray frame sent right
    // after the header.
    m_deadline_ms = end + headerAckTimeoutMs;
}

void InstrumentSimulator::maybeSendStrayFrame()
{
    if (!m_stray_due || misbehaviour.strayFrameAfter < 0 || uint32_t(misbehaviour.strayFrameAfter) != m_packet_in_dump)
        return;
    // Sent at most once: the trigger is cleared before the frame goes out.
    misbehaviour.strayFrameAfter = -1;
    emit(misbehaviour.strayFrame);
}

void InstrumentSimulator::sendNextPacket()
{
    const bool lastWasShort = m_last_packet_words < uint32_t(sysex::kWordsPerPacket);
    // Example: a short dump cut at 2N words, with N words per packet, sends two full packets and
    // then an empty one before going idle; a normal dump ends after the packet that reaches the
    // end.
    if (m_position >= m_end_words && (!m_short_dump || lastWasShort)) {
        m_state = State::Idle;
        m_deadline_ms = kInfinity;
        return;
    }
    // A short dump whose cut falls on a packet boundary still ends with a short (empty) packet.
    const uint32_t count = std::min<uint32_t>(sysex::kWordsPerPacket, m_end_words - m_position);
    Bytes packet = sysex::dataPacket(channelByte, m_packet, m_samples[m_slot].data() + m_position, count);
    m_position += count;
    m_last_packet_words = count;
    // Packet numbers wrap at 128, after 127 comes 0.
    m_packet = uint8_t((m_packet + 1) & 0x7F);
    ++m_counters.packetsSent;
    if (misbehaviour.otherSumEvery && m_counters.packetsSent % misbehaviour.otherSumEvery == 0) {
        uint8_t sum = 0;
        // The checksum is replaced by a plain 7-bit sum from index 1 up to just before it.
        for (size_t k = 1; k + 2 < packet.size(); ++k)
            sum = uint8_t(sum + packet[k]);
        packet[packet.size() - 2] = sum & 0x7F;
    }
    ++m_packet_in_dump;
    // Not cleared, so the same packet of every dump is garbled, by an amount that changes with the
    // number of dumps started.
    if (misbehaviour.garbledPacket == m_packet_in_dump && packet.size() > 7)
        packet[5] = uint8_t((packet[5] + 1 + m_dumps_started % 100) & 0x7F);
    if (misbehaviour.damagedPacket == m_packet_in_dump && packet.size() > 7) {
        misbehaviour.damagedPacket = 0;
        packet[5] ^= 0x01;
    }
    if (misbehaviour.channelShiftedPacket == m_packet_in_dump && packet.size() > 7) {
        misbehaviour.channelShiftedPacket = 0;
        packet[5] ^= channelByte;
    }
    // Removes the two bytes after the frame start, either on every damagedPacketEvery-th packet or
    // on every packet of rebuiltSlot.
    if ((misbehaviour.damagedPacketEvery && m_counters.packetsSent % misbehaviour.damagedPacketEvery == 0)
        || misbehaviour.rebuiltSlot == m_slot)
        packet.erase(packet.begin() + 1, packet.begin() + 3);
    // The damaged form is kept, so a resend after a NAK repeats the damage.
    m_last_packet = packet;
    if (misbehaviour.losePacket != 0 && misbehaviour.losePacket <= m_packet_in_dump) {
        // Lost on the line: the instrument sent it, and goes on.
        m_losing = true;
        // Example: losePacket 3 and lostPackets 2 lose packets 3 and 4; at 4, 4 + 1 - 3 = 2, which
        // ends the run.
        if (m_packet_in_dump + 1 - misbehaviour.losePacket >= std::max<uint32_t>(1, misbehaviour.lostPackets)) {
            misbehaviour.losePacket = 0;
            m_losing = false;
        }
        if (!misbehaviour.silent)
            m_out_free_ms = std::max(m_now_ms, m_out_free_ms) + double(packet.size()) * periodMs();
        m_state = State::PacketSent;
        m_deadline_ms = std::max(m_now_ms, m_out_free_ms) + packetTimeoutMs;
        // The sample counts as sent when its last packet goes out, lost or not; short dumps never
        // count.
        if (m_position >= m_end_words && !m_short_dump)
            ++m_counters.samplesSent;
        return;
    }
    sendPacket(packet);
    if (m_stray_due && misbehaviour.strayFrameAfter >= 0
        && uint32_t(misbehaviour.strayFrameAfter) == m_packet_in_dump) {
        maybeSendStrayFrame();
        // The deadline is moved past the stray frame so it does not time out while the stray is on
        // the line.
        m_deadline_ms = std::max(m_now_ms, m_out_free_ms) + packetTimeoutMs;
    }
    if (m_position >= m_end_words && !m_short_dump)
        ++m_counters.samplesSent;
}

void InstrumentSimulator::sendPacket(const Bytes& packet)
{
    const double end = emit(packet);
    m_state = State::PacketSent;
    m_deadline_ms = end + packetTimeoutMs;
}

// Only the state changes; the next request sets the position and packet numbers again.
void InstrumentSimulator::abortDump()
{
    ++m_counters.aborted;
    m_state = State::Idle;
    m_deadline_ms = kInfinity;
}

void InstrumentSimulator::handleHandshake(uint8_t type)
{
    switch (m_state) {
    case State::HeaderSent:
    case State::PacketSent:
    case State::Paused:
        if (type == sysex::kAck) {
            sendNextPacket();
        } else if (type == sysex::kNak) {
            ++m_counters.packetsResent;
            // Before the first packet the saved packet is empty, so a NAK repeats the header.
            if (m_last_packet.empty())
                sendHeader();
            else
                sendPacket(m_last_packet);
        } else if (type == sysex::kWait) {
            // A wait pauses with no time-out; only another handshake resumes or ends the dump.
            m_state = State::Paused;
            m_deadline_ms = kInfinity;
        } else {
            // A cancel, or any handshake type not handled above, ends the dump.
            abortDump();
        }
        return;
    case State::Receiving:
        if (type == sysex::kCancel) {
            m_state = State::Idle;
            return;
        }
        break;
    case State::Idle:
        break;
    }
    // Counts handshakes that no current state expects.
    ++m_counters.strayHandshakes;
}

// ---- receiving a sample ----

void InstrumentSimulator::handlePcHeader(const Bytes& frame)
{
    const int slot = frame[4] | frame[5] << 7;
    if (slot >= kSlots || frame[6] != 0x0C)
        return unexpected(frame, "header for a sample that does not exist or not of 12 bits");
    if (ignoreThisRequest())
        return;
    if (sendingSample())
        abortDump();
    ReceivedHeader& header = m_received_headers[slot];
    header.valid = true;
    header.periodNs = sysex::field21(frame, 7);
    header.lengthWords = sysex::field21(frame, 10);
    header.loopStart = sysex::field21(frame, 13);
    header.loopEnd = sysex::field21(frame, 16);
    m_slot = slot;
    // The length is capped at slot capacity; a zero length is acknowledged and leaves the state
    // idle.
    m_receive_length = std::min(header.lengthWords, kSlotCapacityWords);
    m_samples[slot].clear();
    m_samples[slot].reserve(m_receive_length);
    m_state = m_receive_length ? State::Receiving : State::Idle;
    m_deadline_ms = kInfinity;
    emit(sysex::handshake(misbehaviour.waitOnly ? sysex::kWait : sysex::kAck, channelByte, 0));
}

void InstrumentSimulator::handlePcPacket(const Bytes& frame)
{
    if (m_state != State::Receiving)
        return unexpected(frame, "data packet without a header");
    if (frame.size() != sysex::kPacketBytes)
        return unexpected(frame, "data packet of the PC not 127 bytes long");
    const uint8_t packet = frame[4];
    // A bad checksum is answered with NAK, or WAIT in waitOnly mode, for that packet number, and
    // nothing is stored.
    if (sysex::packetChecksum(frame) != frame[frame.size() - 2]) {
        ++m_counters.checksumErrors;
        emit(sysex::handshake(misbehaviour.waitOnly ? sysex::kWait : sysex::kNak, channelByte, packet));
        return;
    }
    // The PC always sends 60 words; past the length they are padding.
    std::vector<uint16_t>& slot = m_samples[m_slot];
    for (uint16_t w : sysex::packetWords(frame))
        if (slot.size() < m_receive_length)
            slot.push_back(w);
    emit(sysex::handshake(misbehaviour.waitOnly ? sysex::kWait : sysex::kAck, channelByte, packet));
    // Reaching the length ends receiving; packets after that are reported as lacking a header.
    if (slot.size() >= m_receive_length) {
        ++m_counters.samplesReceived;
        m_state = State::Idle;
    }
}

// ---- failures ----

void InstrumentSimulator::unexpected(const Bytes& frame, const char* why)
{
    const std::string text = std::string(why) + ": " + sysex::hex(frame);
    std::fprintf(stderr, "instrument simulator: unexpected %s\n", text.c_str());
    m_unexpected.push_back(text);
    // With this set, each unexpected frame also fails the running test.
    if (m_fail_on_unexpected)
        ADD_FAILURE() << "instrument simulator: unexpected " << text;
}
