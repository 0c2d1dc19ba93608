/*
 * Connects the fake MIDI ports and fake serial port handed to the program with an
 * InstrumentSimulator, all in virtual time read from a FakeClock. Both fakes hold the same State
 * through a shared_ptr, and every access takes its mutex. The program's bytes pass through
 * State::fromProgram, which records them and queues them at the simulator with the current clock
 * time. Replies come back one byte per SimSerial::read, or as whole messages that pump hands to
 * the stored input handler. The fault setters write fields of State that send, takeOutputFault and
 * outputSettled read.
 */
#include "InMemoryLink.h"

#include <algorithm>
#include <mutex>

// Shared by the link and the fakes the program owns, so neither outlives what it points to
// unnoticed: the link's destructor cuts the fakes off.
struct InMemoryLink::State {
    std::mutex mutex;
    // Set to null by the link's destructor while the fakes may still hold State, so each use
    // checks it first.
    InstrumentSimulator* sim;
    // Unlike sim, this is never cleared, so the clock must outlive the fakes as well as the link.
    FakeClock* clock;
    // Set by setInputHandler and cleared by the ports' destructor; pump copies it under the lock
    // and calls the copy outside it.
    MidiPorts::InputHandler handler;
    bool inputOpen = false;
    bool outputOpen = false;
    bool serialOpen = false;
    bool midiOpenFails = false;
    bool serialOpenFails = false;
    // A loss the MIDI output reports once, from message faultFrom on, when the clock reaches
    // faultAtMs; noFault when none is due.
    static constexpr uint64_t noFault = UINT64_MAX;
    uint64_t faultFrom = noFault;
    uint64_t faultAtMs = 0;
    int loseCount = 0; // the next messages handed over that never reach the simulator ...
    std::function<bool(const sysex::Bytes&)> loseWhich; // ... among those for which this holds ...
    uint64_t loseReportAfterMs = 0; // ... and how long after the first the loss is reported
    uint64_t midiSent = 0; // messages handed to the MIDI output
    uint64_t stalledUntilMs = 0; // the MIDI server stands still until this time
    uint64_t unsettledUntilMs = 0; // the MIDI output does not settle before this time
    uint32_t baud = 0;
    // Starts at all ones so the first pump does not count as a repeat at the same clock time.
    uint64_t lastPumpMs = ~uint64_t(0);
    // Holds delivered and lost MIDI messages as well as serial writes, so a test sees everything
    // the program tried to send.
    std::vector<sysex::Bytes> sent;

    // Caller holds the mutex. The message is recorded even when the simulator is gone, and the
    // simulator is given the clock time of the hand-over.
    void fromProgram(const uint8_t* bytes, size_t count)
    {
        sent.emplace_back(bytes, bytes + count);
        if (sim)
            sim->fromPc(bytes, count, double(clock->nowMs()));
    }
};

namespace {

using State = InMemoryLink::State;

class SimPorts : public MidiPorts {
public:
    explicit SimPorts(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }
    // Clearing the handler stops pump from calling into a receiver that goes away along with these
    // ports.
    ~SimPorts() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->inputOpen = m_state->outputOpen = false;
        m_state->handler = nullptr;
    }
    std::vector<std::string> inputNames() override { return { "Vestrik Simulator" }; }
    std::vector<std::string> outputNames() override { return { "Vestrik Simulator" }; }
    bool openInput(unsigned port, const std::string&) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // A failed open also clears the flag, so a port that was open before stays closed after a
        // failed reopen.
        m_state->inputOpen = port == 0 && !m_state->midiOpenFails;
        return m_state->inputOpen;
    }
    bool openOutput(unsigned port, const std::string&) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->outputOpen = port == 0 && !m_state->midiOpenFails;
        return m_state->outputOpen;
    }
    void closeInput() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->inputOpen = false;
    }
    void closeOutput() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->outputOpen = false;
    }
    bool send(const uint8_t* bytes, size_t count) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (!m_state->outputOpen)
            return false;
        // The number is taken before any branch, so lost messages use up numbers too. For example,
        // three messages sent during a stall get 0, 1 and 2, and a fault from 0 is reported.
        const uint64_t number = m_state->midiSent++;
        const sysex::Bytes message(bytes, bytes + count);
        if (m_state->clock->nowMs() < m_state->stalledUntilMs) {
            // Lost when the server runs again, and reported then.
            m_state->sent.push_back(message);
            // A pending earlier fault keeps its smaller number and its report time; later messages
            // lost in the same stall join it.
            if (m_state->faultFrom == State::noFault) {
                m_state->faultFrom = number;
                m_state->faultAtMs = m_state->stalledUntilMs;
            }
            return true;
        }
        // Only messages that match take from loseCount; those that do not match are delivered and
        // leave the count alone.
        if (m_state->loseCount > 0 && (!m_state->loseWhich || m_state->loseWhich(message))) {
            --m_state->loseCount;
            m_state->sent.push_back(message);
            // Example: loseOutput(2, 50) at t=100 with midiSent at 5 loses messages 5 and 6 and
            // reports one fault from 5 at t=150. With kNeverReported the loss is silent.
            if (m_state->faultFrom == State::noFault && m_state->loseReportAfterMs != InMemoryLink::kNeverReported) {
                m_state->faultFrom = number;
                m_state->faultAtMs = m_state->clock->nowMs() + m_state->loseReportAfterMs;
            }
            return true;
        }
        m_state->fromProgram(bytes, count);
        return true;
    }
    uint64_t sentCount() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->midiSent;
    }
    // Reports a pending fault once, and only when its time has come; the fault is cleared, so a
    // second call returns false until a new loss happens.
    bool takeOutputFault(uint64_t* firstLost) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_state->faultFrom == State::noFault || m_state->clock->nowMs() < m_state->faultAtMs)
            return false;
        if (firstLost)
            *firstLost = m_state->faultFrom;
        m_state->faultFrom = State::noFault;
        return true;
    }
    bool outputSettled() override
    {
        // A loss still to be reported keeps the output unsettled, as a server's would.
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const uint64_t now = m_state->clock->nowMs();
        return now >= m_state->unsettledUntilMs && now >= m_state->stalledUntilMs
            && (m_state->faultFrom == State::noFault || now >= m_state->faultAtMs);
    }
    void setInputHandler(InputHandler handler) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->handler = std::move(handler);
    }

private:
    std::shared_ptr<State> m_state;
};

// Holds no file descriptor (m_port stays -1), so the base destructor closes nothing.
class SimSerial : public CSerial {
public:
    explicit SimSerial(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }
    ~SimSerial() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->serialOpen = false;
    }
    // The name and speed are ignored. A second open without a close fails with SerialAlreadyOpen,
    // and injected failures return a fixed error code while the port stays closed.
    long open(const char*, uint32_t, uint32_t, bool) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_state->serialOpen)
            return m_last_error = SerialAlreadyOpen;
        if (m_state->serialOpenFails)
            return m_last_error = 2;
        m_state->serialOpen = true;
        m_event_mask = EvBreak | EvErr | EvRxChar;
        return m_last_error = SerialOk;
    }
    long close() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->serialOpen = false;
        return m_last_error = SerialOk;
    }
    // Only records the speed. The simulator's pace changes only through the speed frames it
    // receives.
    long setup(uint32_t baud, uint8_t, uint8_t, uint8_t) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (!m_state->serialOpen)
            return m_last_error = SerialInvalidHandle;
        m_state->baud = baud;
        return m_last_error = SerialOk;
    }
    // The mask is stored even while the port is closed, but the call reports SerialInvalidHandle.
    long setEventMask(uint32_t mask) override
    {
        m_event_mask = mask;
        return m_last_error = isOpen() ? SerialOk : SerialInvalidHandle;
    }
    long setHandshaking() override { return m_last_error = isOpen() ? SerialOk : SerialInvalidHandle; }
    long setReadTimeouts() override { return m_last_error = isOpen() ? SerialOk : SerialInvalidHandle; }
    // written is zeroed first, so a failed write reports no bytes.
    long write(const void* data, uint32_t length, uint32_t* written, void*, uint32_t) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (written)
            *written = 0;
        if (!m_state->serialOpen)
            return m_last_error = SerialInvalidHandle;
        m_state->fromProgram(static_cast<const uint8_t*>(data), length);
        if (written)
            *written = length;
        return m_last_error = SerialOk;
    }
    // Returns at most one byte per call, whatever length is. Example: with nothing due and
    // timeoutMs 5, the clock moves 5 ms and the read tries once more, returning SerialOk with no
    // bytes if nothing came.
    long read(void* buffer, uint32_t length, uint32_t* bytesRead, void*, uint32_t timeoutMs) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (bytesRead)
            *bytesRead = 0;
        if (!m_state->serialOpen)
            return m_last_error = SerialInvalidHandle;
        // Neither case moves the clock.
        if (length == 0 || !m_state->sim)
            return m_last_error = SerialOk;
        uint8_t* out = static_cast<uint8_t*>(buffer);
        if (takeDue(out))
            return ok(bytesRead);
        // Nothing waiting: the read's time-out passes in virtual time, then what came is taken.
        m_state->clock->advance(timeoutMs == kInfinite ? 1000 : timeoutMs);
        if (takeDue(out))
            return ok(bytesRead);
        return m_last_error = SerialOk;
    }
    long purge() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (!m_state->serialOpen)
            return m_last_error = SerialInvalidHandle;
        // Only bytes already at the port are discarded; the instrument keeps sending.
        if (m_state->sim)
            m_state->sim->discardOutput(double(m_state->clock->nowMs()));
        return m_last_error = SerialOk;
    }
    bool isOpen() const override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->serialOpen;
    }

private:
    // Caller holds the lock and has checked sim. The simulator first processes what has arrived by
    // now, so replies those bytes trigger can be taken in the same call.
    bool takeDue(uint8_t* out)
    {
        const double now = double(m_state->clock->nowMs());
        m_state->sim->advance(now);
        return m_state->sim->takeByte(now, out);
    }
    long ok(uint32_t* bytesRead)
    {
        if (bytesRead)
            *bytesRead = 1;
        return m_last_error = SerialOk;
    }
    std::shared_ptr<State> m_state;
};

} // namespace

InMemoryLink::InMemoryLink(InstrumentSimulator& sim, FakeClock& clock)
    : m_state(std::make_shared<State>())
{
    m_state->sim = &sim;
    m_state->clock = &clock;
}

// The fakes keep State alive; after this they still answer but stop forwarding to the simulator.
InMemoryLink::~InMemoryLink()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->sim = nullptr;
}

std::unique_ptr<MidiPorts> InMemoryLink::makeMidiPorts() { return std::make_unique<SimPorts>(m_state); }

std::unique_ptr<CSerial> InMemoryLink::makeSerial() { return std::make_unique<SimSerial>(m_state); }

void InMemoryLink::pump()
{
    std::vector<sysex::Bytes> due;
    MidiPorts::InputHandler handler;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (!m_state->sim)
            return;
        const double now = double(m_state->clock->nowMs());
        m_state->sim->advance(now);
        // While the server is stalled, the instrument's output stays queued in the simulator and
        // is delivered once the stall ends.
        if (m_state->clock->nowMs() < m_state->stalledUntilMs) {
            // The instrument's messages wait for the server.
        } else if (m_state->inputOpen) {
            sysex::Bytes message;
            while (m_state->sim->takeMessage(now, &message))
                due.push_back(message);
            handler = m_state->handler;
        } else if (!m_state->serialOpen) {
            m_state->sim->discardOutput(now);
        }
    }
    // The handler appends to the program's ring; it is called without this link's lock.
    if (handler)
        for (const sysex::Bytes& message : due)
            handler(message.data(), message.size());
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Example: two pumps at t=10 that deliver nothing move the clock to 11 on the second, so a
    // loop of pumps cannot spin without time passing.
    if (due.empty() && m_state->clock->nowMs() == m_state->lastPumpMs)
        m_state->clock->advance(1);
    m_state->lastPumpMs = m_state->clock->nowMs();
}

void InMemoryLink::reportOutputFault()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // With no message sent yet, the fault names message 0.
    reportOutputFaultLocked(m_state->midiSent ? m_state->midiSent - 1 : 0);
}

void InMemoryLink::reportOutputFault(uint64_t first)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    reportOutputFaultLocked(first);
}

void InMemoryLink::reportOutputFaultLocked(uint64_t first)
{
    // min keeps the earliest lost message when a fault is already pending, but the report time
    // becomes now in either case.
    m_state->faultFrom = std::min(m_state->faultFrom, first);
    m_state->faultAtMs = m_state->clock->nowMs();
}

// Replaces any earlier loss setting; a count of 0 turns loss off.
void InMemoryLink::loseOutput(int count, uint64_t reportAfterMs, std::function<bool(const sysex::Bytes&)> which)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->loseCount = count;
    m_state->loseReportAfterMs = reportAfterMs;
    m_state->loseWhich = std::move(which);
}

uint64_t InMemoryLink::midiSentCount() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->midiSent;
}

void InMemoryLink::stall(uint64_t ms)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Measured from now, and replaces any earlier stall instead of extending it.
    m_state->stalledUntilMs = m_state->clock->nowMs() + ms;
}

void InMemoryLink::holdOutputUnsettled(uint64_t ms)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->unsettledUntilMs = m_state->clock->nowMs() + ms;
}

void InMemoryLink::setMidiOpenFails(bool fails)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->midiOpenFails = fails;
}

void InMemoryLink::setSerialOpenFails(bool fails)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->serialOpenFails = fails;
}

// Returns a copy, so later sends do not change what the caller holds.
std::vector<sysex::Bytes> InMemoryLink::sent() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->sent;
}

void InMemoryLink::clearSent()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->sent.clear();
}

bool InMemoryLink::midiOpen() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->inputOpen && m_state->outputOpen;
}

bool InMemoryLink::serialOpen() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->serialOpen;
}

uint32_t InMemoryLink::serialBaud() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->baud;
}
