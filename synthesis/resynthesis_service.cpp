#include "synthesis/resynthesis_service.h"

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

IResynthesisService& ResynthesisService()
{
    return g_service ? *g_service : g_nullService;
}

void SetResynthesisService(IResynthesisService* service)
{
    g_service = service;
}
