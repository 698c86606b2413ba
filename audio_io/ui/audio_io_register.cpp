/*
 * Plugs the sound input and output pages into the application: one function hands its registries
 * the Record, Play, File and Media pages, the transport commands, the macro step keys and the
 * values saved in the profile. Little runs at that point; what is registered is mostly lambdas
 * that do their work when a registry calls them. Those that need a page look it up afresh through
 * the main frame and keep no pointer to it, so each has its own answer for a missing frame or
 * page: a command does nothing or falls back to the document, and a provider gives an empty value.
 */
#include "audio_io/ui/audio_io_register.h"

#include "app/audio_buffer.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/follow_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/profile_writer.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/setup_page.h"
#include "app/ui/shell_registry.h"
#include "audio_io/ui/document_playback.h"
#include "audio_io/ui/page_avi.h"
#include "audio_io/ui/page_file.h"
#include "audio_io/ui/page_play.h"
#include "audio_io/ui/page_record.h"
#include "audio_io/ui/resynthesis_playback_service.h"
#include "synthesis/resynthesis_service.h"

namespace {
// The media page reloads the current sound file for the batches.
class CMediaReloadService : public IMediaReloadLink {
public:
    // False covers three cases alike: no main frame, no Media page in it, or a reload that the
    // page itself reports as failed.
    bool ReloadCurrentSoundFile() override
    {
        CMainFrame* frame = GetMainFrame();
        CPageAvi* page = frame ? frame->GetPageAs<CPageAvi>(PAGE_AVI) : nullptr;
        return page && page->ReloadCurrentSoundFile();
    }
};

// Null when there is no main frame or it has no Record page, so callers test the result before
// they use it.
CPageRecord* RecordPage()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetPageAs<CPageRecord>(PAGE_RECORD) : nullptr;
}
} // namespace

// The two statics are built on the first call only, but the Register calls run each time: a second
// call would hand over the same pages, commands and providers again.
void RegisterAudioIoUi()
{
    // The offer keeps the address of this object, so both are static and outlive the call.
    // Declared first, the service is built before the offer and destroyed after it.
    static CMediaReloadService s_reload;
    static const CLinkOffer<IMediaReloadLink> s_reloadOffer{&s_reload};
    // The Synthesis page plays and saves its resynthesis through the playback engine.
    SetResynthesisService(&EngineResynthesisService());
    // The page id and the class built here form a pair: RecordPage() and the profile providers ask
    // for CPageRecord under PAGE_RECORD, so a change to one must be made in both places.
    CPageRegistry::Register({PAGE_RECORD, QStringLiteral("CPageRecord"), QStringLiteral("Record"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageRecord(parent); }});
    CPageRegistry::Register({PAGE_PLAY, QStringLiteral("CPagePlay"), QStringLiteral("Play"),
                             [](QWidget* parent) -> CSetupPage* { return new CPagePlay(parent); }});
    CPageRegistry::Register({PAGE_FILE, QStringLiteral("CPageFile"), QStringLiteral("File"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageFile(parent); }});
    // The reload service and the providers of the video window's place find the page under this
    // id.
    CPageRegistry::Register({PAGE_AVI, QStringLiteral("CPageAvi"), QStringLiteral("Media"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageAvi(parent); }});

    // Record names a page and carries no action, unlike Stop, Pause and Play below. Fields left
    // out keep their defaults, and the named fields must stay in the order in which the structure
    // declares them.
    CCommandRegistry::Register({.id = ID_RECORD,
                                .caption = QStringLiteral("Record Sound"),
                                .tooltip = QStringLiteral("Record Sound"),
                                .toolbarCaption = QStringLiteral("Record"),
                                .smallToolbarCaption = QStringLiteral("Rec"),
                                .icon = QStringLiteral("record"),
                                .page = PAGE_RECORD,
                                .toolbarPlace = 3,
                                .smallToolbarPlace = 3});
    CCommandRegistry::Register({.id = ID_STOP,
                                .caption = QStringLiteral("Stop"),
                                .tooltip = QStringLiteral("Stop"),
                                .toolbarCaption = QStringLiteral("Stop"),
                                .smallToolbarCaption = QStringLiteral("Stop"),
                                .icon = QStringLiteral("stop"),
                                .action = [](CQuavelonDoc* doc) {
                                    // A take of the Record page (a disk take too) ends through it.
                                    CPageRecord* page = RecordPage();
                                    // A missing page takes the else branch as well, so Stop still
                                    // reaches the document's playback without a Record page.
                                    if (page && page->IsRecording())
                                        page->Stop();
                                    else
                                        CDocumentPlayback::Stop(doc);
                                },
                                .toolbarPlace = 4,
                                .smallToolbarPlace = 4});
    // Pause gets no icon and no toolbar place here, unlike its neighbours, which hold places 3 to
    // 5.
    CCommandRegistry::Register({.id = ID_PAUSE,
                                .caption = QStringLiteral("Pause"),
                                .tooltip = QStringLiteral("Pause"),
                                .action = [](CQuavelonDoc* doc) { CDocumentPlayback::TogglePause(doc); }});
    CCommandRegistry::Register({.id = ID_PLAY,
                                .caption = QStringLiteral("Play Sound"),
                                .tooltip = QStringLiteral("Play Sound"),
                                .toolbarCaption = QStringLiteral("Play"),
                                .smallToolbarCaption = QStringLiteral("Play"),
                                .icon = QStringLiteral("play"),
                                .action = [](CQuavelonDoc* doc) {
                                    // A document for which no playback is found leaves the command
                                    // without effect.
                                    if (CDocumentPlayback* playback = CDocumentPlayback::For(doc))
                                        playback->PlayCommand();
                                },
                                .toolbarPlace = 5,
                                .smallToolbarPlace = 5});
    CCommandRegistry::Register({.id = ID_SHOW_PLAY_PAGE, .page = PAGE_PLAY});
    CCommandRegistry::Register({.id = ID_SHOW_RECORD_PAGE, .page = PAGE_RECORD});
    // The Record page's function keys: the document's Record, Stop, Play and Save of a take, at the
    // end of the Tools menu and on F2 to F5 (a focused pane or text window that uses those keys
    // itself keeps them).
    const struct {
        int id;
        // The key named after the tab is only text; the shortcut itself comes from the key field,
        // so the two must be changed together.
        const char* caption;
        Qt::Key key;
        // A pointer to the method alone, bound to no page: the page is looked up when the command
        // runs.
        void (CPageRecord::*handler)();
    } keys[] = {{ID_RECORD_START, "&Record \tF2", Qt::Key_F2, &CPageRecord::StartRecording},
                {ID_RECORD_STOP, "&Stop \tF3", Qt::Key_F3, &CPageRecord::Stop},
                {ID_RECORD_PLAY, "&Play \tF4", Qt::Key_F4, &CPageRecord::PlayRecording},
                {ID_RECORD_SAVE, "Sa&ve \t F5", Qt::Key_F5, &CPageRecord::SaveRecording}};
    // The menu follows the order of the table: Record gets 30, Stop 31, Play 32 and Save 33.
    int place = 30;
    // The action copies the handler out of the row, because the table is a local array that is
    // gone by the time a command runs.
    for (const auto& key : keys)
        CCommandRegistry::Register({.id = key.id,
                                    .caption = QString::fromLatin1(key.caption),
                                    .action = [handler = key.handler](CQuavelonDoc*) {
                                        if (CPageRecord* page = RecordPage())
                                            (page->*handler)();
                                    },
                                    .menu = CommandMenu::Tools,
                                    .menuPlace = place++,
                                    .shortcut = QKeySequence(key.key)});

    // "PageRecord" steps, and the keys of other pages whose steps replay the recording commands.
    for (const char* key : {"PageRecord", "PageSpectro", "PageFile", "PageSynthe", "PageTable", "PageAlign",
                            "PageText", "PageBookmark", "PageMarker", "PageGrooming", "PageFzero",
                            "PageSmoothing", "PageColor", "PageStatistics", "PageAnalysis"})
        CMacroStepRegistry::RegisterPage(QString::fromLatin1(key), PAGE_RECORD);
    // The one key in this function whose steps go to the Play page; those in the loop above all go
    // to the Record page.
    CMacroStepRegistry::RegisterPage(QStringLiteral("PagePlay"), PAGE_PLAY);

    CProfileWriter::RegisterProvider(QStringLiteral("Screen"), QStringLiteral("LastFileName"),
                                     [](const ProfileSources& s, int) {
                                         // The path is read when the provider is called, so it is
                                         // the page's current one; without a frame or page the
                                         // value is an invalid QVariant.
                                         auto* page = s.frame ? s.frame->GetPageAs<CPageFile>(PAGE_FILE) : nullptr;
                                         return page ? QVariant(page->m_strCurrentPath) : QVariant();
                                     });
    // The video window's place, as the Media page keeps it.
    const auto video = [](int edge) {
        // The inner lambda copies edge, since the outer call has ended long before the provider
        // runs.
        return [edge](const ProfileSources& s, int) {
            CPageAvi* p = s.frame ? s.frame->GetPageAs<CPageAvi>(PAGE_AVI) : nullptr;
            // Both returns must have the type QVariant, or the lambda's return type could not be
            // deduced.
            if (!p)
                return QVariant();
            const QRect r = p->VideoPlacement();
            // The edge is an index into this array and must be 0 to 3. For a window at 100, 50
            // sized 640 by 480, edge 2 gives the width, 640, not the right border.
            const int values[4] = {r.left(), r.top(), r.width(), r.height()};
            return QVariant(values[edge]);
        };
    };
    CProfileWriter::RegisterProvider(QStringLiteral("Screen"), QStringLiteral("AviLeftPos"), video(0));
    CProfileWriter::RegisterProvider(QStringLiteral("Screen"), QStringLiteral("AviTopPos"), video(1));
    CProfileWriter::RegisterProvider(QStringLiteral("Screen"), QStringLiteral("AviWidth"), video(2));
    CProfileWriter::RegisterProvider(QStringLiteral("Screen"), QStringLiteral("AviHeight"), video(3));
    // Taken from the document's sound and not from a page, so it needs no frame, but s.doc must
    // not be null. The "Mode" value below is a different one, held by the Record page.
    CProfileWriter::RegisterProvider(
        QStringLiteral("Record"), QStringLiteral("RecordMode"),
        [](const ProfileSources& s, int) { return QVariant(s.doc->m_audio.m_nRecordMode); });
    // Makes a provider for one int member of the Record page. The member pointer is captured and
    // applied to the page found at each call, so the value is the one held at that moment.
    const auto record = [](int CPageRecord::*field) {
        return [field](const ProfileSources& s, int) {
            CPageRecord* p = s.frame ? s.frame->GetPageAs<CPageRecord>(PAGE_RECORD) : nullptr;
            return p ? QVariant(p->*field) : QVariant();
        };
    };
    CProfileWriter::RegisterProvider(QStringLiteral("Record"), QStringLiteral("InputSource"),
                                     record(&CPageRecord::m_nInputSource));
    CProfileWriter::RegisterProvider(QStringLiteral("Record"), QStringLiteral("InputFormat"),
                                     record(&CPageRecord::m_nInputFormat));
    CProfileWriter::RegisterProvider(QStringLiteral("Record"), QStringLiteral("InputDevice"),
                                     record(&CPageRecord::m_nInputDevice));
    CProfileWriter::RegisterProvider(QStringLiteral("Record"), QStringLiteral("Selection"),
                                     record(&CPageRecord::m_nSelection));
    CProfileWriter::RegisterProvider(QStringLiteral("Record"), QStringLiteral("Mode"),
                                     record(&CPageRecord::m_nMode));
    CProfileWriter::RegisterProvider(QStringLiteral("Record"), QStringLiteral("Realtime"),
                                     record(&CPageRecord::m_nRealtime));
    // The same for the Play page; a member pointer belongs to one class, so the lambda above
    // cannot serve both.
    const auto play = [](int CPagePlay::*field) {
        return [field](const ProfileSources& s, int) {
            CPagePlay* p = s.frame ? s.frame->GetPageAs<CPagePlay>(PAGE_PLAY) : nullptr;
            return p ? QVariant(p->*field) : QVariant();
        };
    };
    CProfileWriter::RegisterProvider(QStringLiteral("Play"), QStringLiteral("Block"),
                                     play(&CPagePlay::m_nBlock));
    CProfileWriter::RegisterProvider(QStringLiteral("Play"), QStringLiteral("Navigation"),
                                     play(&CPagePlay::m_nNavigation));
}
