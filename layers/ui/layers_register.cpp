/*
 * Enters the layer pages, commands, macro steps and profile values in the shell's registries, and
 * carries out the sound edits of the Edit menu. What is registered runs later: actions and macro
 * steps look up the frame, pane or page at that moment, while most value providers read the layer
 * model handed to them. Segment commands go to the active layer pane by id, except cut and paste
 * while the Play page is in front. Sound edits go to RunSampleEdit, which backs up samples and
 * layers together, changes the document's buffer and then brings the pane up to date.
 */
#include "layers/ui/layers_register.h"
#include "layers/layer_block_edit.h"

#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"

#include "app/ui/profile_writer.h"
#include "app/ui/setup_page.h"
#include "app/ui/shell_registry.h"
#include "layers/ui/page_color_layer.h"
#include "layers/ui/page_table.h"
#include "layers/ui/layer_pane.h"

// The lambdas handed over here outlive this call, so they capture nothing or hold copies of plain
// numbers; a capture by reference would dangle. No pane or page has to exist yet.
void RegisterLayersUi()
{
    // The layers and their boundary marks follow the cuts and insertions of the samples.
    static const char s_blockEditFollower = 0;
    // The static's address serves as the follower's key and its value means nothing. It has to be
    // static: a local's address could be reused by something else after the return.
    CBlockEditFollowers::Add(&s_blockEditFollower, ShiftLayersWithSamples);
    CPageRegistry::Register({PAGE_TABLE, QStringLiteral("CPageTable"), QStringLiteral("Tables"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageTable(parent); }});

    // The "Layer" page is held by the display-colour sheet, not by the setup sheet's list.
    CPageRegistry::Register({PAGE_NOT_IN_SHEET, QStringLiteral("CPageColorLayer"), QStringLiteral("Layer"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageColorLayer(parent); }});

    // Opens its page through .page and so sets no action. The designated fields must stay in the
    // order in which the struct declares them, or the initializer does not compile.
    CCommandRegistry::Register({.id = ID_TABLES,
                                .caption = QStringLiteral("T&ables"),
                                .tooltip = QStringLiteral("Transcribe tables"),
                                .toolbarCaption = QStringLiteral("Tables"),
                                .smallToolbarCaption = QStringLiteral("Tabl"),
                                .icon = QStringLiteral("tables"),
                                .page = PAGE_TABLE,
                                .toolbarPlace = 16,
                                .smallToolbarPlace = 17,
                                .menu = CommandMenu::Tools,
                                .menuPlace = 5});

    // The list pages' macro keys "PageTable1".."PageTable8": "Select" shows the Tables page on that
    // list page.
    for (int k = 0; k < CPageTable::LIST_PAGES; ++k)
        CMacroStepRegistry::Register(QStringLiteral("PageTable%1").arg(k + 1),
                                     [k](const QString&, const QString& command, const QString&) {
                                         // Looked up at each run, since the page may not exist
                                         // when the step is registered. A command other than
                                         // "Select", a missing frame or a missing page makes the
                                         // step do nothing.
                                         CMainFrame* frame = GetMainFrame();
                                         CPageTable* page = CPageTable::Instance();
                                         if (command != QLatin1String("Select") || !frame || !page)
                                             return;
                                         // The sheet turns to the Tables page before the list page
                                         // is chosen. The key counts from 1 and the list from 0:
                                         // "PageTable3" was registered with k = 2 and shows list
                                         // page 2.
                                         frame->SetActivePage(PAGE_TABLE);
                                         page->ShowLayerListPage(k);
                                     });

    // Settings of the layer pane. "Refresh" takes the saved refresh setting, like "SaveRefresh",
    // and the live flag follows it.
    const auto reg = [](const char* section, const char* key, ProfileValueProvider provider) {
        // The provider is a by-value parameter, so it can be moved into the registry without
        // touching anything the caller still uses.
        CProfileWriter::RegisterProvider(QString::fromLatin1(section), QString::fromLatin1(key),
                                         std::move(provider));
    };
    reg("Screen", "DefaultDuration",
        [](const ProfileSources& s, int) { return QVariant(s.layers->m_nDefaultDuration); });
    // Asking for this value also changes the model: a live m_bRefresh that differs from
    // m_bSaveRefresh is overwritten whenever the provider runs.
    reg("Screen", "Refresh", [](const ProfileSources& s, int) {
        s.layers->m_bRefresh = s.layers->m_bSaveRefresh;
        return QVariant(s.layers->m_bSaveRefresh);
    });
    reg("Screen", "SaveRefresh",
        [](const ProfileSources& s, int) { return QVariant(s.layers->m_bSaveRefresh); });
    reg("Screen", "PlayCursor",
        [](const ProfileSources& s, int) { return QVariant(s.layers->m_bPlayCursor); });
    // The label editor's "Block treshold" slider: the quiet level of the boundary snapping.
    reg("Screen", "BlockThreshold",
        [](const ProfileSources& s, int) { return QVariant(int(s.layers->m_nBlockThreshold)); });
    // The lock switches and the boundary tolerance of the screen page, the lower pane's adjust and
    // the four scale buttons, kept for the next start as the pane read them.
    reg("Screen", "Lock", [](const ProfileSources& s, int) { return QVariant(s.layers->m_bLock); });
    reg("Screen", "LockText", [](const ProfileSources& s, int) { return QVariant(s.layers->m_bLockText); });
    reg("Screen", "DeltaLock", [](const ProfileSources& s, int) { return QVariant(s.layers->m_nDeltaLock); });
    reg("Screen", "AlignPercent",
        [](const ProfileSources& s, int) { return QVariant(s.layers->m_nAlignPercent); });
    reg("Screen", "ScaleFZero", [](const ProfileSources& s, int) { return QVariant(s.layers->m_bScaleFZero); });
    reg("Screen", "ScaleSemitone",
        [](const ProfileSources& s, int) { return QVariant(s.layers->m_bScaleSemitone); });
    reg("Screen", "ScaleIntensity",
        [](const ProfileSources& s, int) { return QVariant(s.layers->m_bScaleIntensity); });
    reg("Screen", "ScaleSpectro",
        [](const ProfileSources& s, int) { return QVariant(s.layers->m_bScaleSpectro); });
    reg("Screen", "SymbolTable",
        [](const ProfileSources& s, int) { return QVariant(s.layers->m_szSymbolTable); });
    // The count is kept by the page, not by the layer model. Without a page the result is an
    // invalid QVariant, which can be told apart from a real count of 0.
    reg("Screen", "TranslationField", [](const ProfileSources&, int) {
        CPageTable* page = CPageTable::Instance();
        return page ? QVariant(page->m_nFieldCount) : QVariant();
    });
    // The text colour the layer colour dialog last offered.
    reg("Layer", "LayerTextColor",
        [](const ProfileSources& s, int) { return QVariant(int(s.layers->m_nLayerTextColor)); });
    reg("Table", "All", [](const ProfileSources&, int) {
        CPageTable* page = CPageTable::Instance();
        return page ? QVariant(page->m_bShowAllTables) : QVariant();
    });
    // In the keys with %u the provider's second argument is the layer number; the providers above
    // ignore it. It indexes m_tagNames unchecked, so it must be a valid layer. A longer name is
    // written as its first 259 characters.
    reg("Layer", "TagName%u", [](const ProfileSources& s, int layer) {
        return QVariant(s.layers->m_tagNames[static_cast<size_t>(layer)].left(259));
    });
    // The properties the Layer page edits, read back by the pane at start.
    reg("Layer", "Color%u", [](const ProfileSources& s, int layer) {
        return QVariant(static_cast<int>(s.layers->Layer(layer).Color));
    });
    reg("Layer", "ColorText%u", [](const ProfileSources& s, int layer) {
        return QVariant(static_cast<int>(s.layers->Layer(layer).ColorText));
    });
    // The face name is cut to 31 characters, so a longer one comes back shortened from the
    // profile.
    reg("Layer", "Font%u", [](const ProfileSources& s, int layer) {
        return QVariant(s.layers->Layer(layer).FontFace.left(31));
    });
    reg("Layer", "Rank%u",
        [](const ProfileSources& s, int layer) { return QVariant(s.layers->Layer(layer).Rank); });
    reg("Layer", "View%u",
        [](const ProfileSources& s, int layer) { return QVariant(s.layers->Layer(layer).View); });
    reg("Layer", "Tag%u",
        [](const ProfileSources& s, int layer) { return QVariant(s.layers->Layer(layer).Tag); });

    // The Edit menu.
    const auto segment = [](int id, const char* caption, const char* tooltip, int menuPlace) {
        // One action serves the whole group: it captures the id and decides at the click where the
        // command goes. The captions pass through fromUtf8, so the literals must be UTF-8.
        CCommandRegistry::Register({.id = id,
                                    .caption = QString::fromUtf8(caption),
                                    .tooltip = QString::fromUtf8(tooltip),
                                    .toolbarCaption = {},
                                    .smallToolbarCaption = {},
                                    .icon = {},
                                    .page = -1,
                                    .pageFirst = -1,
                                    .action = [id](CQuavelonDoc*) {
                                        // Cut and Paste act on a block of sound while the Play
                                        // page is in front.
                                        if (id == ID_EDIT_SEGMENT_CUT || id == ID_EDIT_SEGMENT_PASTE) {
                                            // The link is asked for only when there is a frame, so
                                            // a non-null play also vouches for the frame pointer
                                            // used in the next condition.
                                            CMainFrame* frame = GetMainFrame();
                                            IPlayPageLink* play = frame ? PlayPageLink() : nullptr;
                                            if (play && frame->GetActivePageIndex() == PAGE_PLAY) {
                                                if (id == ID_EDIT_SEGMENT_CUT)
                                                    play->CutBlockCommand();
                                                else
                                                    play->PasteBlockCommand();
                                                // Without this return one Cut would remove the sound
                                                // block and then the pane's current segment as well.
                                                return;
                                            }
                                        }
                                        // With no active layer pane the command does nothing.
                                        if (CWaveView* pane = GetActiveLayerView())
                                            pane->OnSegmentCommand(id);
                                    },
                                    .menu = CommandMenu::Edit,
                                    .menuPlace = menuPlace});
    };
    // The id is both the menu entry's identity and the value OnSegmentCommand receives, so it has
    // to be the one the pane knows. The text after the tab is the shortcut shown beside the
    // caption. Places 1 and 6 are left free between the groups.
    segment(ID_EDIT_SEGMENT_UNDO, "&Undo segment edit\tCtrl+Z", "Undo the last segment edit", 0);
    segment(ID_EDIT_SEGMENT_CUT, "Cu&t segment\tCtrl+X", "Copy the segment's text and delete the segment", 2);
    segment(ID_EDIT_SEGMENT_COPY, "&Copy segment text\tCtrl+C", "Copy the segment's text", 3);
    segment(ID_EDIT_SEGMENT_PASTE, "&Paste segment text\tCtrl+V", "Write the copied text into the segment", 4);
    segment(ID_EDIT_SEGMENT_DELETE, "&Delete segment\tDel", "Delete the selected segment", 5);
    segment(ID_EDIT_SEGMENT_CREATE, "C&reate segment", "Create a segment from the selection", 7);
    segment(ID_EDIT_SEGMENT_EDIT, "&Edit segment text\tF2", "Edit the segment's text", 8);
    segment(ID_EDIT_SEGMENT_SPLIT, "&Split segment", "Split the segment at the separator of its text", 9);
    segment(ID_EDIT_SEGMENT_DIVIDE, "D&ivide segment", "One segment per word of the text", 10);
    segment(ID_EDIT_SEGMENT_MERGE_LEFT, "Merge &left", "Merge the segment with the previous one", 11);
    segment(ID_EDIT_SEGMENT_MERGE_RIGHT, "Merge r&ight", "Merge the segment with the next one", 12);
    segment(ID_EDIT_SEGMENT_TAG, "&Tag segment", "Tag the segment", 13);
    const auto samples = [](int id, const char* caption, const char* tooltip, int mode) {
        // The action ignores the pane and works on the document it is given. The mode also sets
        // the menu place: delete, mode 0, stands at 15 and the sound undo, mode 4, at 19.
        CCommandRegistry::Register({.id = id,
                                    .caption = QString::fromUtf8(caption),
                                    .tooltip = QString::fromUtf8(tooltip),
                                    .toolbarCaption = {},
                                    .smallToolbarCaption = {},
                                    .icon = {},
                                    .page = -1,
                                    .pageFirst = -1,
                                    .action = [mode](CQuavelonDoc* doc) { RunSampleEdit(doc, mode); },
                                    .menu = CommandMenu::Edit,
                                    // After the segment commands and a separator.
                                    .menuPlace = 15 + mode});
    };
    // The last argument must match the case numbers in RunSampleEdit; renumbering one side alone
    // would tie a caption to another edit.
    samples(ID_EDIT_SAMPLES_DELETE, "Delete selected &sound", "Remove the selected sound", 0);
    samples(ID_EDIT_SAMPLES_INSERT_SILENCE, "&Insert silence", "Insert silence of the selection's length", 1);
    samples(ID_EDIT_SAMPLES_SILENCE, "Si&lence selection", "Set the selected sound to zero", 2);
    samples(ID_EDIT_SAMPLES_MASK, "&Mask selection", "Replace the selection by a 1000 Hz sine", 3);
    samples(ID_EDIT_SAMPLES_UNDO, "Undo s&ound edit", "Restore the sound before the last sound edit", 4);
}

// Runs one edit from start to end: checks, backups, the change, the modified flag, the pane. The
// pane is optional, so an edit also takes effect with no layer view active.
void RunSampleEdit(CQuavelonDoc* doc, int mode)
{
    // Without loaded samples nothing runs, the undo included.
    if (!doc || !doc->m_audio.Samples())
        return;
    CAudioBuffer& audio = doc->m_audio;
    uint32_t begin = 0, end = 0;
    audio.GetViewSelection(begin, end);
    // An empty or reversed selection ends the edit before a backup is made, so the previous undo
    // state survives: begin = end = 4800 returns here. The undo needs no selection and passes.
    if (mode != 4 && begin >= end)
        return;
    CWaveView* pane = GetActiveLayerView();
    switch (mode) {
    case 0:
        // Both backups must precede the change; taken after it, they would hold the edited sound
        // and the shifted layers, and mode 4 could not bring the old state back.
        audio.BackupSamples();
        audio.CopyLayersToUndoBank();
        audio.DeleteSelection(); // what is stamped after the selection moves back with the sound
        break;
    case 1:
        audio.BackupSamples();
        audio.CopyLayersToUndoBank();
        audio.InsertSilence(begin, end); // and on with it here
        break;
    // The layers go into the undo bank with the samples for these too: the undo restores the bank,
    // which otherwise still holds the layers of an older edit (a segment added since would go).
    case 2:
        audio.BackupSamples();
        audio.CopyLayersToUndoBank();
        audio.SilenceRange(begin, end);
        break;
    case 3:
        audio.BackupSamples();
        audio.CopyLayersToUndoBank();
        // Takes the selection from the buffer itself; the argument is the sine's frequency in Hz.
        audio.FillSelectionWithSine(1000);
        break;
    case 4:
        audio.RestoreSamplesBackup();
        // The layers are put back only if the bank was filled; otherwise they stay as they are and
        // the samples alone are restored.
        if (audio.m_bUndoBankFilled)
            audio.RestoreLayersFromUndoBank();
        break;
    default:
        // An unknown mode leaves here, before the document is marked as modified.
        return;
    }
    // The undo comes through here too, so a document counts as modified even after its sound edit
    // was taken back.
    doc->SetModifiedFlag();
    if (pane) {
        // The sound's length may have changed under the view: with 100000 samples and the view
        // starting at 90000, deleting 20000 leaves 80000. The pane is therefore sent to its first
        // sample again before it redraws.
        pane->ScrollToSample(static_cast<int>(pane->m_nFirstSample));
        // The layers are sorted again before the refresh, so that the redraw works from the order
        // that fits the moved or restored segments.
        pane->ResortLayers();
        pane->OnRefresh();
    }
}
