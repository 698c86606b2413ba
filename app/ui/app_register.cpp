/*
 * Fills the program's registries: commands with their toolbar and menu places, the macro steps of
 * "PageDoc", and the providers of profile values. It stores callbacks rather than values, so
 * documents and frames are looked up or passed in when a callback runs. No document or window has
 * to exist when RegisterAppUi is called.
 */
#include "app/ui/app_commands.h"

#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/profile_writer.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/shell_registry.h"
#include "app/ui/split_frame.h"
#include "platform/message_box.h"

void RegisterAppUi()
{
    // Each command with its places on the normal and the small-screen toolbar and in its menu
    // (-1 where it does not show).
    const struct {
        int id;
        // As usual in Qt, "&" stands before the access key and a tab separates the shortcut text
        // from the caption.
        const char* caption;
        const char* toolbar;
        const char* small;
        const char* icon;
        int toolbarPlace;
        // Independent of the normal toolbar: Open has -1 there and 33 here, so it has a button on
        // the small-screen toolbar alone.
        int smallToolbarPlace;
        CommandMenu menu;
        // Places within one menu may leave gaps: File uses 0 to 3 and then 20, Macro skips 3.
        int menuPlace;
    } commands[] = {
        {ID_FILE_NEW, "&New", "New", "New", "new", 0, 0, CommandMenu::File, 0},
        {ID_FILE_OPEN, "&Open...\tCtrl+O", "", "Open", "open", -1, 33, CommandMenu::File, 1},
        {ID_FILE_SAVE, "&Save\tCtrl+S", "", "", "", -1, -1, CommandMenu::File, 2},
        {ID_FILE_SAVE_AS, "Save &As...", "", "", "", -1, -1, CommandMenu::File, 3},
        {ID_APP_EXIT, "E&xit", "", "", "", -1, -1, CommandMenu::File, 20},
        {ID_APP_ABOUT, "&About Quavelon...", "Help", "Help", "help", 33, 30, CommandMenu::Help, 0},
        {ID_SETUP_TOGGLE, "", "Hide", "Hide", "hide", 35, 32, CommandMenu::None, -1},
        {ID_MACRO_START, "&Start recording", "", "", "", -1, -1, CommandMenu::Macro, 0},
        {ID_MACRO_STOP, "S&top recording", "", "", "", -1, -1, CommandMenu::Macro, 1},
        {ID_MACRO_PLAY, "&Play", "", "", "", -1, -1, CommandMenu::Macro, 2},
        {ID_MACRO_LOAD, "&Load...", "", "", "", -1, -1, CommandMenu::Macro, 4},
        {ID_MACRO_SAVE, "Sa&ve...", "", "", "", -1, -1, CommandMenu::Macro, 5},
        // The View menu's window toggles are laid out by the frame itself.
        {ID_VIEW_TOOLBAR, "&Toolbar", "", "", "", -1, -1, CommandMenu::None, -1},
        {ID_VIEW_STATUS_BAR, "&Status Bar", "", "", "", -1, -1, CommandMenu::None, -1},
        {ID_VIEW_SETUPBAR, "&Dialog Bar", "", "", "", -1, -1, CommandMenu::None, -1},
        {ID_VIEW_CONTROLBAR, "&Control bar", "", "", "", -1, -1, CommandMenu::None, -1},
        {ID_SETUP_UPDOWN, "", "", "", "", -1, -1, CommandMenu::None, -1},
        {ID_WINDOW_TILE_HORZ, "Tile &Horizontally", "", "", "", -1, -1, CommandMenu::Window, 0},
        {ID_WINDOW_TILE_VERT, "Tile &Vertically", "", "", "", -1, -1, CommandMenu::Window, 1},
    };
    // The table is local, but fromLatin1 copies each string, so the registered commands keep
    // nothing that points into it. No action is set for these entries.
    for (const auto& c : commands)
        CCommandRegistry::Register({.id = c.id,
                                    .caption = QString::fromLatin1(c.caption),
                                    .toolbarCaption = QString::fromLatin1(c.toolbar),
                                    .smallToolbarCaption = QString::fromLatin1(c.small),
                                    .icon = QString::fromLatin1(c.icon),
                                    .toolbarPlace = c.toolbarPlace,
                                    .smallToolbarPlace = c.smallToolbarPlace,
                                    .menu = c.menu,
                                    .menuPlace = c.menuPlace});
    // Sets just the id and the action; the other fields keep their defaults. The action ignores
    // the document it is given.
    CCommandRegistry::Register(
        {.id = ID_NOT_IMPLEMENTED, .action = [](CQuavelonDoc*) { CommandNotImplemented(); }});

    CMacroStepRegistry::Register(QStringLiteral("PageDoc"),
                                 [](const QString&, const QString& command, const QString& argument) {
                                     // Other commands for this page key are passed over without a
                                     // message.
                                     if (command != u"LoadWavFile")
                                         return;
                                     // Looked up when the step runs, so a macro loads the sound
                                     // into the document that is active at that moment.
                                     CQuavelonDoc* doc = GetActiveQuavelonDoc();
                                     QString path = argument;
                                     // A missing document and a failed load end in the same
                                     // message; the null test comes first so that OpenSoundByPath
                                     // is not called without a document.
                                     if (doc == nullptr || !doc->OpenSoundByPath(path))
                                         qv::QvMessageBox(QStringLiteral("Audio file could not be loaded!"));
                                 });

    // Shortens the registrations below. The document providers use s.doc without a test, so
    // whoever asks for their values must supply a document; the split frame and main window
    // providers allow for a null pointer. The int argument is unused by the providers registered
    // here.
    const auto reg = [](const char* section, const char* key, ProfileValueProvider provider) {
        CProfileWriter::RegisterProvider(QString::fromLatin1(section), QString::fromLatin1(key),
                                         std::move(provider));
    };
    // Document.
    reg("Screen", "Minute", [](const ProfileSources& s, int) { return QVariant(s.doc->m_bClockTime); });
    reg("Spectro", "FreqSamplingWavelet",
        [](const ProfileSources& s, int) { return QVariant(s.doc->m_nFreqSamplingWavelet); });
    // Key and member names differ here: the "Subglottal" keys of "Transfer" take their values from
    // the document's m_nSignal and m_bSignal members. Renaming a member is harmless to the
    // profile, but changing the key text changes what is stored.
    reg("Transfer", "FreqSamplingSubglottal",
        [](const ProfileSources& s, int) { return QVariant(s.doc->m_nSignalRate); });
    reg("Transfer", "OffsetSubglottal",
        [](const ProfileSources& s, int) { return QVariant(s.doc->m_nSignalOffset); });
    reg("Transfer", "SubglottalDataInverted",
        [](const ProfileSources& s, int) { return QVariant(s.doc->m_bSignalInverted); });
    reg("EEG", "Electrode", [](const ProfileSources& s, int) { return QVariant(s.doc->m_strElectrode); });
    reg("EEG", "FreqSamplingEEG",
        [](const ProfileSources& s, int) { return QVariant(s.doc->m_nFreqSamplingEEG); });

    // Split frame: "NbLayer" goes to both "Screen" and "Layer".
    const auto nbLayer = [](const ProfileSources& s, int) {
        // Without a split frame the result is an invalid QVariant, which differs from a real 0.
        // Both branches must be QVariant for the conditional to have one type.
        return s.split ? QVariant(s.split->m_nNbLayer) : QVariant();
    };
    // One provider serves both sections, so the two entries cannot disagree.
    reg("Screen", "NbLayer", nbLayer);
    reg("Layer", "NbLayer", nbLayer);
    reg("Layer", "SizeTextLayer", [](const ProfileSources& s, int) {
        return s.split ? QVariant(s.split->m_nSizeTextLayer) : QVariant();
    });
    reg("Layer", "SizeWaveZRK",
        [](const ProfileSources& s, int) { return s.split ? QVariant(s.split->m_nSizeWave) : QVariant(); });
    reg("Screen", "Primate",
        [](const ProfileSources& s, int) { return s.split ? QVariant(s.split->m_nPrimate) : QVariant(); });

    // Main window rectangle (right and bottom exclusive, as start-up reads them).
    const auto rect = [](int edge) {
        // The edge is captured by value because the returned provider outlives this call; a
        // reference to the parameter would dangle.
        return [edge](const ProfileSources& s, int) {
            if (!s.frame)
                return QVariant();
            // For a top-level window, geometry() leaves out the title bar and border drawn by the
            // window system.
            const QRect r = s.frame->geometry();
            // QRect::right() is left + width - 1, so the sums are used instead: left 100 and width
            // 800 give 900, where right() would give 899.
            const int values[4] = {r.left(), r.left() + r.width(), r.top(), r.top() + r.height()};
            return QVariant(values[edge]);
        };
    };
    // The argument is an index into the provider's values array, whose order is left, right, top,
    // bottom; change both together.
    reg("Screen", "ScreenLeft", rect(0));
    reg("Screen", "ScreenRight", rect(1));
    reg("Screen", "ScreenTop", rect(2));
    reg("Screen", "ScreenBottom", rect(3));
}
