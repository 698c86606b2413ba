// The Load Save page's data file (".qv2"): composing it from the active document and the pages that
// keep its settings, writing it beside its sound, and reading it back into the document.
#include <algorithm>
#include <cstdint>

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QScopeGuard>
#include <QSignalBlocker>

#include "alignment/aligned_text.h"
#include "app/media_loading.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/links/annotation_link.h"
#include "app/ui/links/avi_link.h"
#include "app/ui/links/color_fzero_link.h"
#include "app/ui/links/file_link.h"
#include "app/ui/links/marker_link.h"
#include "app/ui/links/synthe_link.h"
#include "app/ui/links/table_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "app/wave_file.h"
#include "datafiles/annotation_crop.h"
#include "datafiles/current_file_names.h"
#include "datafiles/ui/page_transfer.h"
#include "layers/segment_time.h"
#include "platform/message_box.h"

namespace df = qv::datafile;

namespace {

// The sampling rate a WAVE file is written at; 0 when the file is not a WAVE file that can be read.
uint32_t WaveFileRate(const QString& path)
{
    HWAVEFILE file = nullptr;
    WAVEFORMATEX format{};
    MMCKINFO riff{};
    if (WaveFileOpenRead(path, &file, &format, &riff) != 0 || !file)
        return 0;
    WaveFileCloseRead(&file);
    return format.nSamplesPerSec;
}

// Whether the document's own opener takes the sound: every file other than WAVE goes to its media
// decoder, and a WAVE file it reads itself holds plain PCM of 8 or 16 bits, mono or stereo, at 1 Hz to
// 1 MHz. Checked beforehand so that a WAVE file in another format goes to the media loader without
// the document's format complaint.
bool DocumentReadsSoundItself(const QString& path)
{
    if (QFileInfo(path).suffix().compare(u"wav", Qt::CaseInsensitive) != 0)
        return true;
    CWave wave;
    const WAVEFILEHEADER header = wave.ReadHeader(path);
    const WAVEFORMATEX& f = header.format;
    return header.valid && header.pcm && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= 1 &&
           f.nSamplesPerSec <= 1000000;
}

// The data file counts its sample positions at the rate of the sound it was written with. A sound
// decoded at another rate ("Force" 22 kHz) gets every sample-indexed item moved to the same time.
void RescaleSamplePositions(DATAFILECONTENT& c, uint32_t fileRate, uint32_t soundRate)
{
    if (fileRate == 0 || soundRate == 0 || fileRate == soundRate)
        return;
    const auto at = [&](int32_t& position) {
        // Positions are unsigned sample indexes; the product is rounded to the nearest sample.
        const uint64_t p = uint32_t(position);
        position =
            int32_t(uint32_t(std::min<uint64_t>((p * soundRate + fileRate / 2) / fileRate, UINT32_MAX)));
    };
    for (TEXTITEM& t : c.textItems)
        at(t.SampleIndex);
    for (HIGHLIGHT& h : c.highlights) {
        at(h.StartIndex);
        at(h.EndIndex);
    }
    for (std::vector<SEGMENTITEM>* list : {&c.contours, &c.syntheSegments})
        for (SEGMENTITEM& s : *list) {
            at(s.StartSampleIndex);
            at(s.EndSampleIndex);
        }
    for (std::vector<SEGMENTATION>* list : {&c.blueMarks, &c.syntheMarks})
        for (SEGMENTATION& m : *list)
            at(m.position);
    for (TRACKINGSELECTION& r : c.trackingSelections) {
        at(r.StartIndex);
        at(r.EndIndex);
        at(r.ZRKStartSampleIndex);
        at(r.ZRKEndSampleIndex);
    }
    for (int32_t& m : c.pitchMarks)
        at(m);
}

// The service of a page of the main frame's sheet (null without a main frame).
template <class LinkT> LinkT* FramePage()
{
    return GetMainFrame() ? Link<LinkT>() : nullptr;
}

uint32_t SoundFrames(const CQuavelonDoc& doc)
{
    const uint64_t width = uint64_t(doc.m_audio.m_nChannels) * doc.m_audio.m_nBytesPerSample;
    return width ? static_cast<uint32_t>(doc.m_audio.m_dwDataSize / width) : 0;
}

std::vector<QString> LayerTitles(const CWaveView* layer)
{
    std::vector<QString> titles;
    if (layer)
        titles.assign(layer->m_layerNames.begin(), layer->m_layerNames.end());
    return titles;
}

// The settings the file keeps that live outside the document's arrays, as they stand now, so that a
// file without a block leaves them as they are.
void FillCurrentSettings(const CQuavelonDoc& doc, const CQuavelonView* view, const CWaveView* layer,
                         DATAFILECONTENT& c)
{
    c.bandPass = doc.m_audio.m_bandPassSegmentation;
    c.bandFreqMin = doc.m_audio.m_profile.BandPassMinFreq;
    c.bandFreqMax = doc.m_audio.m_profile.BandPassMaxFreq;
    if (view)
        c.display = static_cast<const CAnalysisPaneSettings&>(*view);
    if (layer)
        c.layerTextColor = layer->m_nLayerTextColor;
    if (auto* synthe = FramePage<ISynthePageLink>())
        c.synthesisColors = synthe->SegmentColours();
    if (auto* annotation = FramePage<IAnnotationPageLink>())
        c.annotation = annotation->ContourTypes();
    if (auto* marker = FramePage<IMarkerPageLink>())
        c.glissandoConstant = marker->GlissandoConstant();
}

// Everything the data file keeps of doc. As the file requires, the ranges are renumbered from 1 and
// the whole-sound analysis record gets rank 0, the whole sound and the sound buffer's Fo limits; it
// is written first, and the method in force becomes its method.
DATAFILECONTENT GatherDocumentContent(CQuavelonDoc& doc, const QString& audioName)
{
    CAudioBuffer& audio = doc.m_audio;
    CWaveView* layer = doc.LayerView();
    const uint32_t frames = SoundFrames(doc);
    DATAFILECONTENT c;
    FillCurrentSettings(doc, doc.AnalysisView(), layer, c);
    c.audioFilename = audioName;
    c.textItems = audio.m_textItems;
    c.highlights = audio.m_highlights;
    c.contours = audio.m_contours;
    c.blueMarks = audio.SegmentationMarks;
    if (auto* synthe = FramePage<ISynthePageLink>()) {
        // The segments and synthesis marks of this document, whichever window is in front.
        const SYNTHESISSEGMENTS& synthesis = synthe->SynthesisSegments(doc);
        c.syntheSegments = synthesis.segments;
        c.syntheMarks = synthesis.marks;
        // On the Synthesis page the document shows the synthesis marks; its own wait in the page.
        if (const std::vector<SEGMENTATION>* own = synthe->DocumentOwnMarks(doc))
            c.blueMarks = *own;
    }

    audio.RenumberTrackingSelections();
    TRACKINGSELECTION& whole = audio.m_globalSettings;
    whole.TrackingRank = 0;
    whole.StartIndex = 0;
    whole.EndIndex = static_cast<int32_t>(frames);
    whole.FZeroMin = audio.FZeroMin;
    whole.FZeroMax = audio.FZeroMax;
    c.trackingSelections.reserve(audio.m_trackingSelections.size() + 1);
    c.trackingSelections.push_back(whole);
    c.trackingSelections.insert(c.trackingSelections.end(), audio.m_trackingSelections.begin(),
                                audio.m_trackingSelections.end());
    audio.FZeroTracking = whole.FZeroTracking;

    const size_t marks = std::min<size_t>(audio.m_nPeriodMarks, audio.m_periodMarks.size());
    c.pitchMarks = df::GatherPitchMarks(
        audio.m_trackingSelections,
        std::vector<int32_t>(audio.m_periodMarks.begin(), audio.m_periodMarks.begin() + std::ptrdiff_t(marks)));
    c.units = df::CollectLayerUnits(audio.LayerTables, LayerTitles(layer));
    return c;
}

// A position moved into a range [begin, end): false when it lies outside.
bool MoveIntoRange(int32_t& position, uint32_t begin, uint32_t end)
{
    const uint32_t p = static_cast<uint32_t>(position);
    if (p < begin || p >= end)
        return false;
    position = static_cast<int32_t>(p - begin);
    return true;
}

QString ShiftTimeText(const QString& text, double offset)
{
    const double seconds = ReadTimeText(text) - offset;
    const uint32_t ms = static_cast<uint32_t>(std::max(0.0, seconds) * 1000.0 + 1e-6);
    return SegmentTimeText(ms);
}

// The content of a range save, positions relative to begin (the document's annotations are cropped by
// the Tables page before they are gathered): the synthesis segments lying in [begin, end], the marks
// in [begin, end), the layer units inside the range.
void CropToRange(DATAFILECONTENT& c, uint32_t begin, uint32_t end, uint32_t rate)
{
    const auto keep = [&](auto& list, auto moved) {
        std::erase_if(list, [&](auto& item) { return !moved(item); });
    };
    std::vector<TEXTITEM> noTexts;
    std::vector<HIGHLIGHT> noHighlights;
    df::CropAnnotationsToRange(c.syntheSegments, noTexts, noHighlights, begin, end);
    keep(c.blueMarks, [&](SEGMENTATION& m) { return MoveIntoRange(m.position, begin, end); });
    keep(c.syntheMarks, [&](SEGMENTATION& m) { return MoveIntoRange(m.position, begin, end); });
    keep(c.pitchMarks, [&](int32_t& m) { return MoveIntoRange(m, begin, end); });
    for (size_t i = 1; i < c.trackingSelections.size(); ++i) {
        TRACKINGSELECTION& r = c.trackingSelections[i];
        r.StartIndex = static_cast<int32_t>(std::clamp<int64_t>(int64_t(r.StartIndex) - begin, 0, end - begin));
        r.EndIndex = static_cast<int32_t>(std::clamp<int64_t>(int64_t(r.EndIndex) - begin, 0, end - begin));
    }
    if (!c.trackingSelections.empty())
        c.trackingSelections.front().EndIndex = static_cast<int32_t>(end - begin);
    if (rate) {
        const double from = double(begin) / rate, to = double(end) / rate;
        keep(c.units, [&](DATAFILEUNIT& u) {
            if (u.startSeconds < from || ReadTimeText(u.end) > to + 0.0005)
                return false;
            u.start = ShiftTimeText(u.start, from);
            u.end = ShiftTimeText(u.end, from);
            u.startSeconds = ReadTimeText(u.start);
            return true;
        });
    }
}

// Reading state of the last ParseDataFileText: whether it read the file.
bool g_lastParseRead = false;
// Whether the reading has begun to replace the open document's sound or annotations. Until then a
// reading given up on a question (a sound not found and not looked for, Cancel on saving the
// changes) leaves the document, and the text shown with it, as they were.
bool g_documentLeft = false;

} // namespace

QString CPageTransfer::SoundPathForDataFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const QString folder = path.left(path.size() - name.size());
    const qsizetype dot = name.lastIndexOf(u'.');
    return folder + (dot > 0 ? name.left(dot) : name) + QStringLiteral(".wav");
}

bool CPageTransfer::WriteDataFileOf(CQuavelonDoc& doc, uint32_t begin, uint32_t end, const QString& path,
                                    QString& error)
{
    CAudioBuffer& audio = doc.m_audio;
    const uint32_t frames = SoundFrames(doc);
    end = std::min(end, frames);
    begin = std::min(begin, end);
    const bool whole = begin == 0 && end == frames;
    const QString soundPath = SoundPathForDataFile(path);

    // The Tables page's save range chooses what is written of the layers and the annotations: the
    // range itself, or everything for the whole sound. The page keeps its own range afterwards.
    auto* table = FramePage<ITablePageLink>();
    const auto savedRange = table ? std::pair(table->SaveRangeStart(), table->SaveRangeEnd())
                                  : std::pair(uint32_t(0), UINT32_MAX);
    if (table)
        table->SetSaveRange(whole ? 0 : begin, whole ? UINT32_MAX : end);
    const auto restoreRange = qScopeGuard([&] {
        if (table)
            table->SetSaveRange(savedRange.first, savedRange.second);
    });

    DATAFILECONTENT c;
    {
        // The crop works on the document itself: its annotations are put back once gathered.
        std::vector<SEGMENTITEM> contours = audio.m_contours;
        std::vector<TEXTITEM> texts = audio.m_textItems;
        std::vector<HIGHLIGHT> highlights = audio.m_highlights;
        const auto restore = qScopeGuard([&] {
            audio.m_contours = std::move(contours);
            audio.m_textItems = std::move(texts);
            audio.m_highlights = std::move(highlights);
        });
        if (!whole) {
            if (table)
                table->CropAnnotationsToSelection(&doc);
            else
                df::CropAnnotationsToRange(audio.m_contours, audio.m_textItems, audio.m_highlights, begin,
                                           end);
        }
        c = GatherDocumentContent(doc, QFileInfo(soundPath).fileName());
    }
    // A sound taken from a video names the video, so that the file reopens with it.
    const CMediaLoader& media = CMediaLoader::Instance();
    c.videoFilename = df::VideoFileNameToWrite(media.LoadedMediaPath(), media.HasVideo(),
                                               QFileInfo(path).absolutePath(), QFileInfo(soundPath).fileName());
    if (!whole)
        CropToRange(c, begin, end, audio.m_nSampleRate);

    // The layers follow as the alignment body that the Tables page writes.
    QString body;
    if (table) {
        table->SetSaveSelection(0);
        table->SetAlignmentPath(soundPath);
        table->WriteAlignmentXml(0, 0);
        body = table->FileText();
    }
    if (!df::WriteDataFile(path, c, end - begin, audio.m_nSampleRate, QDateTime::currentDateTime(), body,
                           error))
        return false;
    m_strDataFileName = path;
    if (!c.units.empty())
        m_arrMerge = std::move(c.units);
    m_strData = body;
    if (whole) {
        // After a whole save the text window shows the text of the layers as saved, and the sheet
        // shows this page.
        if (auto* align = FramePage<IAlignPageLink>())
            align->RegenerateAlignedText();
        if (CMainFrame* frame = GetMainFrame())
            frame->SetActivePage(PAGE_TRANSFER);
    }
    return true;
}

void CPageTransfer::BuildDataFileText()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    const DATAFILECONTENT c = GatherDocumentContent(*doc, QFileInfo(doc->m_strWaveFile).fileName());
    m_strData = df::BuildDataFileText(c, SoundFrames(*doc), doc->m_audio.m_nSampleRate, QDateTime::currentDateTime());
}

BOOL CPageTransfer::WriteDataFile(const QString& path)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return FALSE;
    const uint32_t frames = SoundFrames(*doc);
    const QString soundPath = SoundPathForDataFile(path);
    if (!doc->SaveSampleRangeAsWave(0, frames, soundPath))
        return FALSE; // reported by the document
    doc->m_strWaveFile = soundPath;
    QString error;
    if (!WriteDataFileOf(*doc, 0, frames, path, error)) {
        doc->SetModifiedFlag(TRUE);
        qv::QvMessageBox(QStringLiteral("The data file could not be written:\n%1\n%2").arg(path, error),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return FALSE;
    }
    doc->SetModifiedFlag(FALSE);
    return TRUE;
}

int CPageTransfer::OpenDataFile(const QString& path, int keep)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return 0;
    // The file is read into a copy of the current settings as its text is decoded; a file that cannot
    // be read leaves the document as it was.
    DATAFILECONTENT c;
    FillCurrentSettings(*doc, doc->AnalysisView(), doc->LayerView(), c);
    QString error;
    const df::DataFileRead read = df::ReadDataFile(path, c, error);
    if (read == df::DataFileRead::NotLoaded) {
        qv::QvMessageBox(QStringLiteral("The data file could not be opened:\n%1\n%2").arg(path, error),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return 0;
    }
    const QString name = QFileInfo(path).fileName();
    m_strDataFolder = path.left(path.size() - name.size());
    m_strData.clear();
    if (auto* files = FramePage<IFilePageLink>())
        files->SelectFileInTree(path);
    m_bReadingDataFile = 1;
    m_strDataFileName = path;
    g_lastParseRead = false;
    int result = 0;
    if (read == df::DataFileRead::Read) {
        // The aligned text of the sound being left goes; the text window loses its caption.
        auto* align = FramePage<IAlignPageLink>();
        const QString keptText = g_AlignedText;
        const QString keptAttributes = g_AlignedTextAttributes;
        const QString keptTitle = align && align->HasTextWindow() ? align->TextWindowTitle() : QString();
        CAlignedText::Set(QString());
        if (align && align->HasTextWindow())
            align->SetTextWindowTitle(QString());
        g_documentLeft = false;
        result = ApplyDataFileContent(c);
        if (!g_lastParseRead && !g_documentLeft) {
            // Given up before the document was touched: its text stays as it was.
            g_AlignedText = keptText;
            g_AlignedTextAttributes = keptAttributes;
            if (align && align->HasTextWindow())
                align->SetTextWindowTitle(keptTitle);
        }
    }
    else
        ShowDataFileReadError(error);
    if (g_lastParseRead) {
        if (CQuavelonView* view = doc->AnalysisView()) {
            const int second = doc->m_audio.m_nChannels > 1 ? 1 : 0;
            view->Wave2On = view->Intensity2On = view->FZero2On = second;
        }
        if (CWaveView* layer = doc->LayerView()) {
            layer->RefreshLayerLists();
            layer->RedrawLayerRows();
        }
        if (CSplitFrame* split = doc->OwnFrame(); split && result > 0)
            split->SetNbTextLayer(static_cast<unsigned>(result));
    }
    if (!keep)
        m_bReadingDataFile = 0;
    return result;
}

void CPageTransfer::ShowDataFileReadError(const QString& error) const
{
    qv::QvMessageBox(QStringLiteral("The data file could not be read:\n%1\n%2").arg(m_strDataFileName, error),
                     qv::MB_OK | qv::MB_ICONWARNING);
}

int CPageTransfer::ParseDataFileText()
{
    g_lastParseRead = false;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return 0;
    // Everything is read into a copy first: a file that cannot be read leaves the document as it was.
    DATAFILECONTENT c;
    FillCurrentSettings(*doc, doc->AnalysisView(), doc->LayerView(), c);
    QString error;
    if (!df::ParseDataFileText(m_strData, c, error)) {
        ShowDataFileReadError(error);
        return 0;
    }
    return ApplyDataFileContent(c);
}

int CPageTransfer::ApplyDataFileContent(DATAFILECONTENT& c)
{
    g_lastParseRead = false;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return 0;
    CQuavelonView* view = doc->AnalysisView();
    CWaveView* layer = doc->LayerView();

    // The sound, looked for beside the data file.
    bool soundReloaded = false;
    if (m_bIncludeSound && !c.audioFilename.isEmpty()) {
        QString soundName = c.audioFilename;
        if (soundName.contains(u':') && soundName.contains(u'\\'))
            soundName = soundName.mid(soundName.lastIndexOf(u'\\') + 1);
        soundName.replace(u'\\', u'/');
        QString soundPath = CQuavelonDoc::ResolvePathCase(m_strDataFolder + soundName);
        // A sound that is not there, or that neither the document nor the media loader can open, is
        // asked for: Yes runs the page's multimedia Load button, whose media become the sound; No ends
        // the reading with the document as it was.
        const auto locateSound = [&]() -> bool {
            return qv::QvMessageBox(QStringLiteral("Multimedia file %1 could not be found!\nWould you "
                                                   "like to locate it yourself?")
                                        .arg(soundPath),
                                    qv::MB_YESNO | qv::MB_ICONQUESTION) == qv::IDYES;
        };
        const bool present = QFileInfo(soundPath).isFile();
        if (!present && !locateSound())
            return 0;
        if (!doc->AskSaveChanges())
            return 0;
        const int concat = m_bConcatenate, stereo = m_bMakeStereo, crypted = m_bCrypted;
        m_bConcatenate = m_bMakeStereo = m_bCrypted = 0;
        const int reading = m_bReadingDataFile;
        m_bReadingDataFile = 1;
        const int asked = m_bReplaceAsked;
        m_bReplaceAsked = 1;
        const auto restoreFlags = qScopeGuard([&] {
            m_bReplaceAsked = asked;
            m_bReadingDataFile = reading;
            m_bCrypted = crypted;
            m_bConcatenate = concat;
            m_bMakeStereo = stereo;
        });
        // Without "Force" the document opens the sound itself when it can; a sound it cannot open (a
        // WAVE file holding a compressed or another sample format) goes to the media loader, as every
        // sound does with "Force" (22 kHz), which decodes it into the media output format.
        uint32_t fileRate = 0;
        bool opened = false, byMediaLoader = false;
        bool locate = !present;
        for (;;) {
            if (locate) {
                // The multimedia Load button: the media chosen there are loaded as the sound.
                opened = byMediaLoader = LoadSoundFile(FALSE, QString());
                if (opened) {
                    soundPath = doc->m_strOpenedSound;
                    fileRate = WaveFileRate(soundPath);
                    break;
                }
            } else {
                // The document hands every file other than WAVE to the media decoder itself: one that
                // failed there is not decoded (and reported) a second time.
                bool decoderTried = false;
                if (!m_bForce22k && DocumentReadsSoundItself(soundPath)) {
                    opened = doc->OpenSoundFile(soundPath, FALSE);
                    decoderTried = QFileInfo(soundPath).suffix().compare(u"wav", Qt::CaseInsensitive) != 0;
                }
                if (!opened && !decoderTried) {
                    fileRate = WaveFileRate(soundPath);
                    opened = LoadSoundFile(TRUE, soundPath);
                    byMediaLoader = opened;
                }
                if (opened)
                    break;
            }
            // Nothing opened: the sound is asked for again, the document still as it was.
            if (!locateSound())
                return 0;
            locate = true;
        }
        if (!byMediaLoader)
            fileRate = 0;
        g_documentLeft = true;
        soundReloaded = true;
        RescaleSamplePositions(c, fileRate, doc->m_audio.m_nSampleRate);
        doc->OnSoundLoaded();
        doc->m_strWaveFile = soundPath;
        if (CSplitFrame* split = doc->OwnFrame())
            split->setWindowTitle(soundPath);
        if (!byMediaLoader) // the media loader pads the sound itself
            AppendSilentTail();
    }

    // A video named by the file, looked for under the data file's folder; names of sound files are
    // not videos.
    auto* table = FramePage<ITablePageLink>();
    if (table)
        table->SetMediaLoaded(0);
    if (!df::IsSoundOnlyMediaName(c.videoFilename)) {
        QString videoPath = c.videoFilename;
        videoPath.replace(u'\\', u'/');
        videoPath = CQuavelonDoc::ResolvePathCase(m_strDataFolder + videoPath);
        // The video's sound replaces the sound: its changes are asked about once for the whole file,
        // here when the file's own sound was not reloaded; Cancel ends the reading.
        if (!soundReloaded && !m_bReplaceAsked && !doc->AskSaveChanges())
            return 0;
        g_documentLeft = true;
        const int asked = m_bReplaceAsked;
        m_bReplaceAsked = 1;
        // Tried twice under the data file's folder, then by its bare file name (the part after its last
        // folder separator), as the media page opens a name it is given. A name that is no file is not
        // handed to the decoder, which would only report it missing before the next try.
        const auto load = [this](const QString& path) { return QFileInfo(path).isFile() && LoadSoundFile(TRUE, path); };
        bool videoLoaded = load(videoPath) || load(videoPath);
        if (!videoLoaded) {
            QString bare = c.videoFilename;
            bare.replace(u'\\', u'/');
            bare = QFileInfo(bare).fileName();
            if (!bare.isEmpty())
                videoLoaded = load(CQuavelonDoc::ResolvePathCase(QFileInfo(bare).absoluteFilePath()));
        }
        m_bReplaceAsked = asked;
        if (!videoLoaded) {
            qv::QvMessageBox(QStringLiteral("Media file could not be loaded!"),
                             qv::MB_OK | qv::MB_ICONWARNING);
            return 0;
        }
        if (table)
            table->SetMediaLoaded(1);
    }
    g_documentLeft = true;
    // The video page's media flag: sound only when the file names no video, video when one was loaded;
    // a named but empty or sound-only name leaves it.
    if (auto* avi = FramePage<IAviPageLink>()) {
        if (!c.hasVideoFilename)
            avi->SetSoundOnly(1);
        else if (!df::IsSoundOnlyMediaName(c.videoFilename))
            avi->SetSoundOnly(0);
    }

    CAudioBuffer& audio = doc->m_audio;
    // The panes start again on the sound, also when it was kept: its selection, shown range and marks
    // are reset. The Fo ranges are kept for the "Fo track" box to decide on.
    if (!soundReloaded) {
        std::vector<TRACKINGSELECTION> ranges = audio.m_trackingSelections;
        doc->OnSoundLoaded();
        audio.m_trackingSelections = std::move(ranges);
        if (CSplitFrame* split = doc->OwnFrame())
            split->setWindowTitle(QString());
    }
    if (m_bIncludeText) {
        for (TEXTITEM& t : c.textItems) {
            if (t.ScreenWidth == -1 && view)
                t.ScreenWidth = view->width();
            if (t.ScreenHeight == -1 && view)
                t.ScreenHeight = view->height();
            // Until the item is next drawn (which measures it in its own font), its extent is that of
            // its text in the pane's font, at the origin, so that it can be picked before then.
            t.Selected = 0;
            if (view) {
                const QRect extent = view->fontMetrics().boundingRect(QRect(0, 0, 4000, 4000), 0, t.Text);
                t.Rect = TEXTITEMRECT{0, 0, extent.width(), extent.height()};
            }
        }
        audio.m_textItems = std::move(c.textItems);
    }
    if (m_bIncludeHighlight)
        audio.m_highlights = std::move(c.highlights);
    audio.CollectLimitHighlights();
    auto* synthe = FramePage<ISynthePageLink>();
    if (m_bIncludeSynthesis) {
        audio.m_contours = std::move(c.contours);
        if (synthe)
            synthe->SynthesisSegments(*doc).segments = std::move(c.syntheSegments);
    }
    audio.m_contourUndo = audio.m_contours;
    if (c.glissandoConstant > 0)
        if (auto* marker = FramePage<IMarkerPageLink>())
            marker->GlissandoConstant() = c.glissandoConstant;
    if (auto* marker = FramePage<IMarkerPageLink>())
        marker->HighlightsLoaded();
    if (m_bIncludeMarkers) {
        // On the Synthesis page the document shows the synthesis marks; its own wait in the page.
        std::vector<SEGMENTATION>* own = synthe ? synthe->DocumentOwnMarks(*doc) : nullptr;
        if (c.hasBlueSegmentation)
            (own ? *own : audio.SegmentationMarks) = std::move(c.blueMarks);
        if (c.hasSyntheSegmentation && synthe) {
            if (own)
                audio.SegmentationMarks = c.syntheMarks;
            synthe->SynthesisSegments(*doc).marks = std::move(c.syntheMarks);
        }
    }
    if (m_bIncludeFZeroTracking && !c.trackingSelections.empty()) {
        audio.m_globalSettings = c.trackingSelections.front();
        audio.m_trackingSelections.assign(c.trackingSelections.begin() + 1, c.trackingSelections.end());
    }

    // Period marks: computed anew over the whole sound, except inside the Period ranges, whose marks
    // are those of the file.
    {
        audio.DetectAllPeriodMarks(0, static_cast<int>(SoundFrames(*doc)));
        std::vector<int32_t> marks(audio.m_periodMarks.begin(),
                                   audio.m_periodMarks.begin() +
                                       std::ptrdiff_t(std::min<size_t>(audio.m_nPeriodMarks, audio.m_periodMarks.size())));
        for (const TRACKINGSELECTION& r : audio.m_trackingSelections)
            if (r.FZeroTracking == FOMETHOD_PERIOD)
                std::erase_if(marks, [&](int32_t m) { return m >= r.StartIndex && m <= r.EndIndex; });
        marks.insert(marks.end(), c.pitchMarks.begin(), c.pitchMarks.end());
        std::sort(marks.begin(), marks.end());
        audio.m_periodMarks = std::move(marks);
        audio.m_nPeriodMarks = static_cast<uint32_t>(audio.m_periodMarks.size());
    }
    if (c.hasBandPass) {
        audio.m_bandPassSegmentation = c.bandPass;
        audio.m_profile.BandPassMinFreq = c.bandFreqMin;
        audio.m_profile.BandPassMaxFreq = c.bandFreqMax;
    }
    if (c.hasDisplay) {
        if (view)
            static_cast<CAnalysisPaneSettings&>(*view) = c.display;
        if (layer)
            layer->m_nLayerTextColor = c.layerTextColor;
    }
    // The colour sheet's Fo tab shows the pane's settings as they now are.
    if (GetMainFrame())
        if (auto* foColors = Link<IColorFZeroPageLink>())
            foColors->ReloadFoColours();
    if (c.hasSynthesisColors && synthe)
        synthe->SegmentColours() = c.synthesisColors;
    if (c.hasAnnotation)
        if (auto* annotation = FramePage<IAnnotationPageLink>())
            annotation->ContourTypes() = c.annotation;
    audio.RenumberTrackingSelections();
    RestoreContourTypesFromSegments();
    g_lastParseRead = true;

    // The layers, from the alignment body.
    m_strData = c.alignmentBody;
    if (!m_bIncludeMarkers || c.alignmentBody.isEmpty() || !table)
        return 0;
    table->SetFileText(c.alignmentBody);
    return table->ParseAlignmentXml(1, 1, 0, 0, 0);
}

QString CPageTransfer::TagText(QStringView text, QStringView name, qsizetype start)
{
    if (start < 0 || start > text.size() || name.isEmpty())
        return QString();
    const QString open = u'<' + name.toString() + u'>';
    const QString close = QStringLiteral("</") + name.toString() + u'>';
    const qsizetype at = text.indexOf(open, start);
    if (at < 0)
        return QString();
    const qsizetype from = at + open.size(); // just after the opening tag's ">"
    const qsizetype end = text.indexOf(close, from - 1);
    if (end < 0)
        return QString();
    return text.sliced(from, end - from).toString();
}

int CPageTransfer::TagInt(QStringView text, QStringView name, qsizetype start)
{
    const QString value = TagText(text, name, start);
    qsizetype i = 0;
    while (i < value.size() && (value[i] == u' ' || (value[i] >= u'\t' && value[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == u'+' || value[i] == u'-'))
        negative = value[i++] == u'-';
    int64_t v = 0;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
        v = v * 10 + (value[i].unicode() - u'0');
        if (v > int64_t(INT32_MAX) + 1) // saturated: further digits change nothing
            v = int64_t(INT32_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-std::min(v, int64_t(INT32_MAX) + 1));
    return static_cast<int>(std::min(v, int64_t(INT32_MAX)));
}

QString CPageTransfer::GetTagText(const QString& name, int start) const
{
    return TagText(m_strData, name, start);
}

int CPageTransfer::GetTagInt(const QString& name, int start) const
{
    return TagInt(m_strData, name, start);
}

void CPageTransfer::RestoreContourTypesFromSegments()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    auto* annotation = FramePage<IAnnotationPageLink>();
    if (!doc || !annotation)
        return;
    for (const SEGMENTITEM& s : doc->m_audio.m_contours) {
        if (s.Type < SEGMENT_CONTOUR0 || s.Type > SEGMENT_LAST_CONTOUR)
            continue;
        const size_t t = static_cast<size_t>(s.Type - SEGMENT_CONTOUR0);
        annotation->ContourTypes().SegmentContourColor[t] = s.Color;
        annotation->ContourTypes().SegmentContourWidth[t] = s.Width;
        // The type's label is the first four characters of its segment's name.
        annotation->ContourTypes().ContourName[t] = s.Name.left(4);
    }
}

int CPageTransfer::OpenDataFileByName()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || doc->m_strDataFile.isEmpty())
        return 0;
    return OpenDataFile(doc->m_strDataFile, 0);
}

int CPageTransfer::LoadDataFileWithDialog()
{
    OnLoadDataFile();
    return m_bLoadCancelled;
}

void CPageTransfer::OnLoadDataFile()
{
    // A data file always replaces the sound: "Concat." is cleared on the page as well.
    m_bConcatenate = 0;
    if (auto* concat = findChild<QCheckBox*>(QStringLiteral("IDC_1880"))) {
        const QSignalBlocker block(concat);
        concat->setChecked(false);
    }
    // An alignment changed since its data file was saved is offered for saving with its sound first.
    auto* align = FramePage<IAlignPageLink>();
    if (align && align->IsAlignmentModified() &&
        qv::QvMessageBox(QStringLiteral("Do you want save the existing qv2 file?"),
                         qv::MB_YESNO | qv::MB_ICONQUESTION) == qv::IDYES) {
        CQuavelonDoc* doc = GetActiveQuavelonDoc();
        if (SaveDataFileAndSound() && doc && !doc->IsModified())
            align->SetAlignmentModified(false);
    }
    const QString path = CQuavelonDoc::AskOpenName(
        QStringLiteral("qv2"), QStringLiteral("Quavelux files (*.qv2) |*.qv2|All Files (*.*) |*.*||"),
        m_strDataFolder);
    if (path.isEmpty()) {
        m_bLoadCancelled = 1;
        return;
    }
    // Without a document a new one receives the file.
    if (CMainFrame* frame = GetMainFrame(); frame && frame->SplitFrames().empty())
        frame->OpenSplitFrame();
    // The Fo scale follows the new sound.
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->FZeroAutomatic = 1;
    if (auto* foColors = Link<IColorFZeroPageLink>())
        foColors->ShowFoAutomatic();
    m_bLoadCancelled = OpenDataFileByPath(path) ? 0 : 1;
    // The window now holds the alignment of the file just read.
    if (!m_bLoadCancelled && align)
        align->SetAlignmentModified(false);
}

bool CPageTransfer::OpenDataFileByPath(const QString& path)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return false;
    OpenDataFile(path, 0);
    if (!g_lastParseRead)
        return false;
    SetCurrentFileNames(path);
    QString textName = path;
    textName.replace(QStringLiteral(".qv2"), QStringLiteral(".rtf"));
    m_strTextFileName = textName;
    doc->m_strDataFile = path;
    doc->m_strOpenedDataFile = path;
    if (CWaveView* layer = doc->LayerView()) {
        layer->m_nFirstShownLayer = 0;
        layer->RemapLayerRows();
        layer->ClearSelection();
    }
    if (CSplitFrame* split = doc->OwnFrame())
        split->setWindowTitle(path.left(path.size() - 4) + QStringLiteral(".wav"));
    doc->m_audio.CopyLayersToUndoBank();
    // An empty text window takes the text of the layers just read.
    if (auto* align = FramePage<IAlignPageLink>();
        align && align->TextWindowEmpty())
        align->RegenerateAlignedText();
    CQuavelonView* view = doc->AnalysisView();
    if (view)
        view->RefreshPane();
    if (CWaveView* layer = doc->LayerView()) {
        layer->ScrollToCurrentPosition();
        // The layer rows follow the analysis pane's black-and-white setting the file may have changed.
        if (view)
            layer->m_bLayerBlackAndWhite = view->LayerBlackAndWhite;
        layer->update();
    }
    doc->UpdateWindowTitle();
    doc->SetModifiedFlag(FALSE);
    return true;
}
