#pragma once
// The one PC image of the whole instrument memory, and the state of the transfer that moves it.
//
// Threads: the GUI thread edits and reads the image and calls the start functions; the worker
// thread runs runTransferStep. Both hold imageMutex() around their work: a worker step, or a GUI
// handler around its edit, encode, remap, import or load commit (take it through ImageLock).
// The data methods (clearMemory, encodeParameters, remapMemory, importSample, ...) never take it
// themselves, so they nest under a caller's lock. The start functions are the exception: they
// take it themselves, so a handler releases the lock before it calls one. Lock order: image,
// then the link's send lock. No lock is held across a message box or a view refresh.
//
// InstrumentMemory is about 17 MB: always create it with new.

#include "instrument/Clock.h"
#include "instrument/FairMutex.h"
#include "instrument/ReceivedPackets.h"
#include "instrument/Records.h"
#include "instrument/TransferUi.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class MidiInterface;
class TransferUi;

// The image data, apart from the transfer state, so that a file can be read into a scratch copy
// and committed only when it is valid.
struct MemoryImage {
    SoundParams m_sound_ast[kSoundCount];
    MapParams m_map_ast[kMapCount];
    PresetParams m_preset_ast[kPresetCount];
    uint8_t m_soundparam_au8[kSoundCount][1176]; // raw rows: first 152 bytes used
    uint8_t m_mapparam_au8[kMapCount][1068]; // first 44 bytes used
    uint8_t m_presetparam_au8[kPresetCount][1118]; // first 94 bytes used
    char m_sound_name_au8[kSoundCount][kNameBytes];
    uint16_t m_sample_au16[kSoundCount][kSlotWords]; // 12-bit offset-binary words
    uint32_t m_sample_length_words_au32[kSoundCount]; // length last received or loaded
    uint8_t m_options_au8[kOptionBytes]; // byte 0: stereo mode
};

// TransferMode: the value of m_mode_u32 (0 = no procedure).
enum TransferMode : uint32_t {
    ModeIdle = 0,
    ModeTransfer2PC = 1,
    ModeTransfer2Vestrik = 2,
    ModeSendPresetOnline = 3,
    ModeSendSoundOnline = 4,
    ModeSendMapOnline = 5,
    ModeTransferParameter2PC = 6,
    ModeGetSample = 7,
    ModeGetSound = 8,
    ModeTransferParameter2Vestrik = 9,
    ModeSendSoundParameters = 10,
};

// True for the procedures during which the image must not change under them: the whole memory
// and all parameters in either direction, and one sound from the instrument. The online sends of
// one item and of every sound's parameters are not among them: the pages go on editing while they
// run, and an edit made meanwhile is sent after them.
inline bool procedureLocksImage(uint32_t mode)
{
    return mode == ModeTransfer2PC || mode == ModeTransfer2Vestrik || mode == ModeTransferParameter2PC
        || mode == ModeGetSample || mode == ModeGetSound || mode == ModeTransferParameter2Vestrik;
}

// FrameType: the value of m_frame_type_u32.
enum FrameType : uint32_t {
    INVALID = 0,
    ACK = 1,
    NACK = 2,
    CANCEL = 3,
    DUMP_REQ = 4,
    WAIT = 5,
    DUMP_HEADER = 6,
    DATA_PACKET = 7,
    GENERIC_DUMP_REQ = 8,
    SOUND_PARAM = 9,
    PRESET_PARAM = 10,
    MAP_PARAM = 11,
};

// Online sends that were asked for while another procedure ran, remembered per item so that each
// reaches the instrument after the running procedure.
struct PendingSends {
    uint16_t sounds = 0; // bit n: sound n
    uint16_t maps = 0; // bit n: map n
    uint16_t presets = 0; // bit n: preset n
    bool allSounds = false;
    bool empty() const { return !sounds && !maps && !presets && !allSounds; }
};

class InstrumentMemory : public MemoryImage {
public:
    // GUI thread. The clock defaults to the system clock; tests pass a fake one.
    InstrumentMemory(MidiInterface* midi, TransferUi* ui, Clock* clock = nullptr);
    ~InstrumentMemory();
    InstrumentMemory(const InstrumentMemory&) = delete;
    InstrumentMemory& operator=(const InstrumentMemory&) = delete;

    // A new image is silence in every slot. Writing 16 MB of silence would touch every page of
    // it (thousands of page faults, tens of milliseconds before the main window can show), so
    // the slots' whole pages are mapped privately from a small file of silent words instead:
    // they read as silence, and a page gets memory of its own only when it is first written.
    // Where the system cannot do that, the constructor writes the silence.
    static void* operator new(std::size_t size);
    static void operator delete(void* image, std::size_t size) noexcept;

    FairMutex& imageMutex() { return m_image_mutex; }

    // ---- memory image and records ----
    void clearMemory();
    void clearSound(uint8_t sound);
    void encodeParameters();
    void decodeParameters();
    void setSoundName(const char* name, uint8_t sound);
    // Relative to begin_addr, signed; 0 when sample_status is 0.
    int32_t getSampleLength(uint8_t sound) const;
    int32_t getStartPoint(uint8_t sound) const;
    int32_t getEndPoint(uint8_t sound) const;
    int32_t getSustainLoopStart(uint8_t sound) const;
    int32_t getSustainLoopEnd(uint8_t sound) const;
    int32_t getReleaseLoopStart(uint8_t sound) const;
    int32_t getReleaseLoopEnd(uint8_t sound) const;
    // getSampleLength clamped to 0..kSlotWords: the count that reads or writes a slot.
    uint32_t sampleExtentWords(uint8_t sound) const;
    void remapMemory();
    void importSample(uint8_t slot, const uint16_t* words, uint32_t count, uint32_t rateHz);

    // ---- whole-memory data file and WAV export ----
    bool writeDataFile(const std::string& path);
    bool readDataFile(const std::string& path);
    bool saveSampleWav(uint8_t slot, const std::string& path);

    // ---- frames the PC sends (worker thread, or GUI thread inside a start) ----
    void sendSampleDumpRequest(uint8_t sample, uint8_t store);
    void sendAck(uint8_t channel, uint8_t packet);
    void sendCancel(uint8_t packet);
    void sendWait(uint8_t channel, uint8_t packet);
    void sendDumpHeader(uint8_t sample);
    // The 60 words of slot `slot` from `position`; words past the slot's end go out as silence.
    void sendDataPacket(uint8_t slot, uint32_t position);
    void sendGenericDumpRequest(uint8_t selection, uint8_t store);
    void sendSoundParamDump(uint8_t sound);
    void sendPresetParamDump(uint8_t preset);
    void sendMapParamDump(uint8_t map);
    void sendDeleteMemory();
    void sendBaudRate(uint8_t divider);

    // ---- frame receiver (worker thread) ----
    void receiveFrames();
    void handleReceivedDumpHeader();
    void handleReceivedSoundParameter();
    void handleReceivedPresetParameter();
    void handleReceivedMapParameter();
    // `afterSilence`: it came after a silence in which the instrument could have sent a whole round
    // of packet numbers.
    void handleReceivedDataPacket(bool afterSilence = false);
    void dumpInvalidPacket();

    // ---- transfer engine: starts (GUI thread; each takes the image lock itself) ----
    bool startTransfer2PC();
    bool startTransfer2Vestrik();
    bool startSendPresetOnline(uint8_t preset);
    bool startSendSoundOnline(uint8_t sound);
    bool startSendMapOnline(uint8_t map);
    bool startTransferParameter2PC();
    bool startGetSample(uint8_t sound);
    bool startGetSound(uint8_t sound);
    bool startTransferParameter2Vestrik();
    bool startSendSoundParameters();
    // True while a procedure runs: a mode is set, or the GUI has not yet ended the last one.
    bool procedureRunning() const;
    // The GUI's busy flag (MyPanel::m_busy_u8), read by procedureRunning. Set by the shell.
    void setBusyFlag(const std::atomic<uint8_t>* busy) { m_busy_flag_p = busy; }

    // After endTransfer, while "Online" is checked: starts the next remembered send and returns
    // true (the caller then calls beginTransfer), or returns false when none is left or it could
    // not start. GUI thread.
    bool startNextPendingSend();
    // Forgets the remembered sends, logging what is dropped (after "No response", or offline).
    // "No response" drops them itself. Call with the image lock held (the GUI: inside its lock).
    void dropPendingSends();
    // The remembered sends. Call with the image lock held.
    PendingSends pendingSends() const;

    // ---- transfer engine: steps (worker thread, under the image lock) ----
    // Runs one step of the running procedure. The caller holds the image lock (ImageLock); a step
    // releases it during its pauses of 30 to 200 ms and takes it again before it goes on.
    void runTransferStep();
    // After a step (under the image lock): true when the step only waits, for input or until
    // *deadlineMs (Clock ms; kNoDeadline: for input alone). The worker may then sleep until input
    // comes, a start or stop wakes it, or the deadline is due; otherwise it steps again at once.
    static constexpr uint64_t kNoDeadline = UINT64_MAX;
    bool stepIsWaiting(uint64_t* deadlineMs) const
    {
        *deadlineMs = m_wait_until_ms;
        return m_step_waits_b;
    }
    // The worker's stop in the middle of a procedure: ends it without sending or queueing
    // anything; a receive puts back the image it started from. Worker thread, image lock held.
    void abandonProcedure();
    void transfer2PC();
    void transfer2Vestrik();
    void sendPresetOnline();
    void sendSoundOnline();
    void sendMapOnline();
    void transferParameter2PC();
    void getSample();
    void getSound();
    void transferParameter2Vestrik();
    void sendSoundParameters();

    // ---- links ----
    MidiInterface* m_midi_p;
    TransferUi* m_ui_p;
    Clock* m_clock_p;

    // ---- flags shared with the pages ----
    uint8_t m_select_first_u8;
    uint8_t m_stereo_partner_u8;
    uint8_t m_packet_u8;
    uint8_t m_pending_u8;

    // ---- transfer state ----
    uint32_t m_words_received_u32;
    std::atomic<uint32_t> m_mode_u32;
    uint32_t m_started_mode_u32;
    uint16_t m_step_u16;
    uint8_t m_item_u8;
    uint32_t m_frame_complete_u32;
    uint8_t m_rx_buffer_au8[65536];
    uint16_t m_rx_index_u16;
    Stopwatch m_rate_timer;
    Stopwatch m_reply_timer;
    Stopwatch m_ack_timer;
    Stopwatch m_total_timer;
    Stopwatch m_sample_timer;
    uint8_t m_retry_u8;
    uint32_t m_result_u32; // 0 ok, 2 no response
    uint32_t m_frame_type_u32;
    uint8_t m_store_u8;
    uint8_t m_current_u8;
    uint8_t m_loop_u8;
    std::string m_progress_str;
    uint16_t m_invalid_count_u16;
    uint8_t m_frame_end_u8;
    uint32_t m_words_done_u32;
    float m_rate_f32;
    uint32_t m_total_words_u32;
    uint8_t m_extended_memory_u8;
    uint8_t m_baud_set_u8;
    uint8_t m_rx_handshake_u8;
    ReceivedPackets m_received_packets; // the current sample's packets over its receptions
    ReceivedPackets::Arrival m_arrival; // what became of the last data packet
    // Frames the receiver found cut short, by a lost F0 or F7, since the image was made.
    uint32_t framesLost() const { return m_frames_lost_u32; }

private:
    FairMutex m_image_mutex;
    const std::atomic<uint8_t>* m_busy_flag_p = nullptr;
    PendingSends m_pending_sends;
    // Further private helpers of each part are declared in the section below that part owns.

    // -- memory image and data file --

    // -- protocol and transfers --
    // A step of a receive procedure that shares the sample exchange (whole memory, one sound).
    struct SampleSteps {
        uint16_t select; // where a sample is asked for again
        uint16_t record; // where the sound's parameters are asked for (with the flag m_fetch_record_b)
        uint16_t packets; // the data-packet wait
        uint16_t done; // after the last sample
        bool single; // one sound only: no next sound
    };
    static constexpr int kNoFrame = -1; // awaitReply: nothing complete yet
    static constexpr int kEnded = -2; // awaitReply: the procedure ended with "No response"

    void sendFrame(const std::vector<uint8_t>& frame, bool clearFlags = true);
    uint8_t channelByte() const; // configured MIDI channel - 1, 0..15
    bool soundHasStatus(uint8_t sound) const { return m_sound_ast[sound].sample_status != 0; }
    void classifyAndHandle(uint32_t end);
    bool paramDumpIsValid(int row, uint32_t end) const;
    // A parameter dump (classifier rows 11 to 13) answers the last request's item.
    bool replyIsForRequest(int row) const;
    void invalidFrame();

    // Sleeps with the image lock released, so the GUI's edits go on meanwhile. Steps run under the
    // image lock; every pause of a step goes through here.
    void pause(uint32_t ms);
    void postUi(UiRequest::Kind kind, bool closeLink = false);
    void progress(const std::string& text, int value, bool show = true);
    void progressSample(uint32_t done, uint32_t length);
    void progressText(const char* format, int number, int value, bool show = true);

    // The wait step: receive, time-out with three tries, "No response". Returns the type of a
    // complete frame (flags cleared), kNoFrame, or kEnded.
    int awaitReply(uint16_t again, uint32_t timeoutMs, bool clearOnTimeout = false, bool flushOnTimeout = false);
    // The same, but a complete frame of an accepted type wins over the time-out in this call.
    int awaitReplyFrameFirst(uint16_t again, uint32_t timeoutMs, uint32_t accept1, uint32_t accept2);
    void noResponse();
    // A receive that writes into the image before it has everything (the whole memory, all
    // parameters, one sound with its sample) keeps the image as it was at its start; a receive
    // that ends in "No response" or is stopped puts it back, so a failed receive never costs the
    // user's bank. The options are left as they are. Under the image lock.
    void keepImageForReceive();
    bool putBackImage();
    void dropKeptImage() { m_kept_image_p.reset(); }
    // Send procedures: true when what was sent has passed the link (waits for that a little,
    // with the image lock released). False when the link may have lost some of it: the procedure
    // then sends the affected item again, or it has ended with the failure shown.
    bool outputReachedInstrument();
    // The link may have lost what was sent and it cannot be sent again: the procedure ends as with
    // no response, so the user sees the failure and the transfer is never reported as complete.
    void outputLost();
    void burstSpeedAtStart(bool resetRxIndex);
    void restoreBurstSpeed();
    void finishProcedure(bool totalTime);
    void updateRate();
    float remainingSeconds(bool limit) const;
    // One sample may be received at most three times; false (after "No response") when not.
    bool receiveSampleAgain();
    // receiveSampleAgain, then stops the instrument's dump and goes back to the sample's request.
    // With `withRecord` the sound's parameters are asked for again first.
    void requestSampleAgain(const SampleSteps& s, bool withRecord = false);
    void headerOutcome(int type, const SampleSteps& s);
    // The length a header gives (0: none, or CANCEL) against the sound's record; `type` is the
    // frame taken as the header. True when the sample may go on; else it is asked for again with
    // the record, or the procedure has failed.
    bool lengthAgreesWithRecord(uint32_t words, int type, const SampleSteps& s);
    void samplePackets(const SampleSteps& s);
    void sampleEnds(const SampleSteps& s);
    // Logs the rebuilt packets that failed when their reception ended and the places two packets
    // claimed; true when the sample is complete.
    bool logReceptionEnd(const ReceivedPackets::Outcome& got);
    // The reception ended before the sample's end: its packets in their place count; the sample
    // is then done, or received again. `restart`: the instrument is stopped with the note off of
    // a restart, else with CANCEL.
    void receptionCutShort(const SampleSteps& s, bool restart);
    // The slot the sample being received goes into; none when the request named no sound.
    uint16_t* receivedSlot();
    void sampleViews();
    void sampleDone(const SampleSteps& s);
    void nextSound(const SampleSteps& s);
    void sendOnline(uint32_t mode, uint32_t awaited, uint8_t selection, uint32_t timeoutMs);
    void sendPacketAck();
    void sendHeaderAck();

    // -- sending an item again after the MIDI output may have lost it --
    // A message of a send procedure whose loss the instrument would not show: a parameter dump
    // (never answered), or the sample's header or a packet until its own ACK has come. The MIDI
    // output may report later that it lost messages; the item of the earliest such message is
    // then sent again from the step where it starts.
    enum SentItem : uint8_t { SentSound, SentMap, SentPreset };
    struct Unacknowledged {
        uint64_t message; // its number on the MIDI output
        uint16_t step; // where its item starts
        uint8_t loop; // m_loop_u8 and m_item_u8 there
        uint8_t item;
        SentItem kind;
        uint8_t number; // the item's index
    };
    static constexpr size_t kUnacknowledgedKept = 64;
    static constexpr uint8_t kMaxSendsAgain = 3; // from one step of one item, per procedure
    static constexpr uint64_t kNoMessage = UINT64_MAX;
    std::vector<Unacknowledged> m_unacknowledged; // in the order sent
    uint64_t m_forgotten_below = 0; // unacknowledged messages below this number were not kept
    uint64_t m_frame_message = 0; // the number of the frame sent last on the MIDI output
    uint64_t m_awaited_message = kNoMessage; // the header or packet whose ACK is awaited
    uint8_t m_awaited_packet_u8 = 0; // ... the packet number its ACK carries
    bool m_awaited_at_risk_b = false; // ... and the output may have lost it
    // No ACK of this sample has timed out: an ACK that comes is the answer to the frame awaited
    // now. After a time-out the late ACK of an earlier frame may still come, with the same number.
    bool m_acks_trusted_b = true;
    bool m_sample_acknowledged_b = false; // the instrument has acknowledged a frame of this sample
    std::vector<std::pair<uint32_t, uint8_t>> m_sent_again; // times sent again, by step and item
    uint16_t m_headers_sent_u16 = 0; // sounds whose sample header went out in this procedure

    // Notes the frame just sent as unacknowledged, with the step where its item starts (MIDI only:
    // the burst interface's writes return when their bytes are out).
    void keepUntilAcknowledged(uint16_t step, SentItem kind, uint8_t number);
    // The same for a header or packet whose ACK, carrying `packet`, is awaited now.
    void awaitAcknowledgement(uint16_t step, SentItem kind, uint8_t number, uint8_t packet);
    // The awaited header or packet was answered (`arrived`: its ACK, a NAK or CANCEL) or not in
    // time. False when it may be lost: its item is then sent again, or the procedure ended.
    bool awaitedAnswered(bool arrived);
    // The same for an ACK with this packet number, which confirms the frame only when it answers it.
    bool awaitedAcknowledged(uint8_t packet);
    // No ACK in time: false when the frame may be lost, as awaitedAnswered.
    bool ackTimedOut();
    // The MIDI output reported that messages from `first` on may be lost: sends the earliest
    // affected item again, or ends the procedure when that is not possible. True when the step
    // may go on as it is (nothing affected needs sending again yet).
    bool sendAgainAfterLoss(uint64_t first);
    // Sends again, from its start, the item of the earliest unacknowledged message from `first`
    // on, once the output runs steadily again; ends the procedure when that is not possible.
    void sendAgainFrom(uint64_t first);
    void forgetUnacknowledged();

    // Starts: the part under the lock, after the link was opened.
    enum class Reset { A, B, C };
    bool refuseWhileRunning(const char* name);
    // Starts that a running procedure refuses: checks under the lock, then reopens the link
    // (without the lock). False when refused or the link does not open.
    bool prepareStart(const char* name);
    // Online starts: while a procedure runs only remember the item; else open the link if closed.
    enum class OnlineStart { Remembered, NoLink, Ready };
    OnlineStart prepareOnlineStart(uint32_t mode, uint8_t item, bool* opened);
    bool reopenLink();
    bool openLinkIfClosed(bool* opened);
    void resetTransfer(Reset kind, uint8_t item);
    void begin(uint32_t mode);
    void rememberPending(uint32_t mode, uint8_t item);
    void forgetPending(uint32_t mode, uint8_t item);
    void dropPendingSendsLocked();

    // The step just run only waits (see stepIsWaiting); set through waitUntil.
    bool m_step_waits_b = false;
    uint64_t m_wait_until_ms = kNoDeadline;
    // Marks the step as waiting until `timer` shows `limitMs` (`strictlyMore`: more than it),
    // unless the receive ring still holds bytes for the next step.
    void waitForTimer(const Stopwatch& timer, long limitMs, bool strictlyMore);

    std::unique_ptr<MemoryImage> m_kept_image_p; // the image at the start of the running receive
    bool m_packet_repaired_b = false; // the last data packet was rebuilt by the receiver
    // Since the last data packet, or the header's acknowledgement: the instrument goes on from there.
    Stopwatch m_packet_gap_timer;
    // How long the link takes to carry 64 packets.
    long silenceLimitMs() const;
    uint32_t m_frames_lost_u32 = 0; // frames the receiver had to skip or cut off (they lost F0 or F7)
    bool m_other_sum_b = false; // this procedure found the instrument to form its checksums another way
    // Bit n: sound n's record arrived since a comparison with its sample's header last used it.
    uint16_t m_records_arrived_u16 = 0;
    uint8_t m_header_length_au8[3] = {}; // the length bytes as the last dump header brought them
    // When a header's length and the sound's record differ: the record's bytes and the header's
    // length bytes as the last reading brought them; empty when that reading is no evidence
    // (one of the two never arrived for it).
    std::vector<uint8_t> m_disagreeing_reading;
    // A reading of the same form that came the same way twice: the instrument's own state, taken
    // for the rest of the work on the sample.
    std::vector<uint8_t> m_confirmed_reading;
    bool m_fetch_record_b = false; // the next selection of the sound stores its parameters
    // Receptions of the current sample that failed so far. Once the program has stopped a dump of
    // it, or asked for it again, data packets before the next header are that dump's tail.
    uint8_t m_receptions_u8 = 0;
};

// Holds the image lock of one InstrumentMemory for a scope.
class ImageLock {
public:
    explicit ImageLock(InstrumentMemory& memory)
        : m_lock(memory.imageMutex())
    {
    }

private:
    std::lock_guard<FairMutex> m_lock;
};
