#include "audio_io/ui/page_avi.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include <cmath>

#include "app/media_loading.h"
#include "app/time_format.h"
#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "audio_io/ui/video_view.h"
#include "display/ui/quavelon_view.h"
#include "layers/ui/wave_view.h"
#include "platform/profile.h"

namespace {

const QString kMediaFilter = QStringLiteral(
    "Media Files (All types)|*.wav; *.snd; *.flac; *.flv; *.ogg; *.m4a; *.au; *.ts; *.aiff; *.aif; *.mpeg; "
    "*.mpg; *.m1v; *.mp2; *.mpa; *.asf; *.wma; *.mp3; *.mp4; *.webm; *.dvf; *.mov; *.avi; *.mod; *.wmv|All "
    "Files (*.*)|*.*||");
const QString kConvertFilter = QStringLiteral(
    "Media Files (All types)|*.wav; *.snd; *.flac; *.flv; *.ogg; *.au; *.ts; *.aiff; *.aif; *.mpeg; *.mpg; "
    "*.m1v; *.mp2; *.mpa; *.asf; *.wma; *.mp3; *.mp4; *.webm; *.dvf; *.mov; *.avi; *.mod; *.wmv|All Files "
    "(*.*)|*.*||");

QString Duration(uint32_t seconds)
{
    return CQuavelonDocFormats::FormatDuration(seconds, false);
}

} // namespace

CPageAvi::CPageAvi(QWidget* parent)
    : CSetupPage(PAGE_AVI, QStringLiteral(""), QStringLiteral("media"), QStringLiteral(""), parent)
{
    // The video window is a top-level window of its own; it exists as long as the page.
    m_video = new CVideoView(this);
    m_video->setWindowFlag(Qt::Window, true);
    m_video->hide();
    connect(&CMediaLoader::Instance(), &CMediaLoader::MediaLoaded, this, &CPageAvi::OnMediaLoaded);
    // The window comes back where the user left it.
    const QString section = QStringLiteral("Screen");
    m_nVideoLeft = qv::Profile::GetInt(section, QStringLiteral("AviLeftPos"), 0);
    m_nVideoTop = qv::Profile::GetInt(section, QStringLiteral("AviTopPos"), 0);
    m_nVideoWidth = qv::Profile::GetInt(section, QStringLiteral("AviWidth"), 200);
    m_nVideoHeight = qv::Profile::GetInt(section, QStringLiteral("AviHeight"), 160);
    m_video->setGeometry(VideoPlacement());
}

CPageAvi::~CPageAvi()
{
    SaveVideoPlacement();
}

void CPageAvi::SaveVideoPlacement() const
{
    const QString section = QStringLiteral("Screen");
    qv::Profile::WriteInt(section, QStringLiteral("AviLeftPos"), m_nVideoLeft);
    qv::Profile::WriteInt(section, QStringLiteral("AviTopPos"), m_nVideoTop);
    qv::Profile::WriteInt(section, QStringLiteral("AviWidth"), m_nVideoWidth);
    qv::Profile::WriteInt(section, QStringLiteral("AviHeight"), m_nVideoHeight);
}

void CPageAvi::PlaceVideoWindow(bool fit)
{
    if (!m_video)
        return;
    QRect place = m_video->geometry();
    if (fit) {
        if (CQuavelonView* pane = GetActiveAnalysisView())
            place = CVideoView::FitOverPane(QRect(pane->mapToGlobal(QPoint(0, 0)), pane->size()));
    }
    m_nVideoLeft = place.left();
    m_nVideoTop = place.top();
    m_nVideoWidth = place.width();
    m_nVideoHeight = place.height();
    m_video->setGeometry(place);
    SaveVideoPlacement();
}

void CPageAvi::SetSection(uint32_t begin, uint32_t end)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    const uint32_t rate = doc ? doc->m_audio.m_nSampleRate : 0;
    m_nSectionBegin = begin;
    m_nSectionStart = m_video->SampleTime(begin, rate);
    m_nSectionStop = m_video->SampleTime(end, rate);
}

void CPageAvi::SetSoundOnlyChosen(bool on)
{
    m_bSoundOnlyChosen = on;
    if (on) {
        m_nSoundOnly = 1;
        if (m_video)
            m_video->hide();
    }
}

bool CPageAvi::PlayVideoSegment(uint32_t begin, uint32_t end, double speed)
{
    if (std::abs(speed - 1.0) > 0.1) {
        m_nVideoSound = 0;
    } else {
        static const QStringList kSoundOnly = {"wav", "snd", "flac", "au", "aiff", "aif", "wma", "mp3"};
        const QString path = CMediaLoader::Instance().m_strMediaPath;
        const QString extension = path.mid(path.lastIndexOf(u'.') + 1);
        m_nSoundOnly = m_bSoundOnlyChosen || path.isEmpty() ||
                       (path.contains(u'.') && kSoundOnly.contains(extension, Qt::CaseInsensitive));
    }
    if (!m_video)
        return true;
    SetSection(begin, end);
    if (!m_video->HasMedia() || m_nSoundOnly) {
        m_video->hide();
        return true;
    }
    PlaceVideoWindow(m_bAlignVideo);
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    m_video->ShowSample(begin, doc ? doc->m_audio.m_nSampleRate : 0);
    m_video->show();
    m_video->raise();
    return true;
}

bool CPageAvi::SeekVideoToPosition(uint32_t begin, uint32_t end, double speed)
{
    if (!m_video || !m_video->HasMedia())
        return false;
    Q_UNUSED(speed);
    PlaceVideoWindow(m_bAlignVideo);
    SetSection(begin, end);
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    m_video->ShowSample(begin, doc ? doc->m_audio.m_nSampleRate : 0);
    m_video->show();
    m_video->raise();
    return true;
}

void CPageAvi::StopVideo()
{
    if (!m_video || !m_video->HasMedia() || CMediaLoader::Instance().m_strMediaPath.isEmpty())
        return;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    m_video->ShowSample(m_nSectionBegin, doc ? doc->m_audio.m_nSampleRate : 0);
    // Where the user left the window is where it stays (unless it is fitted over the pane).
    PlaceVideoWindow(m_bAlignVideo);
}

void CPageAvi::OnInitDialog()
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    m_labelFile = new QLabel(this);
    grid->addWidget(m_labelFile, row++, 0, 1, 3);

    grid->addWidget(new QLabel(QStringLiteral("Format in"), this), row, 0);
    m_labelFormatIn = new QLabel(this);
    grid->addWidget(m_labelFormatIn, row++, 1, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("Format out"), this), row, 0);
    m_comboFormatOut = new QComboBox(this);
    for (int entry = 0; entry < 28; ++entry) {
        qv::PcmFormat f;
        MediaFormatOfEntry(entry, f);
        m_comboFormatOut->addItem(MediaFormatText(f.rate, f.channels, f.bits));
    }
    grid->addWidget(m_comboFormatOut, row++, 1, 1, 2);
    connect(m_comboFormatOut, qOverload<int>(&QComboBox::activated), this, &CPageAvi::OnOutputFormatChosen);

    m_checkLock = new QCheckBox(QStringLiteral("Lock fmt"), this);
    m_checkStereo = new QCheckBox(QStringLiteral("Stereo mode"), this);
    m_comboMonoMix = new QComboBox(this);
    m_comboMonoMix->addItems({QStringLiteral("Both"), QStringLiteral("Left"), QStringLiteral("Right")});
    grid->addWidget(m_checkLock, row, 0);
    grid->addWidget(m_checkStereo, row, 1);
    grid->addWidget(m_comboMonoMix, row++, 2);
    CMediaLoader& loader = CMediaLoader::Instance();
    connect(m_checkLock, &QCheckBox::toggled, this, [&loader](bool on) { loader.m_bLockFormat = on; });
    connect(m_checkStereo, &QCheckBox::toggled, this, [&loader](bool on) { loader.m_bStereoMode = on; });
    connect(m_comboMonoMix, qOverload<int>(&QComboBox::activated), this,
            [&loader](int index) { loader.m_monoMix = static_cast<qv::MonoMix>(index); });

    m_labelTotal = new QLabel(this);
    grid->addWidget(m_labelTotal, row++, 0, 1, 3);
    m_sliderStart = new QSlider(Qt::Horizontal, this);
    m_labelStart = new QLabel(this);
    grid->addWidget(m_sliderStart, row, 0, 1, 2);
    grid->addWidget(m_labelStart, row++, 2);
    m_sliderDuration = new QSlider(Qt::Horizontal, this);
    m_labelDuration = new QLabel(this);
    grid->addWidget(m_sliderDuration, row, 0, 1, 2);
    grid->addWidget(m_labelDuration, row++, 2);
    connect(m_sliderStart, &QSlider::sliderMoved, this, &CPageAvi::OnStartMoved);
    connect(m_sliderDuration, &QSlider::sliderMoved, this, &CPageAvi::OnDurationMoved);

    m_buttonSection = new QPushButton(QStringLiteral("Load section"), this);
    auto* load = new QPushButton(QStringLiteral("Load multimedia"), this);
    auto* convert = new QPushButton(QStringLiteral("Convert folder"), this);
    grid->addWidget(m_buttonSection, row, 0);
    grid->addWidget(load, row, 1);
    grid->addWidget(convert, row++, 2);
    connect(m_buttonSection, &QPushButton::clicked, this, [this] { OnLoadSection(); });
    connect(load, &QPushButton::clicked, this,
            [this] { OnLoadMultimedia(QApplication::keyboardModifiers() & Qt::ControlModifier); });
    connect(convert, &QPushButton::clicked, this, [this] { OnLoadMultimedia(true); });

    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    grid->addWidget(m_progress, row++, 0, 1, 3);
    grid->setRowStretch(row, 1);
    loader.m_progress = [page = QPointer<CPageAvi>(this)](int percent) {
        if (page && page->m_progress)
            page->m_progress->setValue(percent);
    };
    UpdateControls();
}

void CPageAvi::UpdateControls()
{
    if (!m_comboFormatOut)
        return;
    const CMediaLoader& loader = CMediaLoader::Instance();
    const bool open = loader.IsOpen();
    m_labelFile->setText(QFileInfo(loader.m_strMediaPath).fileName());
    m_labelFormatIn->setText(
        open ? MediaFormatText(loader.m_input.rate, loader.m_input.channels, loader.m_input.bits)
             : QString());
    m_comboFormatOut->setCurrentIndex(
        MediaFormatEntry(loader.m_output.rate, loader.m_output.channels, loader.m_output.bits));
    m_checkLock->setChecked(loader.m_bLockFormat);
    m_checkStereo->setChecked(loader.m_bStereoMode);
    m_comboMonoMix->setCurrentIndex(static_cast<int>(loader.m_monoMix));
    m_labelTotal->setText(open ? QStringLiteral("Total duration %1").arg(Duration(loader.m_nMediaSeconds))
                               : QString());
    const MediaSection& s = loader.m_section;
    m_sliderStart->setRange(0, static_cast<int>(s.total));
    m_sliderStart->setValue(static_cast<int>(s.start));
    m_sliderDuration->setRange(0, static_cast<int>(s.total));
    m_sliderDuration->setValue(static_cast<int>(s.duration));
    m_labelStart->setText(QStringLiteral("Start at %1").arg(Duration(s.start)));
    m_labelDuration->setText(QStringLiteral("Duration %1").arg(Duration(s.duration)));
    for (QWidget* w : {static_cast<QWidget*>(m_sliderStart), static_cast<QWidget*>(m_sliderDuration),
                       static_cast<QWidget*>(m_buttonSection)})
        w->setEnabled(open);
}

void CPageAvi::OnOutputFormatChosen(int entry)
{
    qv::PcmFormat f;
    if (MediaFormatOfEntry(entry, f))
        CMediaLoader::Instance().m_output = f;
}

void CPageAvi::OnStartMoved(int position)
{
    CMediaLoader::Instance().m_section.MoveStart(static_cast<uint32_t>(std::max(position, 0)));
    UpdateControls();
}

void CPageAvi::OnDurationMoved(int position)
{
    CMediaLoader::Instance().m_section.MoveDuration(static_cast<uint32_t>(std::max(position, 0)));
    UpdateControls();
}

bool CPageAvi::LoadIntoDocument(CQuavelonDoc* doc, bool sectionOnly, const QString& path)
{
    if (!doc)
        return false;
    if (sectionOnly) {
        if (!CMediaLoader::Instance().LoadSection(doc->m_audio))
            return false;
        doc->OnSoundLoaded();
        doc->SetModifiedFlag(FALSE);
    } else {
        QString open = path;
        if (!doc->OpenSoundByPath(open))
            return false;
        doc->m_strOpenedSound = path;
        doc->m_strOpenedDataFile =
            QFileInfo(path).path() + u'/' + QFileInfo(path).completeBaseName() + QStringLiteral(".qv2");
    }
    if (CWaveView* layer = GetActiveLayerView()) {
        layer->ClearSelection();
        layer->UpdateHorizontalScroll();
        layer->ScrollToSample(0);
        layer->update();
    }
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
    return true;
}

bool CPageAvi::OnLoadSection()
{
    const bool ok = LoadIntoDocument(GetActiveQuavelonDoc(), true, QString());
    UpdateControls();
    return ok;
}

bool CPageAvi::OnLoadMultimedia(bool convertFolder)
{
    DocFileDialogRequest request;
    request.filter = convertFolder ? kConvertFilter : kMediaFilter;
    const QString path = CQuavelonDoc::AskFileName(request);
    // A cancelled choice changes nothing: the sound stays.
    if (path.isEmpty())
        return false;
    CMediaLoader& loader = CMediaLoader::Instance();
    if (convertFolder) {
        const QFileInfo chosen(path);
        const QStringList written = loader.ConvertFolder(chosen.absolutePath(), chosen.suffix());
        if (m_labelFile)
            m_labelFile->setText(QStringLiteral("End of conversion"));
        if (m_labelTotal)
            m_labelTotal->setText(QStringLiteral(" "));
        return !written.isEmpty();
    }
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc) {
        CMainFrame* frame = GetMainFrame();
        CSplitFrame* split = frame ? frame->OpenSplitFrame() : nullptr;
        doc = split ? split->GetDocument() : nullptr;
    }
    const bool ok = LoadIntoDocument(doc, false, path);
    UpdateControls();
    return ok;
}

void CPageAvi::OnMediaLoaded(const QString& path, bool hasVideo)
{
    UpdateControls();
    if (!m_video)
        return;
    if (path.isEmpty() || !hasVideo) {
        m_video->CloseMedia();
        m_video->hide();
        return;
    }
    if (m_video->OpenMedia(path, CMediaLoader::Instance().SectionStartTime()))
        m_video->show();
}
