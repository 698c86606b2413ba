#pragma once
// A resynthesis service for the Synthesis page's tests: it answers every request as done and keeps
// the last one; the service it replaced comes back when it goes out of scope.
#include <QString>

#include "synthesis/resynthesis_service.h"

class RecordingResynthesis final : public IResynthesisService {
public:
    RecordingResynthesis() : m_replaced(&ResynthesisService()) { SetResynthesisService(this); }
    ~RecordingResynthesis() override { SetResynthesisService(m_replaced); }
    RecordingResynthesis(const RecordingResynthesis&) = delete;
    RecordingResynthesis& operator=(const RecordingResynthesis&) = delete;

    bool Available() const override { return true; }
    bool Play(const ResynthesisRequest& r) override
    {
        played = r;
        return true;
    }
    bool Stop() override { return true; }
    bool SaveSpeech(const ResynthesisRequest& r, const QString& path) override
    {
        played = r;
        saved = path;
        return true;
    }

    ResynthesisRequest played;
    QString saved;

private:
    IResynthesisService* m_replaced;
};
