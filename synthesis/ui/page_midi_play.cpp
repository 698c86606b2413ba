// The MIDI page's runs: the notes of the shown Fo built from the analysis pane's columns, played
// through the General MIDI synthesizer or written as a MIDI file, and the filtered playback. Every
// sound is rendered first and played through the program's own sound output with following cursors.
#include <cstring>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "analysis/frame_engine.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/screen_image_link.h"
#include "app/ui/links/synthe_link.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "platform/message_box.h"
#include "platform/midi_synth.h"
#include "synthesis/band_filters.h"
#include "synthesis/midi_file.h"
#include "synthesis/resynthesis.h"
#include "synthesis/resynthesis_service.h"
#include "synthesis/sample_player.h"
#include "synthesis/ui/page_midi.h"
#include "synthesis/ui/spectro_image_filter.h"

namespace {

// Moves the play cursor of both panes; -1 erases it.
class CursorMover {
public:
    CursorMover(CQuavelonView* view, CWaveView* layers) : m_view(view), m_layers(layers) {}
    // Each pane is told the old and the new position together, so m_last must hold what was last
    // drawn; moving a cursor past this class would leave the two out of step.
    void MoveTo(int64_t sample)
    {
        // A repeated position draws nothing, which also makes MoveTo(-1) harmless when no cursor
        // was ever shown.
        if (sample == m_last)
            return;
        if (m_view)
            m_view->XorPlayCursors(m_last, sample);
        if (m_layers)
            m_layers->XorPlayCursors(int(m_last), int(sample));
        m_last = sample;
    }

private:
    // The playback pumps events: a window closed meanwhile takes its panes with it.
    QPointer<CQuavelonView> m_view;
    QPointer<CWaveView> m_layers;
    // -1 stands for "no cursor drawn", the same value that erases, so the first move has no old
    // position to remove.
    int64_t m_last = -1;
};

// Sample values of the analysed channel of frames [begin, end) as 16-bit: the channel the
// resynthesis reads, so that every filter type plays the same channel.
std::vector<int16_t> ReadSamples(const CAudioBuffer& audio, uint32_t begin, uint32_t end)
{
    // The stored analysis channel is held to the channels present: channel 5 of a stereo sound
    // reads channel 1, and a mono sound reads channel 0.
    const uint32_t channel = audio.m_nChannels > 1 ? std::min(audio.m_nAnalysisChannel, audio.m_nChannels - 1) : 0;
    const PcmChannelView view = audio.ChannelView(channel);
    std::vector<int16_t> out;
    // The count is unsigned, so begin must not lie after end; ScopeRange makes sure of that for
    // the filter runs.
    out.reserve(end - begin);
    // The clamp comes before the cast because converting a double outside the 16-bit range to
    // int16_t is undefined.
    for (uint32_t k = begin; k < end; ++k)
        out.push_back(int16_t(std::clamp(PcmSampleValue(view, k, 256.0), -32768.0, 32767.0)));
    return out;
}

} // namespace

// Gathers one Fo and intensity pair per screen column plus the segmentation marks, and lets
// BuildMidiNotes turn them into m_notes. The notes therefore follow what the pane shows at this
// moment. An early return leaves the earlier list untouched.
bool CPageMidi::BuildNotes()
{
    CQuavelonView* view = GetActiveAnalysisView();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!view || !doc)
        return false;
    MIDINOTESOURCE source;
    if (!view->GetDisplayRange(source.begin, source.end))
        return false;
    source.rate = doc->m_audio.m_nSampleRate;
    // The curve width and the number of stored columns can differ; the smaller one keeps the index
    // below within the vector.
    const int width = std::min<int>(view->CurveWidth(), int(view->ScreenColumns().size()));
    for (int c = 0; c < width; ++c) {
        const SCREENCOLUMN& column = view->ScreenColumns()[size_t(c)];
        source.columns.push_back({column.ColumnFZero, column.ColumnIntensity});
    }
    // The marks of the whole sound are handed over whatever m_bUseMarkers says; that flag travels
    // separately in the settings.
    for (const SEGMENTATION& mark : doc->m_audio.SegmentationMarks)
        source.marks.push_back(mark.position);
    MIDINOTESETTINGS settings;
    settings.measure = m_nMeasure;
    settings.octaveShift = m_nOctaveShift;
    settings.rule = m_nNoteRule;
    settings.useMarkers = m_bUseMarkers != 0;
    return BuildMidiNotes(source, settings, m_notes);
}

// Writes m_notes as they stand, so BuildNotes has to run first, as PlayOrSaveMidi does.
bool CPageMidi::SaveMidiTo(const QString& path)
{
    // The values are filled in by position: instrument, channel, tempo, volume. The same order is
    // used for playing, so file and playback share their settings.
    MIDIPLAYSETTINGS settings{m_nInstrument, m_nChannel, m_nTempo, m_nVolume};
    QString error;
    if (!SaveMidiFile(path, m_notes, settings, &error)) {
        qv::QvMessageBox(error);
        return false;
    }
    return true;
}

// Steps run in a fixed order: file name, synthesizer check, notes, file, rendering, playback. Once
// m_bPlaying is set the result is true, even if no notes could be built or the rendering failed;
// false means that the run never began.
bool CPageMidi::PlayOrSaveMidi(bool save)
{
    // The playback pumps events, so the command can arrive again while a run is still sounding;
    // the flag turns that second call away.
    if (m_bPlaying)
        return false;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    if (!doc || !view)
        return false;
    QString path;
    if (save) {
        DocFileDialogRequest request;
        request.save = true;
        request.defaultExtension = QStringLiteral("mid");
        // Only the last extension is replaced: "talk.one.wav" proposes "talk.one.mid".
        request.initialName = QFileInfo(doc->m_strSoundPath).completeBaseName() + QStringLiteral(".mid");
        request.filter = QStringLiteral("MIDI Files (*.mid) |*.mid|All Files (*.*) |*.*||");
        path = CQuavelonDoc::AskFileName(request);
        if (path.isEmpty())
            return false;
    }
    // Checked before m_bPlaying is set, so this return has no state to undo.
    if (qv::FindGeneralMidiSoundFont().isEmpty()) {
        qv::QvMessageBox(QStringLiteral("No MIDI device found"));
        return false;
    }
    // Every return below has to clear this flag again, or all later calls would stop at the first
    // test.
    m_bPlaying = 1;
    if (m_device)
        m_device->setText(QFileInfo(qv::FindGeneralMidiSoundFont()).completeBaseName());
    if (!BuildNotes()) {
        m_bPlaying = 0;
        return true;
    }
    if (save)
        SaveMidiTo(path); // the notes are played even when the file could not be written

    const MIDIPLAYSETTINGS settings{m_nInstrument, m_nChannel, m_nTempo, m_nVolume};
    uint32_t total = 0;
    // total receives the length in milliseconds, which the cursor calculation below converts to
    // samples.
    const std::vector<MIDIEVENT> events = BuildMidiEvents(m_notes, settings, &total);
    std::vector<qv::MidiTimedMessage> messages;
    messages.reserve(events.size());
    for (const MIDIEVENT& e : events)
        messages.push_back({e.tick, e.message});
    // A sound without a rate still needs one for the rendering, so 22050 Hz takes its place.
    const uint32_t rate = doc->m_audio.m_nSampleRate ? doc->m_audio.m_nSampleRate : 22050;
    std::vector<int16_t> samples;
    QString error;
    if (!qv::RenderMidiMessages(messages, total, rate, samples, &error)) {
        qv::QvMessageBox(error);
        m_bPlaying = 0;
        return true;
    }
    uint32_t begin = 0, end = 0;
    view->GetDisplayRange(begin, end);
    CursorMover cursor(view, GetActiveLayerView());
    // Length of the notes in output samples: 2000 ms at 22050 Hz gives 44100. The floor of 1 ms
    // gives 22 at that rate, so that an empty total does not lead to a division by zero below.
    const uint64_t totalSamples = uint64_t(std::max<uint32_t>(total, 1)) * rate / 1000;
    if (!PlaySamples(doc->m_audio.m_nOutputDevice, samples, rate,
                     [&](uint64_t heard) {
                         // The rendered sound may run on after the notes' length; the cursor then
                         // waits at the end of the shown range.
                         const uint64_t h = std::min(heard, totalSamples);
                         // Scales the time heard onto the shown range. With a range of 10000 to
                         // 30000 and 22050 of 44100 samples heard, the cursor stands at 10000 +
                         // 20000 * 22050 / 44100 = 20000.
                         cursor.MoveTo(int64_t(begin) + int64_t(uint64_t(end - begin) * h / totalSamples));
                     },
                     &error))
        qv::QvMessageBox(error);
    if (!m_bUseMarkers)
        cursor.MoveTo(-1);
    m_bPlaying = 0;
    return true;
}

// Starts from the whole sound and narrows it for the other scopes. A "Block" scope without a
// selection, or a missing pane, therefore falls back to the whole sound instead of failing.
bool CPageMidi::ScopeRange(CQuavelonDoc& doc, uint32_t& begin, uint32_t& end) const
{
    begin = 0;
    end = doc.m_audio.m_nValidFrames;
    CQuavelonView* view = GetActiveAnalysisView();
    if (m_nScope == 0 && view) {
        // The selection comes as signed values, so a negative start is raised to 0 before the
        // conversion to unsigned.
        int b = 0, e = 0;
        if (view->GetSelectionSamples(b, e) && e > b) {
            begin = uint32_t(std::max(0, b));
            // The end is cut to the frames present: a selection of 500 to 900 in a sound of 600
            // frames gives 500 to 600.
            end = std::min<uint32_t>(uint32_t(e), end);
        }
    } else if (m_nScope == 1 && view) {
        uint32_t b = 0, e = 0;
        if (view->GetDisplayRange(b, e)) {
            begin = b;
            end = std::min(e, end);
        }
    }
    // Also catches a selection that lies wholly beyond the sound, where the cut end falls at or
    // before begin.
    return end > begin;
}

RESYNTHESISSETTINGS CPageMidi::FilterSettings(CQuavelonDoc& doc) const
{
    // The phase vocoder at normal speed with its band-pass between the two edges.
    RESYNTHESISSETTINGS settings;
    settings.m_nSpeedMethod = RESYNTH_PHASE;
    // The filter runs pass an empty segment list as well, so the Synthesis page's parameters do
    // not colour the filtered sound.
    settings.m_bIgnoreParameterSegments = true;
    settings.m_bFilteredPlayback = true;
    settings.m_nFilterType = RESYNTH_FILTER_BANDPASS;
    // The floor of 2 keeps nyquist - 1 at 1 or more even when the rate is zero.
    const uint32_t nyquist = std::max<uint32_t>(doc.m_audio.m_nSampleRate / 2, 2);
    // The low edge stays below the Nyquist frequency and the high edge at least 1 Hz above the low
    // one, which also keeps the bounds of std::clamp in order. At a rate of 8000 Hz, edges of 5000
    // and 5500 become 3999 and 4000. m_nPassType is not read: the edges alone set the band.
    settings.m_nLowCutHz = int(std::min(m_nLowCutHz, nyquist - 1));
    settings.m_nHighCutHz =
        int(std::clamp<uint32_t>(m_nHighCutHz, uint32_t(settings.m_nLowCutHz) + 1, nyquist));
    return settings;
}

// Three routes fill samples: the phase vocoder, the whisper and the recursive filters. Only a
// resynthesis fills sourceFrames; when it stays empty, output sample k belongs to input frame
// begin + k.
bool CPageMidi::RenderFiltered(CQuavelonDoc& doc, uint32_t begin, uint32_t end, std::vector<int16_t>& samples,
                               std::vector<uint32_t>& sourceFrames, QString& error) const
{
    // Both lists are emptied first, so a failed route cannot pass on the result of an earlier
    // call.
    samples.clear();
    sourceFrames.clear();
    if (m_nFilterType == FILTERDESIGN_PHASE) {
        RESYNTHESISOUTPUT output;
        if (RenderResynthesis(doc.m_audio, {}, FilterSettings(doc), begin, end, output, &error)) {
            samples = std::move(output.samples);
            sourceFrames = std::move(output.sourceFrames);
        }
    } else if (m_nFilterType == FILTERDESIGN_WHISPER) {
        // The phase vocoder gives each bin the level of the pane's spectrogram picture; a pane with
        // no picture to read leaves the devoicing of the samples themselves.
        const CSpectroImageFilter picture(GetActiveAnalysisView());
        RESYNTHESISSETTINGS settings;
        picture.Apply(settings);
        RESYNTHESISOUTPUT output;
        // If the picture is not ready or its rendering fails, the plain devoicing steps in. The
        // error text may then be set although samples are returned.
        if (picture.Ready() && RenderResynthesis(doc.m_audio, {}, settings, begin, end, output, &error)) {
            samples = std::move(output.samples);
            sourceFrames = std::move(output.sourceFrames);
        } else {
            samples = WhisperSamples(ReadSamples(doc.m_audio, begin, end));
        }
    } else {
        FILTERDESIGN design;
        // The page's filter number is used directly as the design type, so the order of the types
        // on the page has to match the FILTERDESIGN constants.
        design.type = int(m_nFilterType);
        design.pass = m_nPassType;
        design.order = m_nFilterOrder;
        design.rippleDb = RippleDbFromSetting(int(m_nRipple));
        design.lowHz = m_nLowCutHz;
        design.highHz = m_nHighCutHz;
        design.rate = doc.m_audio.m_nSampleRate;
        CIirFilter filter;
        // A design that cannot be made leaves samples empty and its reason in error, which the
        // result below reports as false.
        if (filter.Design(design, &error))
            samples = filter.Process(ReadSamples(doc.m_audio, begin, end));
    }
    // Success is judged by the samples alone, never by the error text, because the whisper route
    // can recover from a failed rendering.
    return !samples.empty();
}

// Either streams the sound block by block or renders it completely first; both ways move the
// cursors with the playback and erase them at the end.
bool CPageMidi::PlayFiltered()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    // Since the playback pumps events, this flag keeps a second filtered run from starting inside
    // the first.
    if (!doc || m_bFilteredPlayback)
        return false;
    uint32_t begin = 0, end = 0;
    if (!ScopeRange(*doc, begin, end))
        return false;
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    QString error;
    CursorMover cursor(GetActiveAnalysisView(), GetActiveLayerView());
    // Streaming exists for the Phase type only; with another type the "Dynamic" setting has no
    // effect here and the sound is rendered in full.
    if (m_bDynamicFilter && m_nFilterType == FILTERDESIGN_PHASE) {
        // "Dynamic": the filtered sound is computed block by block while it plays.
        CResynthesisStream stream;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool started = stream.Start(doc->m_audio, {}, FilterSettings(*doc), begin, end, &error);
        QApplication::restoreOverrideCursor();
        if (!started) {
            qv::QvMessageBox(error.isEmpty() ? QStringLiteral("The filtered sound could not be computed.")
                                             : error);
            return false;
        }
        // Set only after the stream has started, so the failure return above has nothing to reset.
        m_bFilteredPlayback = 1;
        if (!PlayStream(
                doc->m_audio.m_nOutputDevice, stream, rate,
                [&](uint32_t frame) { cursor.MoveTo(std::min(frame, end)); }, &error))
            qv::QvMessageBox(error);
        cursor.MoveTo(-1);
        m_bFilteredPlayback = 0;
        return true;
    }
    std::vector<int16_t> samples;
    std::vector<uint32_t> sourceFrames; // input frame of each output sample, when they differ
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The return value is not needed: it is false exactly when samples is empty, which is tested
    // below.
    RenderFiltered(*doc, begin, end, samples, sourceFrames, error);
    QApplication::restoreOverrideCursor();
    if (samples.empty()) {
        if (!error.isEmpty())
            qv::QvMessageBox(error);
        return false;
    }
    m_bFilteredPlayback = 1;
    PlaySamples(doc->m_audio.m_nOutputDevice, samples, rate,
                [&](uint64_t heard) {
                    // The position heard can reach the length of the sound, where no sample and no
                    // source frame exist any more.
                    if (heard >= samples.size())
                        return;
                    // With a frame map the cursor follows it; without one the output runs in step
                    // with the input, so with begin 1000 and 250 samples heard it stands at 1250.
                    cursor.MoveTo(sourceFrames.size() > heard ? int64_t(sourceFrames[heard]) : int64_t(begin + heard));
                },
                &error);
    cursor.MoveTo(-1);
    m_bFilteredPlayback = 0;
    return true;
}

// The edges may come in either order: 3000 and 300 give a band of 300 to 3000 Hz. The fields are
// set before OnPassType, which shows them.
void CPageMidi::SwitchOnBandFilter(uint32_t lowHz, uint32_t highHz)
{
    m_nFilterType = FILTERDESIGN_PHASE;
    m_nLowCutHz = std::min(lowHz, highHz);
    m_nHighCutHz = std::max(lowHz, highHz);
    // The band-pass command keeps both edges and shows them, the type and the preset readout.
    OnPassType(FILTERPASS_BAND);
}

// Renders the band, plays it and stores it in m_resynthBuffer only if it was heard to its end. A
// caller that gets false finds that block empty, provided the document still exists.
bool CPageMidi::PlayThroughFilter(CQuavelonDoc& doc, uint32_t begin, uint32_t end)
{
    CAudioBuffer& audio = doc.m_audio;
    // Swapping with a temporary vector releases the memory, whereas clear() would keep the
    // capacity. It comes before the tests so that a refused call leaves no old result behind.
    std::vector<uint8_t>().swap(audio.m_resynthBuffer);
    if (m_bFilteredPlayback || end <= begin)
        return false;
    // The playback pumps events: the document's window may be closed before it ends.
    const QPointer<CQuavelonDoc> guard(&doc);
    m_bFilteredPlayback = 1;
    RESYNTHESISOUTPUT output;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool rendered = RenderResynthesis(audio, {}, FilterSettings(doc), begin, end, output, &error) &&
                          !output.samples.empty();
    QApplication::restoreOverrideCursor();
    bool heardAll = false;
    if (rendered) {
        // The cursor runs in the pane of the document passed in, which need not be the active one.
        CursorMover cursor(doc.AnalysisView(), GetActiveLayerView());
        // Kept outside the callback so that the last position reported is still known after
        // PlaySamples returns.
        uint64_t heard = 0;
        const bool played = PlaySamples(
            audio.m_nOutputDevice, output.samples, audio.m_nSampleRate,
            [&](uint64_t h) {
                heard = h;
                if (h < output.sourceFrames.size())
                    cursor.MoveTo(int64_t(output.sourceFrames[h]));
            },
            &error);
        cursor.MoveTo(-1);
        // Escape or Stop leave the playback short of its end.
        heardAll = played && heard >= output.samples.size();
    }
    m_bFilteredPlayback = 0;
    // audio refers into the document, so nothing may touch it after the playback until this test
    // has passed.
    if (!guard)
        return false;
    // A playback the user stopped gives no error text and ends quietly; only a real failure shows
    // a message.
    if (!heardAll) {
        if (!error.isEmpty())
            qv::QvMessageBox(error);
        return false;
    }
    // The processed block in the sound's sample width: 16-bit as computed, 8-bit offset by 128.
    OutputInSoundWidth(output.samples, audio.m_nBytesPerSample, audio.m_resynthBuffer);
    return true;
}

namespace {

// Writes the panes' picture beside a saved sound, in the image format of the Load/Save page.
void SaveImageBeside(const QString& soundPath)
{
    // Without a provider of the link no picture is written, and the saved sound still counts as a
    // success.
    if (IScreenImageLink* image = Link<IScreenImageLink>())
        image->SaveScreenImage(soundPath, image->ImageFormat());
}

// Proposes the sound's own base name plus the suffix: "speech.wav" with " FILTER" becomes "speech
// FILTER.wav".
QString AskWaveName(const CQuavelonDoc& doc, const QString& suffix)
{
    return CQuavelonDoc::AskSaveName(
        QStringLiteral("wav"), QStringLiteral("Wave Files (*.wav) |*.wav|All Files (*.*) |*.*||"),
        QFileInfo(doc.m_strSoundPath).completeBaseName() + suffix + QStringLiteral(".wav"));
}

} // namespace

bool CPageMidi::SaveFilteredTo(const QString& path)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    uint32_t begin = 0, end = 0;
    if (!doc || path.isEmpty() || !ScopeRange(*doc, begin, end))
        return false;
    RESYNTHESISOUTPUT output;
    // RenderFiltered fills the samples and the frame map but not the rate, which the WAVE file
    // needs.
    output.rate = doc->m_audio.m_nSampleRate;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool rendered = RenderFiltered(*doc, begin, end, output.samples, output.sourceFrames, error);
    QApplication::restoreOverrideCursor();
    if (!rendered) {
        // A rendering can come back empty without giving a reason, so a general text stands in.
        qv::QvMessageBox(error.isEmpty() ? QStringLiteral("The filtered sound could not be computed.")
                                         : error);
        return false;
    }
    if (!SaveResynthesisWave(path, output, &error)) {
        qv::QvMessageBox(error);
        return false;
    }
    // Reached only once the WAVE file is written, so no picture is left beside a sound that failed
    // to save.
    SaveImageBeside(path);
    return true;
}

bool CPageMidi::SaveFiltered()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    // A streamed sound is never held as a whole, so with "Dynamic" on the command returns before
    // asking for a name.
    if (!doc || m_bDynamicFilter)
        return false;
    const QString path = AskWaveName(*doc, QStringLiteral(" FILTER"));
    return !path.isEmpty() && SaveFilteredTo(path);
}

bool CPageMidi::SaveSynthesized()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    if (!doc || !view)
        return false;
    ResynthesisRequest request;
    request.document = doc;
    // The shown range is written straight into the request; an empty one ends the command before
    // any dialog opens.
    if (!view->GetDisplayRange(request.begin, request.end) || request.end <= request.begin)
        return false;
    // The request keeps a pointer to the Synthesis page's own list, not a copy, so that list has
    // to stay in place until SaveSpeech returns.
    if (ISynthePageLink* synthe = Link<ISynthePageLink>())
        request.segments = &synthe->SynthesisSegments(*doc).segments;
    const QString path = AskWaveName(*doc, QString());
    if (path.isEmpty() || !ResynthesisService().SaveSpeech(request, path))
        return false;
    SaveImageBeside(path);
    return true;
}

void CPageMidi::CopyBlock()
{
    // The repeat count is held between 1 and 50: a setting of 0 still copies once, and 80 copies
    // 50 times.
    if (IPlayPageLink* play = Link<IPlayPageLink>())
        play->ReplaceSelectionWithBlock(int(std::clamp<uint32_t>(m_nBlockRepeat, 1, 50)));
}

namespace {

// Renders [begin, end) through the engine and plays it with following cursors.
bool RenderAndPlay(CQuavelonDoc& doc, const std::vector<SEGMENTITEM>& segments,
                   const RESYNTHESISSETTINGS& requested, uint32_t begin, uint32_t end)
{
    // The overlap-add follows the Fo and voicing that the document's analysis pane shows.
    RESYNTHESISSETTINGS settings = requested;
    // A source already set by the caller is kept; otherwise the document's own pane supplies it,
    // if it has one.
    if (!settings.frameFZero)
        if (CQuavelonView* pane = doc.AnalysisView())
            settings.frameFZero = pane->FrameFZeroSource();
    RESYNTHESISOUTPUT output;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool rendered = RenderResynthesis(doc.m_audio, segments, settings, begin, end, output, &error);
    QApplication::restoreOverrideCursor();
    // A rendering that succeeds but yields no samples is treated as a failure, since there is
    // nothing to play.
    if (!rendered || output.samples.empty()) {
        qv::QvMessageBox(error.isEmpty() ? QStringLiteral("The sound could not be resynthesized.") : error);
        return false;
    }
    CursorMover cursor(GetActiveAnalysisView(), GetActiveLayerView());
    const uint32_t rate = doc.m_audio.m_nSampleRate;
    if (!PlaySamples(
            doc.m_audio.m_nOutputDevice, output.samples, rate,
            [&](uint64_t heard) {
                // Positions beyond the frame map are skipped, so the cursor rests at its last
                // place until it is erased.
                if (heard < output.sourceFrames.size())
                    cursor.MoveTo(int64_t(output.sourceFrames[heard]));
            },
            &error))
        qv::QvMessageBox(error);
    cursor.MoveTo(-1);
    return true;
}

} // namespace

// Plays the locked range by overlap-add with the Synthesis page's segments, or with an empty list
// when that page is not available.
bool CPageMidi::PlayGenerated()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || m_nGrainEnd <= m_nGrainStart)
        return false;
    // The range belongs to the page, not to a sound, so a shorter sound may have become active
    // since it was locked. A range of 40000 to 50000 in a sound of 45000 frames plays 40000 to
    // 45000.
    const uint32_t end = std::min(m_nGrainEnd, doc->m_audio.m_nValidFrames);
    if (end <= m_nGrainStart)
        return false;
    std::vector<SEGMENTITEM> segments;
    if (ISynthePageLink* synthe = Link<ISynthePageLink>())
        segments = synthe->SynthesisSegments(*doc).segments;
    RESYNTHESISSETTINGS settings;
    settings.m_nSpeedMethod = RESYNTH_PSOLA;
    return RenderAndPlay(*doc, segments, settings, m_nGrainStart, end);
}

// Two ranges work together here: the selection is the stretch that is rendered, and the grain
// range supplies the piece of sound that is repeated along it.
bool CPageMidi::PlayMidiVoice()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    if (!doc || !view)
        return false;
    int b = 0, e = 0;
    if (!view->GetSelectionSamples(b, e) || e <= b) {
        qv::QvMessageBox(QStringLiteral("Please select the range of the sound to play as a voice."));
        return false;
    }
    const uint32_t begin = uint32_t(std::max(0, b));
    // Cut to the frames present; a selection wholly beyond them leaves end at or before begin and
    // nothing is played.
    const uint32_t end = std::min<uint32_t>(uint32_t(e), doc->m_audio.m_nValidFrames);
    if (end <= begin)
        return false;
    RESYNTHESISSETTINGS settings;
    settings.m_nSpeedMethod = RESYNTH_MIDI_VOICE;
    // The grain comes from the locked range, or from the selection itself when none is locked.
    const bool locked = m_nGrainEnd > m_nGrainStart;
    settings.m_nGrainStart = locked ? m_nGrainStart : begin;
    settings.m_nGrainEnd = locked ? m_nGrainEnd : end;
    settings.m_bFoContinuous = m_bFoContinuous != 0;
    settings.m_bMidiLockFZero = m_bMidiLockFZero != 0;
    settings.m_bMidiLockIntensity = m_bMidiLockIntensity != 0;
    return RenderAndPlay(*doc, {}, settings, begin, end);
}

// Finds the screen column under the sample and names the note of its frequency. Without a pane, a
// label or a matching column the old text stays.
void CPageMidi::ShowNoteAtPointer(uint32_t sample)
{
    CQuavelonView* view = GetActiveAnalysisView();
    if (!view || !m_english)
        return;
    uint32_t begin = 0, end = 0;
    // The test against begin matters because the samples are unsigned: sample - begin would wrap
    // to a huge number.
    if (!view->GetDisplayRange(begin, end) || end <= begin || sample < begin)
        return;
    const int width = std::min<int>(view->CurveWidth(), int(view->ScreenColumns().size()));
    // Maps the sample to a column: in a range of 10000 to 30000 over 800 columns, sample 15000
    // gives 5000 * 800 / 20000 = 200. The product is taken in 64 bits so that long sounds do not
    // overflow it.
    const int64_t column = int64_t(sample - begin) * width / int64_t(end - begin);
    // The sample at the end of the range maps to width itself, one past the last column, and is
    // dropped; so is everything when there are no columns.
    if (column < 0 || column >= width)
        return;
    // The Fo drawn in that column, or the spectrogram's frequency under the pointer.
    const int32_t hz =
        m_bSpectroScale ? view->m_nCursorFrequency : view->ScreenColumns()[size_t(column)].ColumnFZero;
    QString english, french;
    // Negative values are raised to 0 first, as they would turn into huge frequencies when made
    // unsigned.
    FrequencyToKey(uint32_t(std::max(0, hz)), &english, &french);
    m_english->setText(english);
    m_french->setText(french);
    // Plain seconds from the start of the sound: sample 33075 at 22050 Hz reads "1.500 s". On a
    // pointer move ShowCursorPosition normally replaces this text at once; it stays when the move
    // ends early, as with Ctrl held.
    if (m_time && GetActiveQuavelonDoc() && GetActiveQuavelonDoc()->m_audio.m_nSampleRate)
        m_time->setText(QString::asprintf("%.3f s", double(sample) / GetActiveQuavelonDoc()->m_audio.m_nSampleRate));
}

// Reads the text back from the label, so it is whatever ShowNoteAtPointer last wrote, or empty
// when the label does not exist.
QString CPageMidi::NoteEnglishText() const
{
    return m_english ? m_english->text() : QString();
}

QString CPageMidi::NoteFrenchText() const
{
    return m_french ? m_french->text() : QString();
}
