// The sound page's three sub-pages in the real main window under Xvfb: their layout with a real
// sample, and each page's main road (a spin edit, a slider drag, a typed note name) reaching the
// record and, online, the instrument simulator; the envelope graphs; the spins after an import or
// a received sample; the context menus' commands.

#include "SoundGuiFixture.h"

#include "app/NoteNames.h"
#include "instrument/AtomicFile.h"
#include "instrument/MemoryImageOps.h"
#include "map/MyMapParam.h"
#include "samples/LoadSampleDlg.h"
#include "samples/Wave.h"
#include "sound/SoundCopyDialog.h"
#include "sound/SoundLoopPanelImpl.h"
#include "sound/SoundSamplePanelImpl.h"
#include "sound/SoundSynthPanelImpl.h"
#include "widgets/EnvDisp.h"
#include "widgets/WaveDisp.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/odcombo.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <cmath>
#include <cstring>

namespace {

// A decaying sine of `n` words with a period of `period` words around the centre 2048.
std::vector<uint16_t> sineWords(size_t n, double period = 100.0, int amplitude = 1500)
{
    std::vector<uint16_t> words(n);
    for (size_t i = 0; i < n; ++i) {
        const double decay = 1.0 - 0.6 * double(i) / double(n);
        words[i] = uint16_t(2048 + std::lround(amplitude * decay * std::sin(2.0 * M_PI * double(i) / period)));
    }
    return words;
}

// The trough of a slider on the screen: its GtkScale's range rectangle.
wxRect troughOnScreen(wxSlider* slider)
{
    GtkWidget* scale = GTK_WIDGET(slider->GetHandle());
    if (!GTK_IS_SCALE(scale)) { // with value labels the scale sits in a box beside them
        GList* children = gtk_container_get_children(GTK_CONTAINER(scale));
        for (GList* c = children; c; c = c->next)
            if (GTK_IS_SCALE(c->data))
                scale = GTK_WIDGET(c->data);
        g_list_free(children);
    }
    GdkRectangle range;
    gtk_range_get_range_rect(GTK_RANGE(scale), &range);
    GtkWidget* top = gtk_widget_get_toplevel(scale);
    int x = 0, y = 0, originX = 0, originY = 0;
    gtk_widget_translate_coordinates(scale, top, range.x, range.y, &x, &y);
    gdk_window_get_origin(gtk_widget_get_window(top), &originX, &originY);
    return wxRect(originX + x, originY + y, range.width, range.height);
}

// The GtkScale of a slider: the slider's own widget, or inside the box that holds its labels.
GtkWidget* scaleOf(wxSlider* slider)
{
    GtkWidget* scale = GTK_WIDGET(slider->GetHandle());
    if (!GTK_IS_SCALE(scale)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(scale));
        for (GList* c = children; c; c = c->next)
            if (GTK_IS_SCALE(c->data))
                scale = GTK_WIDGET(c->data);
        g_list_free(children);
    }
    return scale;
}

// Where a slider's thumb is cut: empty when the theme draws it whole inside the area the slider's
// widgets show (the scale's own clip and, around a scale with labels, the box's). The toolkit
// reports the thumb's box less its margins; a theme with negative margins draws it that much
// larger, and a scale with too little padding then loses the overhang at the ends of its travel.
std::string thumbCut(wxSlider* slider)
{
    GtkWidget* scale = scaleOf(slider);
    GtkWidgetPath* path = gtk_widget_path_copy(gtk_widget_get_path(scale));
    for (const char* name : { "contents", "trough", "slider" }) {
        gtk_widget_path_append_type(path, G_TYPE_NONE);
        gtk_widget_path_iter_set_object_name(path, -1, name);
    }
    GtkStyleContext* style = gtk_style_context_new();
    gtk_style_context_set_path(style, path);
    gtk_style_context_set_parent(style, gtk_widget_get_style_context(scale));
    GtkBorder margin, border, padding;
    int minWidth = 0, minHeight = 0;
    gtk_style_context_get_margin(style, GTK_STATE_FLAG_NORMAL, &margin);
    gtk_style_context_get_border(style, GTK_STATE_FLAG_NORMAL, &border);
    gtk_style_context_get_padding(style, GTK_STATE_FLAG_NORMAL, &padding);
    gtk_style_context_get(style, GTK_STATE_FLAG_NORMAL, "min-width", &minWidth, "min-height", &minHeight, NULL);
    g_object_unref(style);
    gtk_widget_path_unref(path);

    GtkAllocation at;
    gtk_widget_get_allocation(scale, &at);
    GdkRectangle trough;
    gtk_range_get_range_rect(GTK_RANGE(scale), &trough);
    int start = 0, end = 0;
    gtk_range_get_slider_range(GTK_RANGE(scale), &start, &end);
    // The thumb as drawn, in the coordinates of the scale's allocation.
    GdkRectangle thumb;
    if (gtk_orientable_get_orientation(GTK_ORIENTABLE(scale)) == GTK_ORIENTATION_VERTICAL) {
        const int width = minWidth + border.left + border.right + padding.left + padding.right;
        thumb = { trough.x + trough.width / 2 - width / 2, start + margin.top, width,
            end - start - margin.top - margin.bottom };
    } else {
        const int height = minHeight + border.top + border.bottom + padding.top + padding.bottom;
        thumb = { start + margin.left, trough.y + trough.height / 2 - height / 2,
            end - start - margin.left - margin.right, height };
    }
    thumb.x += at.x;
    thumb.y += at.y;
    std::string cut;
    for (GtkWidget* w = scale;; w = gtk_widget_get_parent(w)) {
        GtkAllocation clip;
        gtk_widget_get_clip(w, &clip);
        if (thumb.x < clip.x || thumb.y < clip.y || thumb.x + thumb.width > clip.x + clip.width
            || thumb.y + thumb.height > clip.y + clip.height)
            cut += "thumb " + std::to_string(thumb.x) + "," + std::to_string(thumb.y) + " "
                + std::to_string(thumb.width) + "x" + std::to_string(thumb.height) + " beyond " + G_OBJECT_TYPE_NAME(w)
                + " " + std::to_string(clip.x) + "," + std::to_string(clip.y) + " " + std::to_string(clip.width) + "x"
                + std::to_string(clip.height) + "; ";
        if (w == GTK_WIDGET(slider->GetHandle()))
            return cut;
    }
}

class SoundPages : public SoundGui {
protected:
    SoundLoopPanelImpl* loop() { return page()->m_loop_panel; }
    SoundSamplePanelImpl* sample() { return page()->m_sample_panel; }
    SoundSynthPanelImpl* synth() { return page()->m_synth_panel; }
    void showPage(int index)
    {
        page()->m_notebook->SetSelection(size_t(index));
        pumpFor(400); // a page shown the first time is laid out again from its controls' real sizes
    }

    // Clicks the middle of a control with the real mouse; the click is handled when this returns.
    void click(wxWindow* control, wxPoint at = wxDefaultPosition)
    {
        const wxRect r = control->GetScreenRect();
        if (at == wxDefaultPosition)
            at = wxPoint(r.width / 2, r.height / 2);
        {
            wxUIActionSimulator mouse;
            mouse.MouseMove(r.GetTopLeft() + at);
            pumpFor(30);
            mouse.MouseClick();
        }
        settleInput();
    }
    // Types into a field with the real keyboard: what it held is selected and replaced. Every key
    // is handled when this returns.
    void type(wxWindow* field, const std::string& text, bool enter)
    {
        field->SetFocus();
        pumpFor(50);
        {
            wxUIActionSimulator keys;
            keys.Char('a', wxMOD_CONTROL);
            pumpFor(20);
            for (char c : text) {
                if (c == '#')
                    keys.Char('3', wxMOD_SHIFT); // on the US layout of the test display
                else if (std::isupper(static_cast<unsigned char>(c)))
                    keys.Char(c, wxMOD_SHIFT);
                else
                    keys.Char(c);
                pumpFor(20);
            }
            if (enter)
                keys.Char(WXK_RETURN);
        }
        settleInput();
    }
    // Drags a slider's thumb with the real mouse from one place of its trough to another (0 = the
    // left or top end, 1 = the right or bottom end), through `steps` positions on the way. The
    // thumb ends where the pointer does, however late the toolkit sees each motion; the drag is
    // handled when this returns.
    void drag(wxSlider* slider, double from, double to, int steps = 6)
    {
        // A page just shown may still be moving into place on a slow machine: wait until the
        // slider stands still before aiming at it.
        wxRect trough = troughOnScreen(slider);
        ASSERT_TRUE(pumpUntil([&] {
            pumpFor(50);
            const wxRect now = troughOnScreen(slider);
            const bool still = now == trough && slider->IsShownOnScreen();
            trough = now;
            return still;
        })) << "the slider never stood still";
        const bool vertical = slider->HasFlag(wxSL_VERTICAL);
        auto at = [&](double f) {
            return vertical ? wxPoint(trough.x + trough.width / 2, trough.y + int(f * trough.height))
                            : wxPoint(trough.x + int(f * trough.width), trough.y + trough.height / 2);
        };
        const NoLongPress noFineAdjustment;
        {
            wxUIActionSimulator mouse;
            mouse.MouseMove(at(from));
            pumpFor(30);
            mouse.MouseDown();
            pumpFor(30);
            for (int k = 1; k <= steps; ++k) {
                mouse.MouseMove(at(from + (to - from) * k / steps));
                pumpFor(30);
            }
            mouse.MouseUp();
        }
        settleInput();
    }

    void chooseMenuItem(wxWindow* page, wxMenu* menu, SoundCommand command)
    {
        ::chooseMenuItem(page, soundCommandId(menu, command));
    }

    // Every address spin shows what the record holds, relative to its begin address.
    void expectSpinsShowRecord(uint8_t sound)
    {
        const LoopRecord record = loopRecordOf(soundSnapshot(memory(), sound));
        const LoopPoint points[6] = { LoopPoint::Start, LoopPoint::End, LoopPoint::SustainStart, LoopPoint::SustainEnd,
            LoopPoint::ReleaseStart, LoopPoint::ReleaseEnd };
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(loop()->spinOf(points[k])->GetValue(), record.values[size_t(k)]) << "address " << k;
    }
    uint8_t instrumentByte(int sound, int index)
    {
        return m_pty->withSim([&](InstrumentSimulator& sim) { return sim.soundByte(sound, index); });
    }
    SoundParams record(uint8_t sound) { return soundSnapshot(memory(), sound); }
};

// The pages with a real sample at every font size the program offers.
class SoundPagesLayout : public SoundPages, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        SoundPages::SetUp();
        writeFile(m_config, Bytes { uint8_t(GetParam()) });
        ASSERT_NO_FATAL_FAILURE(openFrame());
        ASSERT_EQ(m_frame->m_font_size_u8, GetParam());
        putSample(0, sineWords(20000), Rate31250, "DECAYING SINE");
        setLoops(0, 4000, 8000, 9000, 15000, SustainLoopOn | ReleaseLoopOn);
        {
            ImageLock lock(memory());
            SoundParams& r = memory().m_sound_ast[0];
            r.transpose_map1 = 0;
            r.transpose_map3 = 0xFB;
            r.amp_attack_rate = 12;
            r.amp_decay_rate = 30;
            r.amp_sustain_level = 150;
            r.amp_release_rate = 25;
            r.filt_attack_rate = 30;
            r.filt_decay_rate = 20;
            r.filt_sustain_level = 60;
            r.filt_release_rate = 40;
            r.filt_env_amount = 200;
            memory().encodeParameters();
        }
        panel()->updateAllViews();
        page()->updateLoopPoints();
    }
    std::string sized(const std::string& name) { return name + "-" + std::to_string(GetParam()); }
    // The sliders of a sub-page.
    std::vector<wxSlider*> slidersOf(int index)
    {
        if (index == 0)
            return { loop()->m_velocity_slider, loop()->m_tune_slider };
        if (index == 1)
            return { sample()->m_velocity_slider, sample()->m_tune_slider };
        return std::vector<wxSlider*>(synth()->m_sliders, synth()->m_sliders + kAnalogueFieldCount);
    }
};

TEST_P(SoundPagesLayout, EveryPageShowsItsControlsInsideTheWindow)
{
    const char* const names[3] = { "sound-loop-editor", "sound-sample-configuration", "sound-analogue-settings" };
    for (int index = 0; index < 3; ++index) {
        showPage(index);
        expectAllVisible(m_frame, names[index]);
        // The loop editor and the sample configuration fit their place at every font; the
        // analogue settings' eighteen columns of sliders scroll at the largest.
        if (index < 2 || GetParam() <= 10)
            expectNoScrolling(page()->m_notebook->GetPage(size_t(index)), names[index]);
        screenshot(m_frame, sized(names[index]));
    }

    // The address rows stand either the starts over the ends, or each loop's start beside its
    // end; the first where there is room, as at the default font.
    auto y = [](wxWindow* w) { return w->GetPosition().y; };
    SoundLoopPanelImpl* l = loop();
    const bool startsOverEnds = y(l->m_start_spin) == y(l->m_sustain_start_spin)
        && y(l->m_start_spin) == y(l->m_release_start_spin) && y(l->m_end_spin) == y(l->m_sustain_end_spin)
        && y(l->m_end_spin) == y(l->m_release_end_spin) && y(l->m_end_spin) > y(l->m_start_spin);
    const bool loopsSideBySide = y(l->m_start_spin) == y(l->m_end_spin)
        && y(l->m_sustain_start_spin) == y(l->m_sustain_end_spin)
        && y(l->m_release_start_spin) == y(l->m_release_end_spin) && y(l->m_start_spin) < y(l->m_sustain_start_spin)
        && y(l->m_sustain_start_spin) < y(l->m_release_start_spin);
    EXPECT_TRUE(startsOverEnds || loopsSideBySide);
    if (GetParam() == 8) {
        EXPECT_TRUE(startsOverEnds);
    }

    // The copy dialog, shown as the page's "Copy" shows it.
    SoundCopyDialog* dialog = page()->m_copy_dialog;
    dialog->Show();
    ASSERT_TRUE(pumpUntil([&] { return dialog->IsShownOnScreen(); }));
    pumpFor(200);
    expectAllVisible(dialog, "the copy dialog");
    screenshot(dialog, sized("sound-copy-dialog"));
    dialog->Hide();
}

// A slider's thumb shows whole at both ends of its travel, and each analogue slider shows its
// range's ends, the maximum over it and the minimum under it, beside the current value.
TEST_P(SoundPagesLayout, SlidersShowTheirThumbAndRangeWhole)
{
    for (int index = 0; index < 3; ++index) {
        showPage(index);
        for (wxSlider* slider : slidersOf(index)) {
            const int kept = slider->GetValue();
            for (int end : { slider->GetMin(), slider->GetMax() }) {
                slider->SetValue(end);
                pumpFor(60);
                EXPECT_EQ(thumbCut(slider), "") << "page " << index << ", slider of " << slider->GetMin() << ".."
                                                << slider->GetMax() << " at " << end;
            }
            slider->SetValue(kept);
        }
    }
    pumpFor(100);
    for (int k = 0; k < kAnalogueFieldCount; ++k) {
        wxSlider* slider = synth()->m_sliders[k];
        const wxString what = wxString(kAnalogueFields[size_t(k)].label).Trim(false) + " of section "
            + std::to_string(int(kAnalogueFields[size_t(k)].section));
        EXPECT_TRUE(gtk_scale_get_draw_value(GTK_SCALE(scaleOf(slider)))) << what << ": its current value";
        // A text over and one under the slider's trough, in the same section.
        const wxRect trough = troughOnScreen(slider);
        const wxRect rect = slider->GetScreenRect();
        wxStaticText* over = nullptr;
        wxStaticText* under = nullptr;
        for (wxWindow* sibling : slider->GetParent()->GetChildren()) {
            auto* text = dynamic_cast<wxStaticText*>(sibling);
            if (!text || !text->IsShownOnScreen())
                continue;
            const wxRect r = text->GetScreenRect();
            const bool overTrough = r.GetLeft() <= trough.GetLeft() + trough.width / 2
                && r.GetRight() >= trough.GetLeft() + trough.width / 2;
            if (overTrough && r.GetBottom() < rect.GetTop() && rect.GetTop() - r.GetBottom() <= 4)
                over = text;
            if (overTrough && r.GetTop() > rect.GetBottom() && r.GetTop() - rect.GetBottom() <= 4 && !under)
                under = text;
        }
        ASSERT_TRUE(over) << what << ": nothing over the slider";
        ASSERT_TRUE(under) << what << ": nothing under the slider";
        EXPECT_EQ(over->GetLabel(), wxString::Format("%d", slider->GetMax())) << what;
        EXPECT_EQ(under->GetLabel(), wxString::Format("%d", slider->GetMin())) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(FontSizes, SoundPagesLayout, ::testing::Values(4, 6, 8, 10, 12));

} // namespace

TEST_F(SoundPages, LoopEditorEditsReachTheInstrument)
{
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    const std::vector<uint16_t> words = sineWords(20000);
    putSample(2, words, Rate31250, "SINE");
    panel()->showSound(2);
    page()->updateLoopPoints();
    showPage(0);

    // A typed end address: the loop points move below it; the record and the instrument follow.
    ASSERT_NO_FATAL_FAILURE(type(loop()->m_end_spin, "5000", true));
    ASSERT_TRUE(pumpUntil([&] { return memory().getEndPoint(2) == 5000; })) << memory().getEndPoint(2);
    ASSERT_NO_FATAL_FAILURE(waitForSends());
    expectSpinsShowRecord(2);
    EXPECT_LT(memory().getReleaseLoopEnd(2), 5000);
    EXPECT_EQ(loop()->m_wave_disp->m_end_u32, 5000u);
    expectInstrumentRow(2);
    const int afterEnd = dumpsOf(2);
    EXPECT_GE(afterEnd, 1);

    // A large typed move is taken as it is; one arrow step then snaps to the next word near
    // silence (the sine crosses the centre every 50 words).
    ASSERT_NO_FATAL_FAILURE(type(loop()->m_start_spin, "100", true));
    ASSERT_TRUE(pumpUntil([&] { return memory().getStartPoint(2) == 100; })) << memory().getStartPoint(2);
    wxUIActionSimulator keys;
    keys.Char(WXK_UP);
    ASSERT_TRUE(pumpUntil([&] { return memory().getStartPoint(2) == 150; })) << memory().getStartPoint(2);
    EXPECT_EQ(loop()->m_start_spin->GetValue(), 150);

    // ">" on the sustain loop start: the next zero crossing.
    const int32_t sustainStart = memory().getSustainLoopStart(2);
    click(loop()->m_sustain_start_buttons[SoundLoopPanel::StepForward]);
    ASSERT_TRUE(pumpUntil([&] { return memory().getSustainLoopStart(2) != sustainStart; }));
    const int32_t found = memory().getSustainLoopStart(2);
    EXPECT_TRUE((words[size_t(found) - 1] < 2048) != (words[size_t(found)] < 2048) || words[size_t(found)] == 2048)
        << found;
    ASSERT_NO_FATAL_FAILURE(waitForSends());
    expectSpinsShowRecord(2);

    // A loop flag and a slider drag.
    click(loop()->m_reverse_check,
        wxPoint(loop()->m_reverse_check->GetSize().GetWidth() - 8, loop()->m_reverse_check->GetSize().GetHeight() / 2));
    ASSERT_TRUE(pumpUntil([&] { return (record(2).sample_status & Reverse) != 0; }));
    drag(loop()->m_tune_slider, 0.9, 0.3);
    ASSERT_TRUE(pumpUntil([&] { return record(2).tune_table != 0; }));
    EXPECT_EQ(record(2).tune_table, loop()->m_tune_slider->GetValue());
    EXPECT_GT(record(2).tune_table, 8) << "the inverted slider: 22 at the left";
    ASSERT_NO_FATAL_FAILURE(waitForSends());
    expectInstrumentRow(2);
    EXPECT_EQ(instrumentByte(2, 44) & Reverse, Reverse);
    EXPECT_EQ(instrumentByte(2, 47), record(2).tune_table);
    EXPECT_GT(dumpsOf(2), afterEnd + 3);
    EXPECT_TRUE(m_boxes.empty()) << ::testing::PrintToString(m_boxes);
    EXPECT_TRUE(m_pty->withSim([](InstrumentSimulator& s) { return s.unexpectedFrames().empty(); }));
}

TEST_F(SoundPages, SampleConfigurationEditsRefreshEveryViewAndReachTheInstrument)
{
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    putSample(11, sineWords(4000), Rate15625, "BASS");
    panel()->showSound(11);
    showPage(1);
    EXPECT_EQ(sample()->m_map_labels[1]->GetLabel(), "Map A");
    EXPECT_EQ(sample()->m_map_toggles[0]->GetLabel(), "9");

    // A note name typed in lower case is stored and comes back in the page's own form. Every view
    // is refreshed before the send starts: the start disables the play toggles, and no refresh
    // after it enables them again while the send runs. The window's queue is held meanwhile: the
    // send's end waits until the test has looked, however fast the send and slow the machine.
    ASSERT_TRUE(page()->m_play_button->IsEnabled());
    ASSERT_TRUE(whileQueueHeld([&] {
        ASSERT_NO_FATAL_FAILURE(type(sample()->m_root_key_text, "d#3", true));
        ASSERT_TRUE(pumpUntil([&] { return record(11).root_key == 63; })) << int(record(11).root_key);
        EXPECT_EQ(sample()->m_root_key_text->GetValue(), "D#3");
        ASSERT_EQ(panel()->m_busy_u8.load(), 1);
        EXPECT_FALSE(page()->m_play_button->IsEnabled());
    }));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(waitForSends());
    EXPECT_TRUE(page()->m_play_button->IsEnabled());
    // No note name: nothing changes, the text stays until the next refresh.
    ASSERT_NO_FATAL_FAILURE(type(sample()->m_root_key_text, "H3", true));
    EXPECT_EQ(record(11).root_key, 63);

    // Row 2 applies on Enter only; row 7 while the user types, keeping what is typed.
    ASSERT_NO_FATAL_FAILURE(type(sample()->m_high_key_texts[1], "C4", false));
    EXPECT_EQ(record(11).hi_key_map2, 0);
    ASSERT_NO_FATAL_FAILURE(type(sample()->m_high_key_texts[1], "C4", true));
    ASSERT_TRUE(pumpUntil([&] { return record(11).hi_key_map2 == 72; })) << int(record(11).hi_key_map2);
    ASSERT_NO_FATAL_FAILURE(type(sample()->m_high_key_texts[6], "A-1", false));
    uint8_t aMinus1 = 0;
    ASSERT_TRUE(parseNoteName("A-1", aMinus1));
    EXPECT_EQ(record(11).hi_key_map7, aMinus1);
    EXPECT_EQ(sample()->m_high_key_texts[6]->GetValue(), "A-1");

    // A volume spin writes all eight volumes.
    ASSERT_NO_FATAL_FAILURE(type(sample()->m_volume_spins[2], "100", true));
    ASSERT_TRUE(pumpUntil([&] { return record(11).relative_mix_map3 == 100; }));
    EXPECT_EQ(record(11).relative_mix_map1, 255);

    // A slider drag: every view follows (the loop editor shows the same velocity start).
    drag(sample()->m_velocity_slider, 0.5, 0.1);
    ASSERT_TRUE(pumpUntil([&] { return record(11).velocity_start_point < 100; }));
    EXPECT_EQ(record(11).velocity_start_point, sample()->m_velocity_slider->GetValue() + 128);
    EXPECT_EQ(loop()->m_velocity_slider->GetValue(), sample()->m_velocity_slider->GetValue());

    ASSERT_NO_FATAL_FAILURE(waitForSends());
    expectInstrumentRow(11);
    EXPECT_EQ(instrumentByte(11, 46), 63);
    EXPECT_EQ(instrumentByte(11, 57), 72);
    EXPECT_EQ(instrumentByte(11, 62), aMinus1);
    EXPECT_EQ(instrumentByte(11, 66), 100);
    EXPECT_TRUE(m_boxes.empty()) << ::testing::PrintToString(m_boxes);

    // A map toggle opens its map on the " Maps " page.
    click(sample()->m_map_toggles[1]);
    EXPECT_EQ(panel()->m_notebook->GetSelection(), 2);
    EXPECT_EQ(panel()->m_map_page->m_map_u8, 9);
}

TEST_F(SoundPages, AnalogueSliderRedrawsItsGraphAndReachesTheInstrument)
{
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    putSample(2, sineWords(4000), Rate31250, "PAD");
    panel()->showSound(2);
    showPage(2);
    SoundSynthPanelImpl* s = synth();
    const int decay = 2, amount = 16, cutoff = 14; // record bytes
    auto indexOf = [](int byte) {
        for (int k = 0; k < kAnalogueFieldCount; ++k)
            if (kAnalogueFields[size_t(k)].byte == byte)
                return k;
        return -1;
    };
    ASSERT_EQ(s->m_vca_graph->m_envelopes.size(), 1u);
    EXPECT_EQ(s->m_vca_graph->m_envelopes[0].colour, soundColours[2]);
    const EnvelopeCurve vcfBefore = s->m_vcf_graph->m_envelopes.at(0);

    // The VCA decay dragged down from the top: the byte, its text, the VCA curve; not the VCF.
    wxSlider* decaySlider = s->m_sliders[indexOf(decay)];
    drag(decaySlider, 0.3, 0.7);
    ASSERT_TRUE(pumpUntil([&] { return record(2).amp_decay_rate < 63; })) << int(record(2).amp_decay_rate);
    EXPECT_EQ(record(2).amp_decay_rate, decaySlider->GetValue());
    EXPECT_EQ(s->m_value_texts[indexOf(decay)]->GetValue(), wxString::Format("%d", decaySlider->GetValue()));
    EXPECT_EQ(s->m_vca_graph->m_envelopes.at(0).decay, decaySlider->GetValue());
    EXPECT_EQ(s->m_vcf_graph->m_envelopes.at(0).decay, vcfBefore.decay);

    // The cutoff writes its word and marks no graph.
    wxSlider* cutoffSlider = s->m_sliders[indexOf(cutoff)];
    drag(cutoffSlider, 0.1, 0.5);
    ASSERT_TRUE(pumpUntil([&] { return record(2).filt_cutoff[0] != 0x7F; }));
    const int v = cutoffSlider->GetValue();
    EXPECT_EQ(record(2).filt_cutoff[0] * 256 + record(2).filt_cutoff[1], v * 128 + 127);
    EXPECT_EQ(s->m_value_texts[indexOf(cutoff)]->GetValue(), wxString::Format("%d", v / 2));

    // A click on the VCF graph shows the envelope amount; the amount slider then redraws it.
    click(s->m_vcf_graph);
    EXPECT_EQ(s->m_vcf_graph_box->GetLabel(), "VCF Envelope Amount");
    EXPECT_EQ(s->m_vcf_graph->m_envelopes.at(0).peak, 0);
    drag(s->m_sliders[indexOf(amount)], 0.5, 0.1);
    ASSERT_TRUE(pumpUntil([&] { return record(2).filt_env_amount > 128; }));
    EXPECT_EQ(s->m_vcf_graph->m_envelopes.at(0).peak, 2 * (record(2).filt_env_amount - 128));
    click(s->m_vcf_graph);
    EXPECT_EQ(s->m_vcf_graph_box->GetLabel(), "VCF Envelope Graph");
    EXPECT_EQ(s->m_vcf_graph->m_envelopes.at(0).peak, 255);

    ASSERT_NO_FATAL_FAILURE(waitForSends());
    expectInstrumentRow(2);
    EXPECT_EQ(instrumentByte(2, decay), record(2).amp_decay_rate);
    EXPECT_EQ(instrumentByte(2, amount), record(2).filt_env_amount);
    EXPECT_EQ(instrumentByte(2, cutoff), record(2).filt_cutoff[0]);
    EXPECT_TRUE(m_boxes.empty()) << ::testing::PrintToString(m_boxes);
}

TEST_F(SoundPages, ApplyToAllCopiesAnAnalogueEditToEverySoundOnlyOnline)
{
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    putSample(0, sineWords(2000), Rate31250, "ONE");
    putSample(7, sineWords(2000), Rate31250, "EIGHT");
    panel()->showSound(7);
    showPage(2);
    checkMenu(ID_APPLY_TO_ALL, true);
    ASSERT_EQ(synth()->m_apply_to_all_u8, 1);

    wxSlider* attack = synth()->m_sliders[4]; // the VCA envelope's attack
    drag(attack, 0.9, 0.5);
    ASSERT_TRUE(pumpUntil([&] { return record(7).amp_attack_rate != 0; }));
    const uint8_t value = record(7).amp_attack_rate;
    ASSERT_NO_FATAL_FAILURE(waitForSends());
    for (uint8_t sound = 0; sound < kSoundCount; ++sound)
        EXPECT_EQ(record(sound).amp_attack_rate, value) << int(sound);
    // The send of every sound's parameters covers the sounds that hold a sample.
    expectInstrumentRow(0);
    expectInstrumentRow(7);
    EXPECT_STREQ(memory().m_sound_name_au8[0], "ONE") << "names stay";

    // Offline the option has no effect: only the current sound changes.
    checkMenu(ID_ONLINE, false);
    ASSERT_EQ(panel()->m_online_u8, 0);
    drag(attack, 0.5, 0.2);
    ASSERT_TRUE(pumpUntil([&] { return record(7).amp_attack_rate != value; }));
    EXPECT_EQ(record(0).amp_attack_rate, value);
    EXPECT_EQ(record(15).amp_attack_rate, value);
}

// Record bytes of the sound addresses, for the simulator's rows.
enum AddressByte : int {
    kStartByte = 23,
    kSustainStartByte = 26,
    kSustainEndByte = 29,
    kReleaseStartByte = 32,
    kReleaseEndByte = 35,
    kEndByte = 38
};

TEST_F(SoundPages, SpinsShowTheRecordAfterAnImportAndAReceivedSample)
{
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    putSample(4, sineWords(20000), Rate31250, "LONG");
    panel()->showSound(4);
    showPage(0);
    // The release end's edit narrows the sustain end's range; the end's lower bound follows the start.
    ASSERT_NO_FATAL_FAILURE(type(loop()->m_start_spin, "12000", true));
    ASSERT_NO_FATAL_FAILURE(type(loop()->m_release_end_spin, "15000", true));
    ASSERT_TRUE(pumpUntil([&] { return memory().getReleaseLoopEnd(4) == 15000; }));
    ASSERT_NO_FATAL_FAILURE(waitForSends());

    // "Import WAV" from the sample page: a 3000-word sample.
    const std::vector<uint16_t> words = sineWords(3000, 60.0);
    const Wave wav(31250, uint32_t(words.size()), words.data());
    const std::string file = m_folder + "/short.wav";
    ASSERT_TRUE(writeFileAtomically(file, wav.m_image_au8.data(), wav.m_image_length_u32));
    m_open = wxString::FromUTF8(file.c_str());
    guiHooks().showModal = [](wxDialog* d) {
        auto* dialog = static_cast<LoadSampleDlg*>(d);
        clickButton(dialog->m_load_button);
        clickButton(dialog->m_import_button);
        return dialog->GetReturnCode();
    };
    chooseMenuItem(sample(), sample()->m_map_menu, SoundCommand::ImportWav);
    ASSERT_LT(memory().getSampleLength(4), 4000);
    expectSpinsShowRecord(4);
    EXPECT_LE(loop()->m_end_spin->GetMax(), memory().getSampleLength(4));
    EXPECT_EQ(loop()->m_wave_disp->m_length_u32, uint32_t(memory().getSampleLength(4)));
    EXPECT_EQ(loop()->m_size_text->GetValue(), wxString::Format("%d", memory().getSampleLength(4)));
    // The next address edit writes what the spins show, and that is what the record held.
    const SoundParams beforeEdit = record(4);
    ASSERT_NO_FATAL_FAILURE(type(loop()->m_sustain_start_spin, "700", true));
    ASSERT_TRUE(pumpUntil([&] { return memory().getSustainLoopStart(4) == 700; }));
    EXPECT_EQ(memory().getEndPoint(4), relativeToBegin(beforeEdit, beforeEdit.end_point));
    ASSERT_NO_FATAL_FAILURE(waitForSends());

    // "Get Sound" from the loop editor: the instrument's sample of 6000 words and its loops, at a
    // begin address other than where the program lays the sample out.
    m_pty->withSim([](InstrumentSimulator& sim) {
        sim.putSample(4, sineWords(6000, 80.0), Rate31250, 0x800);
        sim.setSoundAddress(4, kStartByte, 0x800 + 10);
        sim.setSoundAddress(4, kSustainStartByte, 0x800 + 1000);
        sim.setSoundAddress(4, kSustainEndByte, 0x800 + 2000);
        sim.setSoundAddress(4, kReleaseStartByte, 0x800 + 3000);
        sim.setSoundAddress(4, kReleaseEndByte, 0x800 + 5000);
        sim.setSoundAddress(4, kEndByte, 0x800 + 5900);
        return 0;
    });
    chooseMenuItem(loop(), loop()->m_page_menu, SoundCommand::GetSound);
    ASSERT_NO_FATAL_FAILURE(waitForSends());
    ASSERT_EQ(memory().getSustainLoopEnd(4), 2000);
    EXPECT_EQ(memory().getReleaseLoopEnd(4), 5000);
    expectSpinsShowRecord(4);
    EXPECT_EQ(loop()->m_wave_disp->m_release_end_u32, 5000u);

    // All parameters received: the loop points changed without a sample; the spins follow.
    m_pty->withSim([](InstrumentSimulator& sim) {
        sim.setSoundAddress(4, kReleaseStartByte, 0x800 + 3500);
        sim.setSoundAddress(4, kReleaseEndByte, 0x800 + 4500);
        return 0;
    });
    menu(ID_GET_ALL_PARAMETER);
    ASSERT_NO_FATAL_FAILURE(waitForSends());
    ASSERT_EQ(memory().getReleaseLoopEnd(4), 4500);
    expectSpinsShowRecord(4);
    EXPECT_TRUE(m_boxes.empty()) << ::testing::PrintToString(m_boxes);
}

TEST_F(SoundPages, ContextMenusReachTheSoundPagesCommands)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    putSample(6, sineWords(5000), Rate41667, "KEYS");
    panel()->showSound(6);
    struct Page {
        wxWindow* window;
        std::vector<wxMenu*> menus;
    };
    const std::vector<Page> pages = {
        { loop(), { loop()->m_wave_menu, loop()->m_address_menu, loop()->m_controls_menu, loop()->m_page_menu } },
        { sample(),
            { sample()->m_memory_menu, sample()->m_sample_menu, sample()->m_map_menu, sample()->m_toggle_menu,
                sample()->m_page_menu } },
        { synth(),
            { synth()->m_vca_graph_menu, synth()->m_vcf_graph_menu, synth()->m_velocity_menu, synth()->m_toggle_menu,
                synth()->m_vca_menu, synth()->m_vcf_menu, synth()->m_filter_menu, synth()->m_page_menu } },
    };
    // Every menu of every page reaches the page's commands.
    for (const Page& p : pages)
        for (wxMenu* menu : p.menus) {
            m_file_dialogs.clear();
            chooseMenuItem(p.window, menu, SoundCommand::Save);
            EXPECT_EQ(m_file_dialogs, std::vector<std::string> { "Save sound file | Sound files (*.vrs)|*.vrs;*.VRS" });
        }

    std::vector<wxDialog*> shown;
    guiHooks().showModal = [&](wxDialog* d) {
        shown.push_back(d);
        return wxID_CANCEL;
    };
    uint8_t marker = 40;
    for (const Page& p : pages) {
        wxMenu* menu = p.menus.back();
        m_file_dialogs.clear();
        chooseMenuItem(p.window, menu, SoundCommand::Load);
        chooseMenuItem(p.window, menu, SoundCommand::ExportWav);
        EXPECT_EQ(m_file_dialogs,
            (std::vector<std::string> { "Load Sound File | Sound Files (*.vrs)|*.vrs;*.VRS",
                "Save Wave File | Wave Files (*.wav)|*.wav;*.WAV" }));

        shown.clear();
        chooseMenuItem(p.window, menu, SoundCommand::Copy);
        chooseMenuItem(p.window, menu, SoundCommand::ImportWav);
        chooseMenuItem(p.window, menu, SoundCommand::WaveGenerator);
        std::vector<wxDialog*> expected { page()->m_copy_dialog,
            reinterpret_cast<wxDialog*>(page()->m_import_dialog_p) };
        if (panel()->m_wave_gen)
            expected.push_back(reinterpret_cast<wxDialog*>(panel()->m_wave_gen));
        EXPECT_EQ(shown, expected);

        {
            ImageLock lock(memory());
            memory().m_sound_ast[6].filt_decay_rate = ++marker;
            SoundParams& r = memory().m_sound_ast[6];
            set24(r.start_point, get24(r.begin_addr) + 100);
            memory().encodeParameters();
        }
        chooseMenuItem(p.window, menu, SoundCommand::CopyParametersToAll);
        EXPECT_EQ(record(15).filt_decay_rate, marker);
        EXPECT_EQ(record(0).filt_decay_rate, marker);
        chooseMenuItem(p.window, menu, SoundCommand::Purge);
        EXPECT_EQ(memory().getStartPoint(6), 0);
        EXPECT_EQ(loop()->m_start_spin->GetValue(), 0);
        chooseMenuItem(p.window, menu, SoundCommand::DeleteSampleData);
        EXPECT_EQ(record(6).sample_status, 0);
        EXPECT_EQ(loop()->m_end_spin->GetValue(), 0);
        putSample(6, sineWords(5000), Rate41667, "KEYS");
        page()->updateLoopPoints();
    }
    EXPECT_TRUE(m_boxes.empty()) << ::testing::PrintToString(m_boxes);
}

TEST_F(SoundPages, DuringAnotherSendGetIsRefusedAndEditsFollowIt)
{
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    putSample(0, sineWords(4000), Rate31250, "FIRST");
    putSample(3, sineWords(2000), Rate31250, "FOURTH");
    panel()->showSound(0);
    showPage(2);
    // The instrument leaves the first two requests unanswered: the send of sound 1 runs through
    // two reply time-outs.
    m_pty->withSim([](InstrumentSimulator& sim) {
        sim.misbehaviour.ignoreRequests = 2;
        return 0;
    });
    // Set rather than dragged: the send must still run after the checks below, and a drag
    // can outlast its two time-outs on a loaded machine.
    wxSlider* sustainSlider = synth()->m_sliders[6]; // the VCA envelope's sustain
    sustainSlider->SetValue(100);
    fireCommand(sustainSlider, wxEVT_SLIDER, 100);
    ASSERT_EQ(panel()->m_busy_u8.load(), 1);
    const uint8_t sustain = record(0).amp_sustain_level;
    EXPECT_LT(sustain, 255);

    // Neither receive starts under the running send.
    chooseMenuItem(loop(), loop()->m_page_menu, SoundCommand::GetSound);
    chooseMenuItem(sample(), sample()->m_page_menu, SoundCommand::GetSoundParameters);
    chooseMenuItem(synth(), synth()->m_page_menu, SoundCommand::GetSound);
    EXPECT_EQ(memory().m_started_mode_u32, uint32_t(ModeSendSoundOnline));

    // An edit of another sound while it runs reaches the instrument after it.
    panel()->showSound(3);
    wxSlider* release = synth()->m_sliders[1]; // velocity release
    release->SetValue(90);
    fireCommand(release, wxEVT_SLIDER, 90);
    EXPECT_EQ(record(3).release_vel_sensitivity, 90 + 128);
    {
        ImageLock lock(memory());
        EXPECT_EQ(memory().m_started_mode_u32, uint32_t(ModeSendSoundOnline));
        EXPECT_EQ(memory().m_item_u8, 0) << "sound 1's send still runs";
    }
    ASSERT_NO_FATAL_FAILURE(waitForSends());
    EXPECT_EQ(record(0).amp_sustain_level, sustain) << "no receive replaced the edit";
    expectInstrumentRow(0);
    expectInstrumentRow(3);
    EXPECT_EQ(instrumentByte(3, 19), 90 + 128);
    EXPECT_TRUE(m_boxes.empty()) << ::testing::PrintToString(m_boxes);
}

TEST_F(SoundPages, IntelligentLoopPointsFromTheMenuMatchTheLoopEndToItsStart)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    // Period 100: the wave crosses the centre rising at multiples of 100, falling in between.
    putSample(1, sineWords(20000), Rate31250, "SINE");
    {
        ImageLock lock(memory());
        SoundParams& r = memory().m_sound_ast[1];
        const uint32_t begin = get24(r.begin_addr);
        set24(r.sustain_loop_start, begin + 1000);
        set24(r.sustain_loop_end, begin + 1010);
        set24(r.release_loop_start, begin + 2000);
        set24(r.release_loop_end, begin + 3000);
        set24(r.end_point, begin + 5000);
        memory().encodeParameters();
    }
    panel()->showSound(1);
    showPage(0);
    auto searchFrom1010 = [&](bool intelligent) {
        checkMenu(ID_INTELLIGENT_LOOP_POINTS, intelligent);
        EXPECT_EQ(page()->m_intelligent_loop_points_u8, intelligent ? 1 : 0);
        type(loop()->m_sustain_end_spin, "1010", true);
        EXPECT_EQ(memory().getSustainLoopEnd(1), 1010);
        click(loop()->m_sustain_end_buttons[SoundLoopPanel::StepForward]);
        return memory().getSustainLoopEnd(1);
    };
    // The last word before the next crossing; with the option, before the next rising one.
    const int32_t plain = searchFrom1010(false);
    const int32_t matched = searchFrom1010(true);
    EXPECT_GE(plain, 1045);
    EXPECT_LE(plain, 1052);
    EXPECT_GE(matched, 1095);
    EXPECT_LE(matched, 1102);
    EXPECT_EQ(loop()->m_sustain_end_spin->GetValue(), matched);
}

TEST_F(SoundPages, BadRecordsShowWithoutWritingAndKeepTheSpinsSane)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    putSample(5, sineWords(3000), Rate31250, "ODD");
    struct Bad {
        const char* what;
        void (*apply)(SoundParams&);
    };
    const Bad cases[] = {
        { "negative length and loop points before the begin",
            [](SoundParams& r) {
                set24(r.begin_addr, 0x10000);
                set24(r.finish_addr, 0x8000);
                set24(r.sustain_loop_start, 0x100);
                set24(r.end_point, 0xFFFFFF);
            } },
        { "a length beyond the slot",
            [](SoundParams& r) {
                set24(r.begin_addr, 0);
                set24(r.finish_addr, 0xFFFFFF);
                set24(r.start_point, 0x900000);
                set24(r.release_loop_end, 0x90000);
            } },
        { "status 0 with addresses",
            [](SoundParams& r) {
                r.sample_status = 0;
                set24(r.start_point, 1234);
            } },
        { "values no control has a place for",
            [](SoundParams& r) {
                r.sample_rate = 7;
                r.tune_table = 40;
                r.velocity_start_point = 0;
                r.filt_resonance[0] = 0;
                r.filt_resonance[1] = 10;
                r.filt_cutoff[0] = 0;
                r.filt_cutoff[1] = 5;
                r.amp_attack_rate = 63;
                r.amp_release_rate = 0;
                r.hi_key_map1 = 200;
                r.transpose_map2 = 0x80;
            } },
    };
    for (const Bad& bad : cases) {
        {
            ImageLock lock(memory());
            bad.apply(memory().m_sound_ast[5]);
            memory().encodeParameters();
        }
        const std::unique_ptr<MemoryImage> before(new MemoryImage(memory()));
        panel()->showSound(5);
        panel()->updateAllViews();
        page()->updateLoopPoints();
        for (int index = 0; index < 3; ++index)
            showPage(index);
        EXPECT_EQ(0, std::memcmp(before.get(), static_cast<MemoryImage*>(&memory()), sizeof(MemoryImage)))
            << bad.what << ": the refreshes wrote into the image";
        for (wxSpinCtrl* spin : { loop()->m_start_spin, loop()->m_end_spin, loop()->m_sustain_start_spin,
                 loop()->m_sustain_end_spin, loop()->m_release_start_spin, loop()->m_release_end_spin }) {
            EXPECT_LE(spin->GetMin(), spin->GetMax()) << bad.what;
            EXPECT_GE(spin->GetValue(), 0) << bad.what;
            EXPECT_LE(spin->GetValue(), int(kSlotWords)) << bad.what;
        }
        EXPECT_LE(loop()->m_wave_disp->m_length_u32, kSlotWords) << bad.what;
        // A search and a jump on such a record read nothing outside the slot (the sanitizer run of
        // the model's tests checks the reads; here the page must survive them).
        click(loop()->m_release_end_buttons[SoundLoopPanel::JumpForward]);
        click(loop()->m_start_buttons[SoundLoopPanel::StepBack]);
        putSample(5, sineWords(3000), Rate31250, "ODD");
    }
    // The rate texts of codes without a name, each page with its own spelling.
    {
        ImageLock lock(memory());
        memory().m_sound_ast[5].sample_rate = 7;
        memory().encodeParameters();
    }
    panel()->updateAllViews();
    EXPECT_EQ(loop()->m_rate_text->GetValue(), "invalid");
    EXPECT_EQ(sample()->m_rate_text->GetValue(), "Invalid");
    EXPECT_TRUE(m_boxes.empty()) << ::testing::PrintToString(m_boxes);
}
