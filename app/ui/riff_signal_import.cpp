/*
 * Reads a RIFF signal file into one of the document's signal channels, or makes it the document's
 * sound when its type asks for that. The dialog route picks a path and hands it to the path route,
 * which parses the file, stores the samples beside the sound, compares the two durations and
 * refreshes the panes. All steps share one channel store per document, and a signal must be in
 * that store before it can be turned into the sound.
 */
#include "app/ui/riff_signal_import.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <cmath>
#include <cstring>

#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "app/zeroed_block.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "platform/message_box.h"

namespace {

// The channels live in a child object of the document.
class CSignalChannelStore : public QObject {
public:
    explicit CSignalChannelStore(QObject* parent) : QObject(parent)
    {
        // The class has no Q_OBJECT, so findChild cannot tell its type from a plain QObject; this
        // name alone identifies the store and must match the one SignalChannelsOf looks up.
        setObjectName(QStringLiteral("SignalChannels"));
    }
    RiffSignalChannels channels;
};

const QString kSignalFilter =
    QStringLiteral("RIFF file (All types)|*.psg; *.dab; *.int; *.pio; *.par; *.pa1; *.wa1; "
                   "*.egg; *.oaf; *.pr2;|All Files (*.*)|*.*||");
// Signal files are read whole; a larger file is not one of these instruments'.
constexpr qint64 kMaxSignalFileBytes = qint64(1) << 30;

} // namespace

// Creates the store on first use. The document owns it as its QObject parent, so the returned
// reference must not outlive the document.
RiffSignalChannels& SignalChannelsOf(CQuavelonDoc& doc)
{
    auto* store =
        doc.findChild<CSignalChannelStore*>(QStringLiteral("SignalChannels"), Qt::FindDirectChildrenOnly);
    if (!store)
        store = new CSignalChannelStore(&doc);
    return store->channels;
}

void ClearSignalChannels(CQuavelonDoc& doc)
{
    SignalChannelsOf(doc).Clear();
}

BOOL ImportRiffSignalFile(CQuavelonDoc& doc, int n)
{
    if (!GetMainFrame() || n < 0 || n >= RiffSignalChannels::kChannels)
        return FALSE;
    // With Ctrl held a sound is opened first, which the signal then joins.
    if (QApplication::keyboardModifiers() & Qt::ControlModifier)
        doc.OnFileOpenFromPage();
    // Tested after the Ctrl step, because the sound opened there may have replaced the one the
    // signal is to join.
    if (doc.m_audio.m_nChannels == 2) {
        qv::QvMessageBox(QStringLiteral("The sound file should be in mono format!"));
        return FALSE;
    }
    doc.ShowPage(PAGE_TRANSFER);
    // A signal file that becomes the sound leaves the Load Save page in front.
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->m_nPageAfterLoad = PAGE_TRANSFER;
    if (CWaveView* layer = GetActiveLayerView())
        layer->ClearSelection();
    const QString path = CQuavelonDoc::AskOpenName(QStringLiteral("psg"), kSignalFilter);
    if (path.isEmpty())
        return FALSE;
    // The File page shows the signal file; the split frame takes its name.
    if (ITransferPageLink* transfer = TransferPageLink())
        transfer->PassFileNameToFilePage(path);
    if (CSplitFrame* split = GetActiveSplitFrame()) {
        split->m_strSoundFileName = path;
        doc.UpdateWindowTitle();
    }
    return ImportRiffSignalPath(doc, n, path);
}

// Needs no dialog, so it checks n itself. A file that cannot be opened, is empty or is not RIFF
// gives FALSE without a message.
BOOL ImportRiffSignalPath(CQuavelonDoc& doc, int n, const QString& path)
{
    if (n < 0 || n >= RiffSignalChannels::kChannels)
        return FALSE;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    // The size is checked before readAll so that an oversized file is never brought into memory;
    // exactly 1 GiB still passes.
    if (file.size() > kMaxSignalFileBytes) {
        qv::QvMessageBox(QStringLiteral("Enough memory could not be allocated!"));
        return FALSE;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return FALSE;
    const RiffSignal signal = ReadRiffSignal(bytes, QFileInfo(path).suffix(), doc.m_bSignalInverted != 0);
    if (signal.status == RiffSignalStatus::NotRiff)
        return FALSE;

    RiffSignalChannels& channels = SignalChannelsOf(doc);
    if (signal.status == RiffSignalStatus::NoDescriptor) {
        qv::QvMessageBox(QStringLiteral("sdsc chunk not found.\n Error in file format!"));
    } else {
        channels.name[n] = signal.descriptor.name;
        // A descriptor without a positive rate leaves the document's previous signal rate in
        // force.
        if (signal.descriptor.rate > 0)
            doc.m_nSignalRate = signal.descriptor.rate;
        doc.m_nSignalOffset = static_cast<int>(signal.dataOffset);
        if (ITransferPageLink* transfer = TransferPageLink())
            transfer->ShowSignalImportSettings();
        channels.calibration[n] = signal.calibration;
        if (doc.m_audio.m_nChannels == 1) {
            // The block covers the sound and the signal, whichever is longer; the sound's own length
            // is left as it is.
            std::vector<int32_t> values = signal.values;
            // The larger of the two sizes is used, so the signal is never cut. With 3000 signal
            // samples and 5000 sound frames the block holds 5000 values, the last 2000 zero, while
            // length stays 3000.
            values.resize(std::max<size_t>(values.size(), doc.m_audio.m_nValidFrames), 0);
            channels.values[n] = std::move(values);
            channels.length[n] = static_cast<uint32_t>(signal.values.size());
            channels.shown[n] = true;
            if (CQuavelonView* view = GetActiveAnalysisView())
                view->SubglottalOn[n] = 1;
        }
        // This has to follow the storing above, since LoadRiffChannelAsSound takes its samples
        // from the channel; the channels may be cleared only once it has succeeded.
        if (signal.type.loadAsSound) {
            if (!LoadRiffChannelAsSound(doc, n))
                return FALSE;
            channels.Clear();
            const QString name = path.left(path.size() - 4) + QStringLiteral(".wav");
            if (CSplitFrame* split = GetActiveSplitFrame()) {
                split->setWindowTitle(name);
                split->m_strSoundFileName = name;
            }
            doc.OnSoundLoaded();
        }
    }

    // Read only now, because the signal may just have become the sound.
    const uint32_t frames = doc.m_audio.m_nValidFrames;
    if (frames == 0) {
        qv::QvMessageBox(QStringLiteral("Please load a sound file first!"));
    } else if (doc.m_nSignalRate > 0 && doc.m_audio.m_nSampleRate > 0) {
        const double soundSeconds = double(frames) / doc.m_audio.m_nSampleRate;
        // Everything after the data offset counts as two-byte samples, and an offset past the end
        // gives zero. For example 64044 bytes with offset 44 at rate 16000 are 32000 samples, or 2
        // seconds; a sound of 3.5 seconds then reports 1.50, while one of exactly 3 seconds passes
        // silently.
        const double signalSeconds =
            double(std::max<qsizetype>(bytes.size() - doc.m_nSignalOffset, 0) / 2) / doc.m_nSignalRate;
        const double difference = std::fabs(soundSeconds - signalSeconds);
        if (difference > 1.0)
            qv::QvMessageBox(QStringLiteral("File duration differs from sound file duration by %1 sec")
                                 .arg(difference, 0, 'f', 2));
    }
    // The sound devices opened on the former sound are closed; the lower pane zooms out one step.
    if (IPlayPageLink* play = PlayPageLink())
        play->CloseDocumentDevices(&doc);
    if (CWaveView* layer = GetActiveLayerView()) {
        layer->ClearSelection();
        layer->ZoomByLine(-1);
        layer->update();
    }
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
    return TRUE;
}

// Converts the stored samples of channel n to 16 bits and gives them to the document as its sound,
// at the signal's rate.
BOOL LoadRiffChannelAsSound(CQuavelonDoc& doc, int n)
{
    RiffSignalChannels& channels = SignalChannelsOf(doc);
    // The range test comes first, so a bad n yields a count of 0 and returns below without
    // touching the arrays.
    const uint32_t count = n >= 0 && n < RiffSignalChannels::kChannels ? channels.length[n] : 0;
    if (count == 0 || doc.m_nSignalRate <= 0)
        return FALSE;
    // Only the signal's own length is copied; the zeros that pad the block to the sound's length
    // must not become part of the new sound.
    std::vector<int32_t> values(channels.values[n].begin(), channels.values[n].begin() + count);
    const std::vector<int16_t> sound = RiffSignalAsSound(values);
    CZeroedBlock<uint8_t> block;
    bool adopted = block.Resize(sound.size() * 2);
    // The copy runs only if the block was allocated. A failed allocation and a refused block both
    // end in the message below.
    if (adopted) {
        std::memcpy(block.data(), sound.data(), sound.size() * 2);
        adopted = doc.m_audio.AdoptSamples(std::move(block), static_cast<uint32_t>(doc.m_nSignalRate), 1, 2);
    }
    if (!adopted) {
        qv::QvMessageBox(QStringLiteral("Enough memory could not be allocated!"));
        return FALSE;
    }
    // Hidden only after the sound was adopted, so a failure leaves the channel displayed as
    // before.
    channels.shown[n] = false;
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->SubglottalOn[n] = 0;
    return TRUE;
}

// The leading :: is required: inside the class the plain name finds this one-argument member
// instead of the free function that works on the values and both row counts.
void CQuavelonDoc::RemoveEegTrialRow(int row)
{
    ::RemoveEegTrialRow(m_eegValues, m_nEegRows, m_nEegRows2, row);
}
