#pragma once
// Writes every setting of the program to the profile in one place, when the program is about to
// close. The order of sections and keys is fixed here once for the whole program; each subsystem
// supplies the values of its own keys by registering a provider for them from its own folder (see
// app/ui/shell_registry.h). Every key of the table has exactly one provider (VerifyProviders stops
// the program at start-up otherwise); a provider that has no value yet (its page was never built, so
// it never read the key) answers an invalid QVariant and the value already in the profile stays.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

class CQuavelonView;
class CWaveView;
class CQuavelonDoc;
class CSplitFrame;
class CMainFrame;

// The objects whose fields are written.
struct ProfileSources {
    CQuavelonView* view = nullptr; // the active analysis pane
    CWaveView* layers = nullptr;   // the active layer pane
    CQuavelonDoc* doc = nullptr;   // the document of the analysis pane
    CSplitFrame* split = nullptr;  // the active split frame (may be null)
    CMainFrame* frame = nullptr;   // the main frame (may be null)
};

// One key of the table: a text key is written as a string, the others as integers. A per-layer
// key holds "%u" and is written for layers 1 to 96.
struct ProfileKeyEntry {
    QString section;
    QString key;
    bool text = false;
    bool perLayer = false;
};

// The value of a key: an invalid QVariant leaves the key unwritten. layer is the 0-based layer
// index of a per-layer key (0 otherwise).
using ProfileValueProvider = std::function<QVariant(const ProfileSources& sources, int layer)>;

class CProfileWriter {
public:
    static constexpr int kLayerCount = 96;

    // The fixed table, in the order written (per-layer keys once, with "%u").
    static const std::vector<ProfileKeyEntry>& Table();
    // Supplies the value of a key of the table (section and key as in the table; "%u" keys by their
    // pattern). A later registration replaces an earlier one.
    static void RegisterProvider(const QString& section, const QString& key, ProfileValueProvider provider);
    static bool HasProvider(const QString& section, const QString& key);

    // The table and the writers must match one to one: every key of the table has exactly one
    // writer and every writer belongs to a key of the table. MatchProviders lists what differs
    // between a table and registrations (section, key) in the order made, one line per key;
    // ProviderProblems does it for the program's own table and writers.
    static QStringList MatchProviders(const std::vector<ProfileKeyEntry>& table,
                                      const std::vector<std::pair<QString, QString>>& registrations);
    static QStringList ProviderProblems();
    // Stops the program with the list when the table and the writers differ: run once every
    // subsystem has registered, at start-up, so that a key added to one side only cannot ship.
    static void VerifyProviders();

    // Writes every key that has a provider, in table order. False (nothing written) when view,
    // layers or doc is null.
    static bool WriteAll(const ProfileSources& sources);
    // The same with the active panes, document, split frame and main frame.
    static bool WriteAll();

    // Number of keys written by the last WriteAll (for the caller's log and for tests).
    static int LastWrittenCount();
};

// The application's close step: writes the settings (nothing when no document is shown).
bool WriteAllProfileKeys();
