// The document's Analor export: the layers with the Fo and intensity the analysis gives every 10 ms,
// written as Analor XML.
#include <QFileInfo>
#include <algorithm>
#include <optional>

#include "analysis/spectral_brush.h"
#include "app/ui/active_panes.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "corpus/analor_writer.h"
#include "corpus/ui/corpus_imports.h"
#include "display/screen_columns.h"
#include "display/voicing_transitions.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/ui/wait_cursor.h"

bool ExportAnalor(const QString& chosen)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (!doc || !pane || chosen.isEmpty())
        return false;
    const QString path = CAnalorWriter::AnalorPathFor(chosen);
    QString error;
    {
        CWaitCursor wait;
        // The layers in time order, as the pane shows them.
        pane->ResortLayers();
        std::array<QString, kLayerCount> shortNames;
        for (size_t L = 0; L < size_t(kLayerCount); ++L)
            shortNames[L] = pane->m_layerShortNames[L];
        std::vector<ANALORPOINT> points;
        CAudioBufferColumnAnalysis analysis(doc->m_audio);
        if (analysis.HasSound()) {
            // The Fo and intensity as the analysis pane of the document shows them: its Fo
            // post-processing, comparison methods and intensity source.
            // The points read the pane's columns, page by page from the sound's start: each page is
            // what the pane draws at its width over a span of 1 to 5 s (its width x 5 ms), the last one
            // ending with the sound.
            std::optional<FramePassRequest> shown;
            std::optional<ANALORPAGES> pages;
            CQuavelonView* view = doc->AnalysisView();
            if (view) {
                FramePassRequest& r = shown.emplace(FoPassRequest(*view));
                r.intensitySource = view->IntensitySource();
                if (view->CurveWidth() >= 2)
                    pages = CAnalorWriter::FirstPage(analysis.SampleFrames(), analysis.SampleRate(),
                                                     view->CurveWidth(), pane->SamplingStep());
            }
            // Each page as the pane computes its columns: the spectral brush reads the page's peak
            // lists, and with the pane's voicing check on, the Fo around each voicing boundary is
            // analysed again with the transition's method.
            CAudioBuffer& audio = doc->m_audio;
            const bool voicingCheck = view && view->VoicingCheckOn();
            const VoicingTransitionSettings transitions =
                view ? view->m_voicingTransitions : VoicingTransitionSettings{};
            const CAnalorWriter::ColumnPass pass = [&](const FramePassRequest& request, CScreenColumns& columns) {
                ComputeBrushPeaks(audio, request.begin, request.end, request.width, ComparesBrush(request));
                int computed = ComputeScreenColumnsByMode(analysis, request, columns);
                if (computed > 0 && voicingCheck)
                    computed = RecheckVoicingTransitions(analysis, audio, request, columns, transitions);
                FreeBrushPeaks(audio);
                return computed;
            };
            // Escape stops the scan; the file is still completed with the points so far.
            qv::LongOperation operation;
            points = CAnalorWriter::SamplePoints(
                analysis, [&operation] { return operation.Started() && operation.Pump(); },
                shown ? &*shown : nullptr, pass, pages ? &*pages : nullptr);
        }
        const QString text = CAnalorWriter::BuildAnalorText(doc->m_audio.LayerTables, shortNames, points,
                                                            doc->m_audio.m_nSampleRate);
        error = CAnalorWriter::WriteAnalorFile(path, text);
    }
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
    if (!error.isEmpty()) {
        qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    return true;
}

void ExportAnalorFromMenu()
{
    if (!GetActiveQuavelonDoc())
        return;
    DocFileDialogRequest request;
    request.save = true;
    request.defaultExtension = QStringLiteral("xml");
    request.filter =
        QStringLiteral("Analor Files (*.xml) |*.xml|Analor Files (*.xml) |All Files (*.*) |*.*||");
    const QString path = CQuavelonDoc::AskFileName(request);
    if (!path.isEmpty())
        ExportAnalor(path);
}
