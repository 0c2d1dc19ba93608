// What every transfer procedure shares: the starts, the step dispatch, the wait with its time-out
// and three tries, "No response", the burst speed switch, the end of a procedure, the progress
// requests and the rate estimate, and the online sends asked for while a procedure runs.

#include "app/Log.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {
// Separator lines written to the log when a procedure finishes.
const char* const kDashes = "-----------------------------------------";
const char* const kFinished = "----------------FINISHED----------------";
// Note number sent as a note on and a note off by the sample-moving starts before they begin.
constexpr uint8_t kKey = 40;
} // namespace

// ---------------------------------------------------------------- starts (GUI thread)

bool InstrumentMemory::procedureRunning() const
{
    // A procedure counts as running while the mode is set or while the shared busy flag, when one
    // was given, is nonzero; a remembered send alone does not count.
    return m_mode_u32.load() != 0 || (m_busy_flag_p && m_busy_flag_p->load() != 0);
}

// Returns true, and logs the refusal under the caller's name, only when a procedure runs; callers
// hold the image lock for the check.
bool InstrumentMemory::refuseWhileRunning(const char* name)
{
    if (!procedureRunning())
        return false;
    // Resetting the state or reopening the link under a running procedure would break it.
    logMessage("%s refused: a transfer is running", name);
    return true;
}

// An open link is closed and opened again, so each start that uses this begins on a freshly opened
// port; the result is open()'s, false without a MIDI interface.
bool InstrumentMemory::reopenLink()
{
    if (!m_midi_p)
        return false;
    if (m_midi_p->isOpen())
        m_midi_p->close();
    return m_midi_p->open();
}

// Unlike reopenLink, an open link is left as it is; *opened tells the caller whether this call did
// the opening, and the result is whether the link is open afterwards.
bool InstrumentMemory::openLinkIfClosed(bool* opened)
{
    *opened = false;
    if (!m_midi_p)
        return false;
    if (!m_midi_p->isOpen()) {
        m_midi_p->open();
        *opened = m_midi_p->isOpen();
    }
    return m_midi_p->isOpen();
}

// The image lock covers only the running check; it is released before the link is reopened, and
// the start takes it again for its own setup.
bool InstrumentMemory::prepareStart(const char* name)
{
    {
        ImageLock lock(*this);
        if (refuseWhileRunning(name))
            return false;
    }
    return reopenLink(); // no lock across open(): it may show a message box
}

// Remembered means a procedure runs and the request waits for startNextPendingSend; Ready means
// the link is open now; NoLink means it could not be opened.
InstrumentMemory::OnlineStart InstrumentMemory::prepareOnlineStart(uint32_t mode, uint8_t item, bool* opened)
{
    {
        ImageLock lock(*this);
        if (procedureRunning()) {
            rememberPending(mode, item);
            return OnlineStart::Remembered;
        }
    }
    return openLinkIfClosed(opened) ? OnlineStart::Ready : OnlineStart::NoLink;
}

// Reset::A clears all counters including the total words; Reset::B does the same but keeps the
// total and leaves the reply timer unstarted; Reset::C keeps the rate, loop, word counters and
// frame end and only sets the item.
void InstrumentMemory::resetTransfer(Reset kind, uint8_t item)
{
    // Cleared for every kind, so burstSpeedAtStart sends the speed once in each procedure.
    m_baud_set_u8 = 0;
    if (kind != Reset::B)
        m_reply_timer.start();
    if (kind == Reset::C) {
        m_item_u8 = item;
    } else {
        m_rate_f32 = 0.0f;
        m_loop_u8 = 0;
        m_words_done_u32 = 0;
        if (kind == Reset::A)
            m_total_words_u32 = 0;
        m_item_u8 = 0;
        m_frame_end_u8 = 0;
    }
    m_step_u16 = 0;
    m_retry_u8 = 0;
    m_rx_index_u16 = 0;
    m_invalid_count_u16 = 0;
    m_result_u32 = 0;
    m_frame_type_u32 = 0;
    m_receptions_u8 = 0;
    m_received_packets.startProcedure();
    m_other_sum_b = false;
    m_records_arrived_u16 = 0;
    m_disagreeing_reading.clear();
    m_confirmed_reading.clear();
    m_fetch_record_b = false;
    m_packet_repaired_b = false;
    // A loss of output before this procedure is not this procedure's.
    if (m_midi_p)
        m_midi_p->takeOutputFault();
    forgetUnacknowledged();
}

// Called last by each start, with the image lock held and the transfer state already reset; the
// nonzero mode is what makes procedureRunning true and runTransferStep dispatch.
void InstrumentMemory::begin(uint32_t mode)
{
    m_started_mode_u32 = mode;
    m_mode_u32 = mode;
    // The worker sleeps between procedures.
    if (m_midi_p)
        m_midi_p->wake();
}

// The same item asked for twice sets one bit and is sent once, though the counter rises twice and
// stops at 255; an item of 16 or more sets no bit, since the mask is cut to 16 bits.
void InstrumentMemory::rememberPending(uint32_t mode, uint8_t item)
{
    if (m_pending_u8 < 0xFF)
        ++m_pending_u8;
    switch (mode) {
    case ModeSendPresetOnline:
        m_pending_sends.presets |= uint16_t(1u << item);
        break;
    case ModeSendSoundOnline:
        m_pending_sends.sounds |= uint16_t(1u << item);
        break;
    case ModeSendMapOnline:
        m_pending_sends.maps |= uint16_t(1u << item);
        break;
    // Any other mode, as from startSendSoundParameters, sets one flag that startNextPendingSend
    // turns back into ModeSendSoundParameters.
    default:
        m_pending_sends.allSounds = true;
        break;
    }
}

void InstrumentMemory::forgetPending(uint32_t mode, uint8_t item)
{
    switch (mode) {
    case ModeSendPresetOnline:
        m_pending_sends.presets &= uint16_t(~(1u << item));
        break;
    case ModeSendSoundOnline:
        m_pending_sends.sounds &= uint16_t(~(1u << item));
        break;
    case ModeSendMapOnline:
        m_pending_sends.maps &= uint16_t(~(1u << item));
        break;
    default:
        m_pending_sends.allSounds = false;
        break;
    }
}

bool InstrumentMemory::startTransfer2PC()
{
    if (!prepareStart("start transfer2PC"))
        return false;
    ImageLock lock(*this);
    logMessage("start transfer2PC");
    m_midi_p->sendNoteOn(kKey, 1);
    m_midi_p->sendNoteOff(kKey, 1);
    // Kept before clearMemory empties the image, so noResponse can put the old bank back if the
    // receive fails.
    keepImageForReceive();
    clearMemory();
    postUi(UiRequest::UpdateAllViews);
    m_total_timer.start();
    resetTransfer(Reset::A, 0);
    begin(ModeTransfer2PC);
    return true;
}

bool InstrumentMemory::startTransferParameter2PC()
{
    if (!prepareStart("start transfer Parameter2PC"))
        return false;
    ImageLock lock(*this);
    logMessage("start transfer Parameter2PC");
    keepImageForReceive();
    postUi(UiRequest::UpdateAllViews);
    resetTransfer(Reset::A, 0);
    begin(ModeTransferParameter2PC);
    return true;
}

bool InstrumentMemory::startTransferParameter2Vestrik()
{
    if (!prepareStart("start transferParameter2Vestrik"))
        return false;
    ImageLock lock(*this);
    logMessage("start transferParameter2Vestrik");
    resetTransfer(Reset::A, 0);
    begin(ModeTransferParameter2Vestrik);
    return true;
}

// Unlike the other full starts, this one is remembered rather than refused while a procedure runs,
// and it reopens the link as prepareStart does.
bool InstrumentMemory::startSendSoundParameters()
{
    {
        ImageLock lock(*this);
        if (procedureRunning()) {
            rememberPending(ModeSendSoundParameters, 0);
            return false;
        }
    }
    if (!reopenLink())
        return false;
    ImageLock lock(*this);
    logMessage("start transferParameter2Vestrik");
    resetTransfer(Reset::A, 0);
    begin(ModeSendSoundParameters);
    return true;
}

bool InstrumentMemory::startTransfer2Vestrik()
{
    if (!prepareStart("start transfer2Vestrik"))
        return false;
    ImageLock lock(*this);
    logMessage("start transfer2Vestrik");
    m_midi_p->sendNoteOn(kKey, 1);
    m_midi_p->sendNoteOff(kKey, 1);
    m_total_timer.start();
    resetTransfer(Reset::B, 0);
    uint32_t total = 0;
    for (uint8_t s = 0; s < kSoundCount; ++s)
        total += sampleExtentWords(s);
    // Reset::B kept the old total; it is replaced by the sum of every slot's extent, which
    // remainingSeconds counts down from.
    m_total_words_u32 = total;
    begin(ModeTransfer2Vestrik);
    return true;
}

bool InstrumentMemory::startGetSample(uint8_t sound)
{
    // The sound is checked before the link is touched, so an out-of-range request leaves the port
    // as it was.
    if (sound >= kSoundCount)
        return false;
    if (!prepareStart("start getSample"))
        return false;
    ImageLock lock(*this);
    m_midi_p->sendNoteOn(kKey, 1);
    m_midi_p->sendNoteOff(kKey, 1);
    m_total_timer.start();
    keepImageForReceive();
    resetTransfer(Reset::C, sound);
    begin(ModeGetSample);
    return true;
}

bool InstrumentMemory::startGetSound(uint8_t sound)
{
    if (sound >= kSoundCount)
        return false;
    if (!prepareStart("start getSound"))
        return false;
    ImageLock lock(*this);
    resetTransfer(Reset::C, sound);
    begin(ModeGetSound);
    return true;
}

bool InstrumentMemory::startSendPresetOnline(uint8_t preset)
{
    if (preset >= kPresetCount)
        return false;
    bool opened = false;
    const OnlineStart start = prepareOnlineStart(ModeSendPresetOnline, preset, &opened);
    if (start != OnlineStart::Ready)
        return start == OnlineStart::Remembered;
    ImageLock lock(*this);
    resetTransfer(Reset::C, preset);
    begin(ModeSendPresetOnline);
    return true;
}

bool InstrumentMemory::startSendSoundOnline(uint8_t sound)
{
    if (sound >= kSoundCount)
        return false;
    bool opened = false;
    const OnlineStart start = prepareOnlineStart(ModeSendSoundOnline, sound, &opened);
    if (start != OnlineStart::Ready)
        return start == OnlineStart::Remembered;
    ImageLock lock(*this);
    m_midi_p->flushInput();
    m_stereo_partner_u8 = m_options_au8[0] == 1 ? 1 : 0;
    resetTransfer(Reset::C, sound);
    begin(ModeSendSoundOnline);
    return true;
}

bool InstrumentMemory::startSendMapOnline(uint8_t map)
{
    if (map >= kMapCount)
        return false;
    bool opened = false;
    const OnlineStart start = prepareOnlineStart(ModeSendMapOnline, map, &opened);
    if (start != OnlineStart::Ready)
        return start == OnlineStart::Remembered;
    ImageLock lock(*this);
    if (opened)
        logMessage("MIDI device opened");
    m_stereo_partner_u8 = m_options_au8[0] == 1 ? 1 : 0;
    resetTransfer(Reset::C, map);
    begin(ModeSendMapOnline);
    return true;
}

// Starts one remembered send: sounds before maps before presets, each lowest item first, and the
// all-sounds flag last. The item is forgotten under the lock before its start runs; if a procedure
// began in between, that start remembers it again.
bool InstrumentMemory::startNextPendingSend()
{
    uint32_t mode = 0;
    uint8_t item = 0;
    {
        ImageLock lock(*this);
        if (procedureRunning() || m_pending_sends.empty())
            return false;
        auto lowest = [](uint16_t bits) {
            uint8_t n = 0;
            while (!(bits & (1u << n)))
                ++n;
            return n;
        };
        if (m_pending_sends.sounds) {
            mode = ModeSendSoundOnline;
            item = lowest(m_pending_sends.sounds);
        } else if (m_pending_sends.maps) {
            mode = ModeSendMapOnline;
            item = lowest(m_pending_sends.maps);
        } else if (m_pending_sends.presets) {
            mode = ModeSendPresetOnline;
            item = lowest(m_pending_sends.presets);
        } else {
            mode = ModeSendSoundParameters;
        }
        forgetPending(mode, item);
    }
    switch (mode) {
    case ModeSendSoundOnline:
        return startSendSoundOnline(item);
    case ModeSendMapOnline:
        return startSendMapOnline(item);
    case ModeSendPresetOnline:
        return startSendPresetOnline(item);
    default:
        return startSendSoundParameters();
    }
}

void InstrumentMemory::dropPendingSends() { dropPendingSendsLocked(); }

// Logs what is dropped with items counted from 1, so sound bits 0 and 2 read as sound 1, sound 3,
// then clears every pending send.
void InstrumentMemory::dropPendingSendsLocked()
{
    if (m_pending_sends.empty())
        return;
    std::string items;
    auto list = [&](const char* kind, uint16_t bits) {
        for (int n = 0; n < 16; ++n)
            if (bits & (1u << n))
                items += std::string(items.empty() ? "" : ", ") + kind + " " + std::to_string(n + 1);
    };
    list("sound", m_pending_sends.sounds);
    list("map", m_pending_sends.maps);
    list("preset", m_pending_sends.presets);
    if (m_pending_sends.allSounds)
        items += std::string(items.empty() ? "" : ", ") + "all sounds";
    logMessage("pending sends dropped: %s", items.c_str());
    m_pending_sends = PendingSends();
}

PendingSends InstrumentMemory::pendingSends() const { return m_pending_sends; }

// ---------------------------------------------------------------- steps (worker thread)

void InstrumentMemory::waitForTimer(const Stopwatch& timer, long limitMs, bool strictlyMore)
{
    // Bytes still in the ring (a flood cut short by the receiver's limit) are for the next step.
    if (m_midi_p && m_midi_p->hasInput())
        return;
    // The deadline is the timer's start plus the limit, one more when strictlyMore: started at
    // 1000 ms with a 500 ms limit it is 1501, the first time at which time() > 500 holds. A
    // negative limit counts as 0.
    const uint64_t deadline = timer.startedAtMs() + uint64_t(std::max<long>(0, limitMs)) + (strictlyMore ? 1 : 0);
    // Several waits in one step keep the earliest deadline; runTransferStep clears both fields
    // before each step.
    m_wait_until_ms = m_step_waits_b ? std::min(m_wait_until_ms, deadline) : deadline;
    m_step_waits_b = true;
}

namespace {
// The procedures that bring the image to the instrument. Their dumps are not acknowledged, so a
// loss on the link would go unnoticed by the protocol.
bool sendsToInstrument(uint32_t mode)
{
    return mode == ModeTransfer2Vestrik || mode == ModeSendPresetOnline || mode == ModeSendSoundOnline
        || mode == ModeSendMapOnline || mode == ModeTransferParameter2Vestrik || mode == ModeSendSoundParameters;
}
} // namespace

// Polls in steps of 5 ms, with the image lock released by pause, for at most 2000 ms; a stall that
// long ends the procedure through outputLost. A reported loss goes to sendAgainAfterLoss, and when
// that returns false so does this.
bool InstrumentMemory::outputReachedInstrument()
{
    if (!m_midi_p)
        return true;
    // The MIDI server passes a message on within a few of its cycles; a server that stalls
    // reports what it lost once it runs again. One that does not come back is a lost link.
    for (uint32_t waited = 0; !m_midi_p->outputSettled(); waited += 5) {
        if (waited >= 2000) {
            outputLost();
            return false;
        }
        pause(5);
    }
    uint64_t first = 0;
    if (m_midi_p->takeOutputFault(&first) && !sendAgainAfterLoss(first))
        return false;
    // Settled: nothing sent so far can be reported lost any more.
    forgetUnacknowledged();
    return true;
}

void InstrumentMemory::outputLost()
{
    logMessage("MIDI output stalled: what was sent may not have reached the instrument");
    noResponse();
}

// Each step starts with no deadline, and waits inside the step set one. For sending modes a loss
// reported since the last step is handled first, and the step is skipped when sendAgainAfterLoss
// returns false.
void InstrumentMemory::runTransferStep()
{
    m_step_waits_b = false;
    m_wait_until_ms = kNoDeadline;
    uint64_t firstLost = 0;
    if (sendsToInstrument(m_mode_u32.load()) && m_midi_p && m_midi_p->takeOutputFault(&firstLost)
        && !sendAgainAfterLoss(firstLost))
        return;
    switch (m_mode_u32.load()) {
    case ModeIdle:
        // Nothing runs: only a start gives the worker something to do.
        m_step_waits_b = true;
        return;
    case ModeTransfer2PC:
        return transfer2PC();
    case ModeTransfer2Vestrik:
        return transfer2Vestrik();
    case ModeSendPresetOnline:
        return sendPresetOnline();
    case ModeSendSoundOnline:
        return sendSoundOnline();
    case ModeSendMapOnline:
        return sendMapOnline();
    case ModeTransferParameter2PC:
        return transferParameter2PC();
    case ModeGetSample:
        return getSample();
    case ModeGetSound:
        return getSound();
    case ModeTransferParameter2Vestrik:
        return transferParameter2Vestrik();
    case ModeSendSoundParameters:
        return sendSoundParameters();
    // An unknown mode is treated as idle and the kept image is released.
    default:
        m_mode_u32 = 0;
        dropKeptImage();
        return;
    }
}

void InstrumentMemory::abandonProcedure()
{
    m_mode_u32 = 0;
    // Nothing is handed to the windows any more: the program is closing.
    putBackImage();
}

// The caller must hold m_image_mutex: it is released for the sleep so other threads can use the
// image, and held again on return. The clock is m_clock_p when set, else the system clock.
void InstrumentMemory::pause(uint32_t ms)
{
    Clock* clock = m_clock_p ? m_clock_p : &systemClock();
    m_image_mutex.unlock();
    clock->sleepMs(ms);
    m_image_mutex.lock();
}

void InstrumentMemory::postUi(UiRequest::Kind kind, bool closeLink)
{
    if (!m_ui_p)
        return;
    UiRequest request {};
    request.kind = kind;
    request.closeLink = closeLink;
    m_ui_p->post(request);
}

// The text is stored even without a UI, so progressSample can post the current text again with a
// new value; the value is clamped to 0..100.
void InstrumentMemory::progress(const std::string& text, int value, bool show)
{
    m_progress_str = text;
    if (!m_ui_p)
        return;
    UiRequest request {};
    request.kind = UiRequest::Progress;
    request.text = text;
    request.value = std::clamp(value, 0, 100);
    request.show = show;
    m_ui_p->post(request);
}

void InstrumentMemory::progressText(const char* format, int number, int value, bool show)
{
    char text[128];
    std::snprintf(text, sizeof text, format, number);
    progress(text, value, show);
}

void InstrumentMemory::progressSample(uint32_t done, uint32_t length)
{
    // Percent of length done: 1500 of 3000 words gives 50; a zero length counts as 1, and the
    // result is capped at 100, so done past the end shows 100.
    const uint64_t value = uint64_t(done) * 100 / std::max<uint32_t>(1, length);
    progress(m_progress_str, int(std::min<uint64_t>(value, 100)));
}

// Returns the type of a complete frame, kNoFrame or kEnded. A reply later than timeoutMs restarts
// the reply timer and sets the step to again for a resend; the third time-out calls noResponse. A
// complete frame is still returned after a time-out, with the step already set to again, and each
// frame is taken once since its flags are cleared.
int InstrumentMemory::awaitReply(uint16_t again, uint32_t timeoutMs, bool clearOnTimeout, bool flushOnTimeout)
{
    receiveFrames();
    bool timedOut = false;
    if (m_reply_timer.time() > long(timeoutMs) && m_retry_u8 < 3) {
        timedOut = true;
        ++m_retry_u8;
        m_reply_timer.start();
        m_step_u16 = again;
        logMessage("TIMEOUT -> retry");
        if (flushOnTimeout && m_midi_p)
            m_midi_p->flushInput();
        if (clearOnTimeout) {
            m_frame_complete_u32 = 0;
            m_frame_type_u32 = 0;
        }
    }
    if (m_retry_u8 >= 3) {
        noResponse();
        return kEnded;
    }
    if (!m_frame_complete_u32) {
        // Right after a time-out no deadline is recorded, so the retry step is not held back.
        if (!timedOut)
            waitForTimer(m_reply_timer, long(timeoutMs), true);
        return kNoFrame;
    }
    const int type = int(m_frame_type_u32);
    m_frame_complete_u32 = 0;
    m_frame_type_u32 = 0;
    return type;
}

// Unlike awaitReply, a complete frame is looked at before the timer and is consumed whatever its
// type; only accept1 or accept2 are returned. Other frames do not restart the timer, so they
// cannot keep the wait alive past three time-outs.
int InstrumentMemory::awaitReplyFrameFirst(uint16_t again, uint32_t timeoutMs, uint32_t accept1, uint32_t accept2)
{
    receiveFrames();
    const bool frame = m_frame_complete_u32 != 0;
    if (frame) {
        const uint32_t type = m_frame_type_u32;
        m_frame_complete_u32 = 0;
        m_frame_type_u32 = 0;
        if (type == accept1 || type == accept2)
            return int(type);
    }
    bool timedOut = false;
    if (m_reply_timer.time() > long(timeoutMs) && m_retry_u8 < 3) {
        timedOut = true;
        ++m_retry_u8;
        m_reply_timer.start();
        m_step_u16 = again;
        logMessage("TIMEOUT -> retry");
    }
    if (m_retry_u8 >= 3) {
        noResponse();
        return kEnded;
    }
    if (!frame && !timedOut)
        waitForTimer(m_reply_timer, long(timeoutMs), true);
    return kNoFrame;
}

// Copies only the MemoryImage part of this object. When the allocation fails the receive still
// goes on, and putBackImage then has nothing to restore.
void InstrumentMemory::keepImageForReceive()
{
    // About 17 MB, on the heap for the time of the receive.
    m_kept_image_p.reset(new (std::nothrow) MemoryImage(static_cast<const MemoryImage&>(*this)));
    if (!m_kept_image_p)
        logMessage("No memory to keep the image: a failed receive cannot put it back");
}

// Returns false when no image was kept; on success the copy is freed, so a second call returns
// false.
bool InstrumentMemory::putBackImage()
{
    if (!m_kept_image_p)
        return false;
    // The options are the user's settings, not data of the receive.
    const MemoryImage& kept = *m_kept_image_p;
    std::memcpy(m_sound_ast, kept.m_sound_ast, sizeof m_sound_ast);
    std::memcpy(m_map_ast, kept.m_map_ast, sizeof m_map_ast);
    std::memcpy(m_preset_ast, kept.m_preset_ast, sizeof m_preset_ast);
    std::memcpy(m_soundparam_au8, kept.m_soundparam_au8, sizeof m_soundparam_au8);
    std::memcpy(m_mapparam_au8, kept.m_mapparam_au8, sizeof m_mapparam_au8);
    std::memcpy(m_presetparam_au8, kept.m_presetparam_au8, sizeof m_presetparam_au8);
    std::memcpy(m_sound_name_au8, kept.m_sound_name_au8, sizeof m_sound_name_au8);
    std::memcpy(m_sample_length_words_au32, kept.m_sample_length_words_au32, sizeof m_sample_length_words_au32);
    // The slots page by page, where they differ: most of a bank is the same silence before and
    // after, and a page left alone is neither copied nor touched.
    constexpr size_t kPage = 4096;
    const uint8_t* from = reinterpret_cast<const uint8_t*>(kept.m_sample_au16);
    uint8_t* to = reinterpret_cast<uint8_t*>(m_sample_au16);
    for (size_t at = 0; at < sizeof m_sample_au16; at += kPage) {
        // The last page may be shorter than 4096 bytes.
        const size_t n = std::min(kPage, sizeof m_sample_au16 - at);
        if (std::memcmp(to + at, from + at, n) != 0)
            std::memcpy(to + at, from + at, n);
    }
    m_kept_image_p.reset();
    return true;
}

// The mode is read before it is cleared, to decide whether to flush input: the two online sends
// keep theirs. Result 2 marks this failure, and the windows are told to end the transfer with
// closeLink set.
void InstrumentMemory::noResponse()
{
    const uint32_t mode = m_mode_u32.load();
    if (putBackImage()) {
        logMessage("Transfer failed: the memory image was put back as it was before the transfer");
        // Every view, the loop editor's wave included, shows the bank again before the "No
        // Response" box comes up over it.
        postUi(UiRequest::UpdateAllViews);
        postUi(UiRequest::ResetWaveView);
        postUi(UiRequest::RefreshLoopPage);
    }
    logMessage("No response");
    m_result_u32 = 2;
    m_mode_u32 = 0;
    if (mode != ModeSendSoundOnline && mode != ModeSendMapOnline && m_midi_p)
        m_midi_p->flushInput();
    postUi(UiRequest::EndTransfer, true);
    postUi(UiRequest::HideProgress);
    // Each remembered send would only bring its own time-outs and box.
    dropPendingSendsLocked();
}

// Sends the speed divider once per procedure, and only when the link is not in MIDI mode
// (m_use_midi_u8 is 0). The reply timer restarts after the 200 ms pause, so the pause does not
// count against the next reply's time-out; resetRxIndex also restarts the receive index.
void InstrumentMemory::burstSpeedAtStart(bool resetRxIndex)
{
    if (!m_midi_p || m_midi_p->m_use_midi_u8 != 0 || m_baud_set_u8 != 0)
        return;
    logMessage("Set baud rate %d", m_midi_p->m_divider_u8);
    sendBaudRate(m_midi_p->m_divider_u8);
    pause(200);
    m_baud_set_u8 = 1;
    m_reply_timer.start();
    if (resetRxIndex)
        m_rx_index_u16 = 0;
}

// Sends divider 16 at the end unless the link is in MIDI mode, the divider already is 16, or the
// online burst keeps the speed; the 200 ms pause happens in that last case too.
void InstrumentMemory::restoreBurstSpeed()
{
    if (!m_midi_p || m_midi_p->m_use_midi_u8 != 0 || m_midi_p->m_divider_u8 == 16)
        return;
    if (!m_midi_p->m_online_burst_u8) {
        logMessage("Set baudrate %d", 16);
        sendBaudRate(16);
    }
    pause(200);
}

// For sending modes, if the output never settled, outputReachedInstrument has already handled it
// and the procedure is not finished here. Otherwise the speed is restored before the mode clears,
// and the kept image is released.
void InstrumentMemory::finishProcedure(bool totalTime)
{
    if (sendsToInstrument(m_mode_u32.load()) && !outputReachedInstrument())
        return;
    logMessage("%s", kDashes);
    if (totalTime)
        logMessage("Total transfer time: %.1fs", m_total_timer.time() / 1000.0);
    restoreBurstSpeed();
    m_mode_u32 = 0;
    dropKeptImage();
    postUi(UiRequest::EndTransfer, true);
    postUi(UiRequest::HideProgress);
    logMessage("%s", kFinished);
}

void InstrumentMemory::updateRate()
{
    // Measured once per procedure, when at least 3000 words are done, as 3000 over the rate
    // timer's milliseconds: 3000 words in 1500 ms gives 2 words per ms. resetTransfer clears it
    // for A and B.
    if (m_words_done_u32 >= 3000 && m_rate_f32 == 0.0f)
        m_rate_f32 = 3000.0f / float(std::max<long>(1, m_rate_timer.time()));
}

float InstrumentMemory::remainingSeconds(bool limit) const
{
    if (m_rate_f32 <= 0.0f)
        return 0.0f;
    // Words left over words per ms gives ms, then seconds: 117000 words at 2 words per ms is 58.5
    // s. Done can pass the total, as each packet counts 60 words even when padded; the unsigned
    // difference then wraps to a huge count, and limit turns any result above 10000 s into 0.
    const float seconds = float(uint32_t(m_total_words_u32 - m_words_done_u32)) / m_rate_f32 / 1000.0f;
    return limit && seconds > 10000.0f ? 0.0f : seconds;
}
