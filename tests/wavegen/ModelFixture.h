#pragma once
// The wave generator's model with its window hooks and its player recorded.

#include "instrument/InstrumentMemory.h"
#include "support/Recorder.h"
#include "wavegen/SynthEngine.h"
#include "wavegen/WaveGenModel.h"

#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <string>
#include <vector>

// Records what the dialog asks of the player; "running" and "active" are set by the test.
class RecordingPreview : public WavePreview {
public:
    void setMonoData(const uint16_t*, uint32_t count) override { calls.push_back("data " + std::to_string(count)); }
    bool play(bool loop, uint32_t rateHz) override
    {
        calls.push_back(std::string(loop ? "loop " : "once ") + std::to_string(rateHz));
        isRunning = isActive = true;
        return true;
    }
    bool stop() override
    {
        calls.push_back("stop");
        isRunning = isActive = false;
        return true;
    }
    bool running() const override { return isRunning; }
    bool active() const override { return isActive; }

    std::vector<std::string> calls;
    bool isRunning = false;
    bool isActive = false;
};

// The model with its window hooks recorded. With deferRenders, a requested render waits, as in
// the dialog, until the test runs the scheduled call (runScheduled) in place of an event loop.
class TestModel : public WaveGenModel {
public:
    explicit TestModel(InstrumentMemory* memory)
        : WaveGenModel(memory, nullptr)
    {
    }
    void runScheduled()
    {
        ASSERT_GT(scheduled, 0) << "no render was scheduled";
        --scheduled;
        runScheduledRender();
    }
    std::vector<std::string> hooks;
    int below = -1, above = -1;
    bool deferRenders = false;
    int scheduled = 0; // scheduled calls not yet run

protected:
    void scheduleRender() override
    {
        if (deferRenders)
            ++scheduled;
        else
            runScheduledRender();
    }
    void titleChanged() override { hooks.push_back("title"); }
    void markKeys(uint8_t note, int b, int a) override
    {
        hooks.push_back("keys " + std::to_string(note));
        below = b;
        above = a;
    }
    void waveChanged() override { hooks.push_back("wave"); }
    void settingsLoaded() override { hooks.push_back("pages"); }
    void exported() override { hooks.push_back("views"); }
};

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        synth::synthZeroAllForTests();
        model = std::make_unique<TestModel>(memory.get());
        model->usePreview(&preview);
        model->setNote(model->m_note_u8); // as the dialog's constructor ends
        model->hooks.clear();
    }
    void TearDown() override { synth::synthZeroAllForTests(); }
    std::vector<uint16_t> wave() const
    {
        return std::vector<uint16_t>(model->m_wave_au16.get(), model->m_wave_au16.get() + model->m_length_u32);
    }

    Recorder log;
    std::unique_ptr<InstrumentMemory> memory = std::make_unique<InstrumentMemory>(nullptr, &log);
    RecordingPreview preview;
    std::unique_ptr<TestModel> model;
};
