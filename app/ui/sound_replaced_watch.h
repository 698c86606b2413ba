#pragma once
// Watches a document's sound while a recording runs into it: another sound opened into the window,
// or the memory replaced by any other command, stops the recording first (through the sound buffer's
// device stops) and is noted here, so that what follows the recording does not take the new sound
// for the take.
#include <QPointer>

#include "app/ui/quavelon_doc.h"

class CSoundReplacedWatch {
public:
    explicit CSoundReplacedWatch(CQuavelonDoc* doc) : m_doc(doc)
    {
        if (doc)
            doc->m_audio.AddSoundDeviceStop(this, [this] { m_replaced = true; });
    }
    ~CSoundReplacedWatch()
    {
        if (m_doc)
            m_doc->m_audio.RemoveSoundDeviceStop(this);
    }
    CSoundReplacedWatch(const CSoundReplacedWatch&) = delete;
    CSoundReplacedWatch& operator=(const CSoundReplacedWatch&) = delete;

    // True when the document still holds the sound recorded into.
    bool Kept() const { return m_doc && !m_replaced; }

private:
    QPointer<CQuavelonDoc> m_doc;
    bool m_replaced = false;
};
