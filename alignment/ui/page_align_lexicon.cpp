// The Align page's "Annotate from Lexique3" group: the lexical annotation of the layers, the text
// listed with its annotations, the markers at band-level minima and the word scan; and the text
// gathered from one layer of the data files of a folder.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QTextEdit>

#include "alignment/aligned_text_files.h"
#include "alignment/band_minima.h"
#include "alignment/lexical_annotation.h"
#include "alignment/ui/page_align.h"
#include "analysis/audio_buffer_segmentation.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/statistics_link.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "platform/message_box.h"
#include "platform/rtf_store.h"
#include "platform/ui/wait_cursor.h"

namespace {
// Reads its input from the active document and layer pane, leaves the computing to free functions
// and puts their results back. For annotation, the pane's separate per-layer arrays are copied
// into one LexicalLayers value, passed to AnnotateLayers and written back only when no message is
// returned; the lexicon stays in m_lexicon for the next run. Band minima become marks through
// AddMarker. Gathering a layer needs no open document: its text goes to the page's edit box and
// then to a file.
LexicalLayers ReadLayerProperties(const CWaveView& pane)
{
    LexicalLayers layers;
    for (int i = 0; i < kLayerCount; ++i) {
        LexicalLayer& l = layers[size_t(i)];
        l.name = pane.m_layerNames[size_t(i)];
        l.id = pane.m_layerKeys[size_t(i)];
        l.shortName = pane.m_layerShortNames[size_t(i)];
        l.tagName = pane.m_tagNames[size_t(i)];
        l.rank = pane.Layer(i).Rank;
        l.view = pane.Layer(i).View;
        l.tag = pane.Layer(i).Tag;
    }
    return layers;
}

// Covers the same seven fields as ReadLayerProperties. A field added to LexicalLayer has to be
// added to both, or its new value is lost on the way back to the pane.
void WriteLayerProperties(CWaveView& pane, const LexicalLayers& layers)
{
    for (int i = 0; i < kLayerCount; ++i) {
        const LexicalLayer& l = layers[size_t(i)];
        pane.m_layerNames[size_t(i)] = l.name;
        pane.m_layerKeys[size_t(i)] = l.id;
        pane.m_layerShortNames[size_t(i)] = l.shortName;
        pane.m_tagNames[size_t(i)] = l.tagName;
        pane.Layer(i).Rank = l.rank;
        pane.Layer(i).View = l.view;
        pane.Layer(i).Tag = l.tag;
    }
}
} // namespace

void CPageAlign::OnAnnotate(bool ctrlHeld)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (!doc || !pane)
        return;
    std::array<bool, CLexicon::kFieldCount> columns{};
    bool any = false;
    // The non-short-circuit |= matters: with || the assignments after the first ticked column
    // would be skipped and those columns would stay false.
    for (int c = 0; c < CLexicon::kFieldCount; ++c)
        any |= (columns[size_t(c)] = m_bLexiqueColumn[c] != 0);
    if (!m_lexicon)
        m_lexicon = std::make_shared<CLexicon>();
    // With no column ticked the lexicon isn't needed, so no file is asked for and the annotation
    // still runs. Otherwise a file is asked for when nothing is loaded yet, or when Ctrl is held
    // to replace a loaded lexicon.
    if (any && (m_lexicon->IsEmpty() || ctrlHeld)) {
        const QString filter = QStringLiteral("Lexicon Files (*.lex *.txt *.xlsx);;All Files (*)");
        // m_chooseFile, when set, stands in for the file dialogs; its first argument is false for
        // opening and true for saving, as in OnGatherLayer.
        const QString path = m_chooseFile ? m_chooseFile(false, filter)
                                          : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
        if (path.isEmpty())
            return;
        QString error;
        const CWaitCursor wait;
        if (!m_lexicon->Load(path, &error)) {
            qv::QvMessageBox(QStringLiteral("The lexicon could not be read: %1\n%2").arg(path, error),
                             qv::MB_OK | qv::MB_ICONWARNING);
            return;
        }
    }
    LexicalLayers layers = ReadLayerProperties(*pane);
    const CLexicon& lexicon = *m_lexicon;
    const LexicalAnnotationResult result =
        AnnotateLayers(doc->m_audio.LayerTables, layers, columns,
                       [&lexicon](const QString& word, QStringList& fields) { return lexicon.Lookup(word, fields); });
    // Returning here drops the local copy, so the pane's names, keys, ranks and tags stay as they
    // were.
    if (!result.message.isEmpty()) {
        qv::QvMessageBox(result.message, qv::MB_OK | qv::MB_ICONWARNING);
        return;
    }
    WriteLayerProperties(*pane, layers);
    // The row count is held to 1 to 8, matching the eight row buttons updated below: 0 becomes 1
    // and 11 becomes 8.
    if (CSplitFrame* split = GetActiveSplitFrame())
        split->SetNbTextLayer(unsigned(std::clamp(result.shownRows, 1, 8)));
    // The layers of an earlier run are gone either way; new ones were made only when done.
    m_bLexicalAnnotated = result.done ? 1 : 0;
    // Set even when result.done is false, since a run that makes no new layers may still have
    // removed earlier ones.
    doc->SetModifiedFlag();
    pane->RefreshLayerLists();
    for (int row = 0; row < 8; ++row)
        pane->UpdateLayerRowButton(row);
    pane->RedrawLayerRows();
}

void CPageAlign::OnListAnnotations()
{
    RegenerateAlignedText();
}

void CPageAlign::MarkBandMinima()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !doc->m_audio.HasSound())
        return;
    const IStatisticsPageLink* statistics = Link<IStatisticsPageLink>();
    // Without a Statistics page the scan falls back to a 10 ms period.
    const int samplingMs = statistics ? statistics->SamplingPeriodMs() : 10;
    const uint32_t step = BandMinimaStep(samplingMs, doc->m_audio.m_nSampleRate);
    // A zero step can't advance the scan, so it is refused before any mark is added.
    if (step == 0) {
        qv::QvMessageBox(QStringLiteral("The sampling step of the Statistics page is 0 ms: set a step to find the "
                                        "band-level minima."),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return;
    }
    const CWaitCursor wait;
    const SegmentationSource source = BufferSegmentationSource(doc->m_audio);
    const std::vector<MININTENSITY> minima =
        FindBandMinima(source.view, source.rate, BufferBandSettings(doc->m_audio), source.windowIndex, step,
                       doc->m_audio.ReadableFrames());
    // Layer -1 makes these free marks: AddMarker then skips the cutting of the current layer's
    // segment and the rebuilding of its marks. Existing marks aren't cleared first.
    for (const MININTENSITY& m : minima)
        AddMarker(m.position, 0, 0, -1);
    if (CWaveView* pane = GetActiveLayerView())
        pane->RefreshLayerLists();
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
}

void CPageAlign::OnGatherLayer()
{
    const QString filter = QStringLiteral("QV2 Files (*.qv2);;All Files (*)");
    const QString chosen =
        m_chooseFile ? m_chooseFile(false, filter) : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    if (chosen.isEmpty())
        return;
    // The chosen file only points to the folder and proves its type; the gathering takes the
    // folder's path, not this file. The suffix test ignores case, so "a.QV2" passes while "a.txt"
    // ends the command silently.
    const QFileInfo info(chosen);
    if (info.suffix().compare(QStringLiteral("qv2"), Qt::CaseInsensitive) != 0)
        return;
    // A combo box with no selection reports -1, which is raised to the first layer, 0.
    const int layer = m_inLayerCombo ? std::max(m_inLayerCombo->currentIndex(), 0) : 0;
    int unreadable = 0;
    QString text;
    {
        // The inner block ends the wait cursor before the save dialog opens.
        const CWaitCursor wait;
        // The data files are read on their own: the open document and its unsaved work stay.
        text = ::GatherLayerText(info.absolutePath(), layer, &unreadable);
    }
    // Shown before a target is asked for, so the gathered text stays on the page even if saving is
    // cancelled.
    if (m_pageEdit)
        m_pageEdit->setPlainText(text);
    const QString rtfFilter = QStringLiteral("RTF Files (*.rtf)");
    QString target = m_chooseFile ? m_chooseFile(true, rtfFilter)
                                  : QFileDialog::getSaveFileName(this, QString(), info.absolutePath(), rtfFilter);
    if (target.isEmpty())
        return;
    // Only a name without a suffix is completed: "list" becomes "list.rtf", but "list.txt" is
    // kept.
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".rtf");
    QString error;
    // A failed write takes precedence: the count of unreadable files is reported only once the
    // text is written.
    if (!WriteAlignedText(target, text, &error))
        qv::QvMessageBox(QStringLiteral("The text file %1 could not be written.\n%2").arg(target, error),
                         qv::MB_OK | qv::MB_ICONWARNING);
    else if (unreadable > 0)
        qv::QvMessageBox(QStringLiteral("%1 data files of the folder could not be read and were left out.")
                             .arg(unreadable),
                         qv::MB_OK | qv::MB_ICONINFORMATION);
}
