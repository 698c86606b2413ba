// The Align page as a resynthesised playback reaches it: its method buttons and the text window's
// KaraOK following.
#include "alignment/ui/page_align_playback_link.h"

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <algorithm>

#include "alignment/ui/page_align.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_playback_link.h"

namespace {

// Ids of the "Psola", "AutoCor" and "Phase" buttons.
constexpr int kMethodButtons[] = {1884, 1885, 1886};

class CAlignPlaybackLink final : public QObject, public IAlignPlaybackLink {
public:
    // Being the page's QObject child, the link is deleted along with it, so no other owner is
    // needed.
    explicit CAlignPlaybackLink(CPageAlign* page) : QObject(page), m_page(page) {}

    // Keeps the result within 0 to 2 whatever the page holds: a stored 5 gives 2, -1 gives 0, and
    // a page already gone gives 0.
    int ResynthesisMethod() const override { return m_page ? std::clamp(m_page->m_nResynthesisMethod, 0, 2) : 0; }

    void EnableMethodButtons(bool enable) override
    {
        if (!m_page)
            return;
        // Buttons are found by object name, such as "IDC_1884"; one that is absent is skipped.
        for (int id : kMethodButtons)
            if (auto* button = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(id)))
                button->setEnabled(enable);
    }

    bool TextTrackingOn() const override { return m_page && m_page->m_bKaraoke != 0; }

    void ResetTextTracking() override
    {
        if (m_page)
            m_page->ResetKaraokeTracking();
    }

    bool TrackPlaybackInText(int64_t position) override
    {
        return m_page && m_page->TrackPlaybackInText(position);
    }

private:
    // Turns null when the page is destroyed, which the null checks in the methods rely on.
    QPointer<CPageAlign> m_page;
    // Declared after m_page, so it is constructed once that pointer is set and destroyed before
    // it.
    CLinkOffer<IAlignPlaybackLink> m_offer{this};
};

} // namespace

void OfferAlignPlaybackLink(CPageAlign* page)
{
    if (page)
        new CAlignPlaybackLink(page);
}
