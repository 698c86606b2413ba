/*
 * Keeps the one service pointer through which resynthesis is reached, with a null service standing
 * in while nothing is installed, and translates a page's request into engine settings.
 */
#include "synthesis/resynthesis_service.h"

#include <cstdlib>

#include "synthesis/resynthesis_engine.h"

#include "platform/message_box.h"

namespace {
CNullResynthesisService g_nullService;
IResynthesisService* g_service = nullptr;
} // namespace

bool CNullResynthesisService::Play(const ResynthesisRequest&)
{
    qv::QvMessageBox(QString::fromLatin1(kResynthesisUnavailable));
    return false;
}

bool CNullResynthesisService::SaveSpeech(const ResynthesisRequest&, const QString&)
{
    qv::QvMessageBox(QString::fromLatin1(kResynthesisUnavailable));
    return false;
}

RESYNTHESISSETTINGS ResynthesisSettingsOf(const ResynthesisRequest& request)
{
    RESYNTHESISSETTINGS settings;
    settings.m_nSpeedPercent = request.speedPercent;
    // The request and the engine number the methods differently: request 1 is engine value 2
    // (phase), request 2 is engine value 1 (periods). Any other number falls back to overlap-add.
    settings.m_nSpeedMethod = request.method == 1   ? RESYNTH_PHASE
                              : request.method == 2 ? RESYNTH_PERIODS
                                                    : RESYNTH_PSOLA;
    settings.m_nFZeroCentre = request.fzeroCentre;
    settings.m_nFZeroRangePercent = request.fzeroRangePercent;
    return settings;
}

bool ResynthesisDetectsPeriodMarks(const RESYNTHESISSETTINGS& settings, bool marksLocked, bool streaming)
{
    if (settings.m_nSpeedMethod != RESYNTH_PSOLA || marksLocked)
        return false;
    // Speeds 96 to 104 count as normal when streaming; 95 and 105 still detect.
    return !(streaming && std::abs(settings.m_nSpeedPercent - 100) < 5);
}

IResynthesisService& ResynthesisService()
{
    return g_service ? *g_service : g_nullService;
}

void SetResynthesisService(IResynthesisService* service)
{
    // Only the pointer is stored, so the installed object must stay alive until another one or
    // null replaces it.
    g_service = service;
}
