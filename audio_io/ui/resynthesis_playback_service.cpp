#include "audio_io/ui/resynthesis_playback_service.h"

#include "app/ui/link_registry.h"
#include "app/ui/links/lens_link.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "audio_io/ui/document_playback.h"
#include "platform/message_box.h"
#include "synthesis/resynthesis.h"
#include "synthesis/resynthesis_service.h"

namespace {

class CEngineResynthesisService final : public IResynthesisService {
public:
    bool Available() const override { return true; }

    bool Play(const ResynthesisRequest& request) override
    {
        CDocumentPlayback* playback = request.document ? CDocumentPlayback::For(request.document) : nullptr;
        if (!playback || request.end <= request.begin)
            return false;
        // The page's list may change while the sound plays (the user goes on drawing): the engine
        // reads its own copy for the whole playback.
        const std::vector<SEGMENTITEM> segments = request.segments ? *request.segments : std::vector<SEGMENTITEM>{};
        const RESYNTHESISSETTINGS settings = ResynthesisSettingsOf(request);
        playback->PlayResynthesized(request.begin, request.end, segments, settings);
        return true;
    }

    bool Stop() override
    {
        if (!CDocumentPlayback::Playing())
            return false;
        CDocumentPlayback::Stop(nullptr);
        return true;
    }

    bool SaveSpeech(const ResynthesisRequest& request, const QString& path) override
    {
        if (!request.document || request.end <= request.begin)
            return false;
        const std::vector<SEGMENTITEM> segments = request.segments ? *request.segments : std::vector<SEGMENTITEM>{};
        // The whole output is computed at once: the period marks are detected again as the input is
        // read, unless the user locked them.
        RESYNTHESISSETTINGS settings = ResynthesisSettingsOf(request);
        const ILensPageLink* lens = Link<ILensPageLink>();
        settings.m_bDetectPeriodMarks =
            ResynthesisDetectsPeriodMarks(settings, lens && lens->PeriodMarksLocked(), false);
        // The overlap-add follows the Fo and voicing that the document's analysis pane shows.
        if (CQuavelonView* pane = request.document->AnalysisView())
            settings.frameFZero = pane->FrameFZeroSource();
        RESYNTHESISOUTPUT output;
        QString error;
        if (!RenderResynthesis(request.document->m_audio, segments, settings, request.begin, request.end,
                               output, &error)) {
            qv::QvMessageBox(error.isEmpty() ? QStringLiteral("The speech could not be resynthesized.") : error,
                             qv::MB_OK | qv::MB_ICONWARNING);
            return false;
        }
        if (!SaveResynthesisWave(path, output, &error)) {
            qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
            return false;
        }
        if (output.truncated)
            qv::QvMessageBox(QStringLiteral("The synthesized speech was cut at %1 s.").arg(kMaxRenderSeconds),
                             qv::MB_OK | qv::MB_ICONINFORMATION);
        return true;
    }
};

} // namespace

IResynthesisService& EngineResynthesisService()
{
    static CEngineResynthesisService service;
    return service;
}
