/*
 * Carries the annotations of one window's sound over to another by aligning the two sounds in
 * time. OnMorphButton checks the pair of windows, calls MorphSourceToTarget and shows any error,
 * then refreshes both windows. MorphSourceToTarget first brings both sounds to common analysis
 * settings and finds their pauses, then aligns them, and changes the target's layers and
 * annotations only if the alignment succeeds. The source document is altered too, since its FFT
 * size and pause data are replaced.
 */
#include "synthesis/ui/dtw_morph.h"

#include <QApplication>

#include "analysis/pause_classification.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/shown_sound.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "platform/message_box.h"
#include "synthesis/dtw_transfer.h"

namespace {

// Classifies the frames of a window's range with the transfer's step and finds its pauses; the
// results stay in the document for the pages that show them.
void ClassifyRange(CQuavelonDoc& doc, const DTWSOUND& sound, int fftSize)
{
    // A zero rate would divide by zero below, and an empty range has nothing to classify; the
    // document's earlier pause data then stays.
    if (sound.rate == 0 || sound.end <= sound.begin)
        return;
    // About half an FFT window in whole milliseconds: 1024 points at 44100 Hz give 23, then 11 + 1
    // = 12. The added 1 keeps the step from being 0 for short windows. Two sounds of different
    // rates therefore get different steps from the same FFT size.
    const int stepMs = int((uint32_t(fftSize) * 1000u / sound.rate) / 2 + 1);
    CPauseData& pauses = doc.m_audio.m_segmentation.pauses;
    // The limits are unsigned sample indices, capped so that the conversion to int cannot turn
    // negative.
    ClassifyFrames(pauses, doc.m_audio, stepMs, int(std::min<uint32_t>(sound.begin, INT32_MAX)),
                   int(std::min<uint32_t>(sound.end, INT32_MAX)));
    // Runs after the classification because both work on the same pause data.
    FindPauses(pauses, int(std::min<uint32_t>(sound.begin, INT32_MAX)), kMorphMinPauseMs, sound.rate);
}

// The target's first `count` layers take the source's names and colours, rank 0.
void CopyLayerProperties(const CWaveView& from, CWaveView& to, int count)
{
    // The second bound protects the fixed layer arrays if count is ever larger than they are.
    for (int l = 0; l < count && l < kLayerCount; ++l) {
        to.m_layerNames[size_t(l)] = from.m_layerNames[size_t(l)].left(260);
        to.m_layerKeys[size_t(l)] = from.m_layerKeys[size_t(l)].left(260);
        to.m_layerShortNames[size_t(l)] = from.m_layerShortNames[size_t(l)].left(260);
        to.m_tagNames[size_t(l)] = from.m_tagNames[size_t(l)].left(260);
        to.Layer(l).Color = from.Layer(l).Color;
        to.Layer(l).Rank = 0;
    }
}

} // namespace

// Expects two different windows; equality is ruled out by OnMorphButton, not here. error is
// optional and written only on failure.
bool MorphSourceToTarget(CSplitFrame& source, CSplitFrame& target, int clearFlag, QString* error)
{
    CQuavelonDoc* from = source.GetDocument();
    CQuavelonDoc* to = target.GetDocument();
    // Tested before the wait cursor is set, so this early return has no cursor to restore.
    if (!from || !to || from->m_audio.m_nValidFrames == 0 || to->m_audio.m_nValidFrames == 0) {
        if (error)
            *error = QStringLiteral("Both windows must hold a sound.");
        return false;
    }
    // Paired with the restore near the end. A return added between them would leave the wait
    // cursor on for the whole application.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DTWSOUND sourceSound = ShownSound(source);
    const DTWSOUND targetSound = ShownSound(target);
    // Both spectra are computed alike: the source takes the target's FFT order, and the band analysis
    // of both runs with that many points (the frame steps follow from it).
    const uint32_t order = std::clamp<uint32_t>(to->m_audio.m_nFrameSizeLog2, 2, 16);
    // The exponent and the size describe the same window and are set together; either one being
    // off triggers the change. The source keeps the new size even if the alignment then fails.
    if (from->m_audio.m_nFrameSizeLog2 != order || from->m_audio.m_nFrameSize != (1u << order)) {
        from->m_audio.ReleaseAnalysisWindows();
        from->m_audio.m_nFrameSizeLog2 = order;
        from->m_audio.m_nFrameSize = 1u << order;
        if (CQuavelonView* view = source.GetAnalysisView())
            view->RefreshPane();
    }
    DTWSETTINGS settings;
    settings.fftSize = int(1u << order);
    // The band limits of the source serve for both sounds, so that the same frequencies are
    // compared whatever the target has set.
    settings.bandMinHz = from->m_audio.m_segmentation.BandPassMinFreq;
    settings.bandMaxHz = from->m_audio.m_segmentation.BandPassMaxFreq;
    ClassifyRange(*from, sourceSound, settings.fftSize);
    ClassifyRange(*to, targetSound, settings.fftSize);
    DTWALIGNMENT alignment;
    QString message;
    const bool aligned = AlignByDtw(sourceSound, targetSound, settings, alignment, &message);
    if (aligned) {
        // The number of layer rows shown in the window that runs the command.
        const int layers = std::clamp(target.m_nNbLayer, 1, int(kLayerCount));
        // Names and colours live in the panes, the annotations in the documents. A window without
        // a layer pane skips this copy but still gets its annotations.
        if (CWaveView* fromPane = source.GetLayerView(); fromPane && target.GetLayerView())
            CopyLayerProperties(*fromPane, *target.GetLayerView(), layers);
        // These structures hold pointers into the live documents, so the transfer writes straight
        // into the target's marks, highlights, texts and tables.
        const DTWANNOTATIONS sourceAnnotations{&from->m_audio.SegmentationMarks, &from->m_audio.m_highlights,
                                               &from->m_audio.m_textItems, &from->m_audio.LayerTables,
                                               layers};
        DTWANNOTATIONS targetAnnotations{&to->m_audio.SegmentationMarks, &to->m_audio.m_highlights,
                                         &to->m_audio.m_textItems, &to->m_audio.LayerTables, layers};
        TransferAnnotations(alignment, sourceAnnotations, targetAnnotations, clearFlag != 0);
        // Set only after a successful transfer, so a failed alignment does not mark the target as
        // changed.
        to->SetModifiedFlag();
        if (CWaveView* pane = target.GetLayerView())
            pane->InvalidateWaveAndTimeScale();
        if (CQuavelonView* view = target.GetAnalysisView())
            view->update();
    }
    QApplication::restoreOverrideCursor();
    if (!aligned && error)
        *error = message;
    return aligned;
}

bool OnMorphButton(CSplitFrame* source, CSplitFrame* target)
{
    // Null is tested before equality, since two null windows are also equal and would otherwise
    // get the wrong message.
    if (!source || !target) {
        qv::QvMessageBox(QStringLiteral("Please define the source and target windows"));
        return false;
    }
    if (source == target) {
        qv::QvMessageBox(QStringLiteral("Source and destination windows are the same!"));
        return false;
    }
    QString error;
    if (!MorphSourceToTarget(*source, *target, 0, &error)) {
        // The message box opens after the wait cursor has been restored. The general text covers a
        // failed alignment that gave no reason.
        qv::QvMessageBox(error.isEmpty() ? QStringLiteral("The annotations could not be transferred.")
                                         : error);
        return false;
    }
    // Both windows go back to sample 0, so they start from the same place for comparison; a window
    // without a layer pane is passed over.
    for (CSplitFrame* frame : {source, target}) {
        if (CWaveView* pane = frame->GetLayerView()) {
            pane->ScrollToSample(0);
            pane->RefreshLayerLists();
            pane->ResortLayers();
        }
    }
    return true;
}
