// The alignment text of the layer tables: the Tables page's side of the alignment writer and reader
// (datafiles/alignment_xml.h), between the active document's layers, the layer pane's properties and
// the options of the Load/Save page.
#include <algorithm>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "app/media_loading.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/pane_alignment_layers.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "datafiles/data_file_text.h"
#include "layers/ui/page_table.h"
#include "layers/ui/layer_pane.h"
#include "platform/message_box.h"
#include "platform/profile.h"

namespace {

// The numeric encoding of the alignment file's names ("Screen"/"Encode"), and the Load/Save page's
// "Unicode" box ("Transfer"/"UseUnicode").
bool UnicodeCodes()
{
    return qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("Encode"), 1) != 0;
}

bool UseUnicode()
{
    return qv::Profile::GetInt(QStringLiteral("Transfer"), QStringLiteral("UseUnicode"), 1) != 0;
}

QString NameAfterLastSeparator(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

IAlignPageLink* AlignPageOfFrame()
{
    return Link<IAlignPageLink>();
}

QString WithExtension(const QString& path, const QString& extension)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const qsizetype dot = path.lastIndexOf(u'.');
    return (dot > slash ? path.left(dot) : path) + u'.' + extension;
}

} // namespace

void CPageTable::WriteAlignmentXml(int bPlainTexts, int bFullFile)
{
    CQuavelonDoc* doc = Document();
    CWaveView* pane = Pane();
    m_strFileText.clear();
    if (!doc)
        return;
    ALIGNMENTWRITE options;
    options.fullFile = bFullFile != 0;
    options.plainTexts = bPlainTexts != 0;
    options.unicodeCodes = UnicodeCodes();
    options.encodeTimeStamp = UseUnicode();
    options.sampleRate = doc->m_audio.m_nSampleRate;
    options.rangeStart = m_nSaveRangeStart;
    options.rangeEnd = m_nSaveRangeEnd;
    options.now = QDateTime::currentDateTime();
    const QFileInfo program(QDir::current().filePath(QStringLiteral("Quavelon.exe")));
    if (program.exists())
        options.programTime = program.lastModified();
    else if (!QCoreApplication::applicationFilePath().isEmpty())
        options.programTime = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    if (!m_strAlignmentPath.isEmpty()) {
        options.soundFileName =
            NameAfterLastSeparator(WithExtension(m_strAlignmentPath, QStringLiteral("wav")));
        options.textFileName =
            NameAfterLastSeparator(WithExtension(m_strAlignmentPath, QStringLiteral("rtf")));
        // A sound taken from a video names the video, from the alignment file's folder.
        const CMediaLoader& media = CMediaLoader::Instance();
        options.videoFileName =
            qv::datafile::VideoFileNameToWrite(media.LoadedMediaPath(), media.HasVideo(),
                                               QFileInfo(m_strAlignmentPath).absolutePath(), options.soundFileName);
    }
    ALIGNMENTTEXTS texts =
        CAlignmentXml::WriteAlignment(doc->m_audio.LayerTables, LayersOfPane(pane), options);
    m_strFileText = std::move(texts.fileText);
    m_arrMergedSegments = std::move(texts.merged);
    if (options.fullFile) {
        m_strDtdText = std::move(texts.dtdText);
        m_strDtdName = std::move(texts.dtdName);
    } else {
        m_strMergedText = std::move(texts.mergedText);
    }
}

int CPageTable::ParseAlignmentXml(int bSkipText, int bSkipAudio, int bSkipVideo, int bLayersOnly,
                                  int bNoTextRegeneration)
{
    CQuavelonDoc* doc = Document();
    CWaveView* pane = Pane();
    if (!doc || !pane)
        return 0;
    m_bMediaLoaded = 0;
    ITransferPageLink* transfer = TransferPageLink();
    const bool concatenate = transfer && transfer->OpenOptions().concat;
    const bool clearLists = !concatenate && !bLayersOnly;

    // The layer properties the reading starts from: the pane's, with the default names when the layer
    // lists are emptied first.
    ALIGNMENTREAD read;
    read.layers = LayersOfPane(pane);
    if (clearLists) {
        CLayerPaneModel defaults;
        defaults.InitLayerNames();
        for (size_t i = 0; i < size_t(kLayerCount); ++i) {
            read.layers[i].title = defaults.m_layerNames[i];
            read.layers[i].id = defaults.m_layerKeys[i];
            read.layers[i].shortName = defaults.m_layerShortNames[i];
            read.layers[i].tagName = defaults.m_tagNames[i];
        }
    }
    ALIGNMENTREADOPTIONS options;
    options.layersOnly = bLayersOnly != 0;
    if (concatenate && doc->m_audio.m_nSampleRate)
        options.offsetMs = int64_t(doc->m_nConcatOffset) * 1000 / doc->m_audio.m_nSampleRate;
    const ALIGNMENTREAD initial = read;
    const QString error = CAlignmentXml::ReadAlignment(m_strFileText, options, read);
    if (!error.isEmpty()) {
        qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
        return 0;
    }

    const auto resolve = [this](const QString& name) {
        if (QFileInfo(name).isAbsolute() || m_strMediaFolder.isEmpty())
            return name;
        return QDir(m_strMediaFolder).filePath(name);
    };
    if (!bLayersOnly && !bSkipVideo && read.hasVideoName && !read.videoFileName.isEmpty()) {
        const QString upper = read.videoFileName.toUpper();
        const bool soundName =
            upper.contains(QStringLiteral(".WAV")) || upper.contains(QStringLiteral(".WMA")) ||
            upper.contains(QStringLiteral(".MP3")) || upper.contains(QStringLiteral(".FLAC")) ||
            upper.contains(QStringLiteral("TEMPFILE."));
        if (!soundName) {
            const QString path = resolve(read.videoFileName);
            if (!transfer || !transfer->LoadSoundFile(TRUE, path)) {
                qv::QvMessageBox(QStringLiteral("Media file could not be loaded!"),
                                 qv::MB_OK | qv::MB_ICONWARNING);
                return 0;
            }
            m_bMediaLoaded = 1;
        }
    }
    // A file that names no sound (older files of this program's save) keeps the sound already open.
    if (!bLayersOnly && !bSkipAudio && read.hasAudioName && !read.audioFileName.isEmpty()) {
        QString path = resolve(read.audioFileName);
        if (transfer && transfer->OpenOptions().crypted && path.size() >= 3)
            path = path.left(path.size() - 3) + QStringLiteral("mp3");
        QString tried = path;
        if (!doc->OpenSoundFile(tried, m_bMediaLoaded)) {
            tried = QDir(m_strMediaFolder).filePath(NameAfterLastSeparator(path));
            if (m_strMediaFolder.isEmpty() || !doc->OpenSoundFile(tried, m_bMediaLoaded)) {
                qv::QvMessageBox(QStringLiteral("Audio file %1 could not be loaded!").arg(tried),
                                 qv::MB_OK | qv::MB_ICONWARNING);
                return -1;
            }
        }
    }

    // A sound appended by the media steps moves the concatenation offset: the times are read again
    // so that the layers follow the sound they belong to.
    if (concatenate && doc->m_audio.m_nSampleRate) {
        const int64_t offsetMs = int64_t(doc->m_nConcatOffset) * 1000 / doc->m_audio.m_nSampleRate;
        if (offsetMs != options.offsetMs) {
            options.offsetMs = offsetMs;
            read = initial;
            CAlignmentXml::ReadAlignment(m_strFileText, options, read);
        }
    }

    // The text file the alignment names goes into the Align page's text window; a name with or
    // without a folder is looked for beside the alignment file. A file that names no text skips this.
    bool textMissing = false;
    bool textLoaded = false;
    if (!bLayersOnly && !bSkipText && read.hasTextName) {
        textMissing = read.textFileName.isEmpty();
        IAlignPageLink* align = AlignPageOfFrame();
        if (!textMissing && align) {
            const QString path = resolve(NameAfterLastSeparator(read.textFileName));
            QString tried = path;
            textLoaded = align->LoadTextFileMaybeEnciphered(tried);
            if (!textLoaded) {
                tried = path;
                textLoaded = align->LoadTextFileMaybeEnciphered(tried);
            }
            if (!textLoaded) {
                qv::QvMessageBox(QStringLiteral("Text file could not be loaded!"),
                                 qv::MB_OK | qv::MB_ICONWARNING);
                textMissing = true;
            }
        }
    }

    if (clearLists)
        for (int row = 0; row < 8; ++row)
            ClearLayerList(row);
    CAudioBuffer& audio = doc->m_audio;
    audio.LayerTables = read.tables;
    audio.UndoLayerTables = read.tables;
    audio.SnapshotLayerTables = read.tables;
    audio.SpareLayerTables = read.tables;
    for (int L = 0; L < kLayerCount; ++L) {
        pane->m_layers[size_t(L)].TagSet = read.layers[size_t(L)].tagSet;
        if (read.rankSet[size_t(L)])
            pane->m_layers[size_t(L)].Rank = 1;
    }
    pane->m_nSegmentCounter = 1 + read.units;
    CSplitFrame* split = GetActiveSplitFrame();
    if (bLayersOnly)
        return (split ? split->m_nNbLayer : 1) + 1;

    ApplyLayersToPane(pane, read.layers, kLayerCount);
    if (read.multiLayer)
        m_bMultiLayerLoaded = 1;
    // The aligned text is rebuilt from a single layer read, unless a text file was just loaded: that
    // text, with its unaligned tail, is what the user saved.
    if (!bNoTextRegeneration && !m_bMultiLayerLoaded && !textLoaded)
        if (IAlignPageLink* align = AlignPageOfFrame())
            align->ClearAndRegenerateText();
    for (int L = 0; L < kLayerCount; ++L) {
        pane->m_layers[size_t(L)].Rank = L == 0 ? 1 : 0;
        pane->m_layers[size_t(L)].View = 1;
    }
    if (split)
        split->SetNbTextLayer(unsigned(std::clamp(read.layersInUse, 1, CLayerPaneModel::ROW_COUNT)));
    pane->RemapLayerRows();
    pane->ResortLayers();
    return textMissing ? 0 : read.layersInUse;
}
