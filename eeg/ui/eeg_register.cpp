/*
 * Plugs the EEG code into the shell by handing the document, view, profile writer and link
 * registry the functions and objects they call back.
 */
#include "eeg/ui/eeg_register.h"

#include "app/ui/link_registry.h"
#include "app/ui/links/eeg_link.h"
#include "app/ui/profile_writer.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "eeg/ui/eeg_document.h"
#include "eeg/ui/eeg_track_painter.h"

namespace {
// The EEG import as the Load Save page starts it.
class CEegImportLink : public IEegImportLink {
public:
    // The leading :: picks the free function; without it the call would find this method and
    // recurse without end.
    void ImportEegFromLoadSavePage() override { ::ImportEegFromLoadSavePage(); }
};
} // namespace

void RegisterEegUi()
{
    // Static, because the offer below takes this object's address and both must outlive the call.
    static CEegImportLink s_importLink;
    static CLinkOffer<IEegImportLink> s_importLinkOffer{&s_importLink};
    CQuavelonDoc::AddNewDocumentHook(ResetEegState);
    CQuavelonView::SetEegPointerHook(OnEegPointer);
    CQuavelonView::SetChannelPhaseHook(ComputeChannelPhaseDifference);
    CQuavelonView::SetEegTrackPainter(PaintEegTracks);
    for (size_t k = 0; k < kEegTrackColourKeys.size(); ++k)
        CProfileWriter::RegisterProvider(QStringLiteral("EEG"), QString::fromLatin1(kEegTrackColourKeys[k]),
                                         [k](const ProfileSources& s, int) {
                                             // The key index is captured by value, as the loop
                                             // variable is gone when a profile is written; without
                                             // a document the result is an invalid QVariant.
                                             return s.doc ? QVariant(int(EegStateOf(*s.doc).trackColours[k]))
                                                          : QVariant();
                                         });
}
