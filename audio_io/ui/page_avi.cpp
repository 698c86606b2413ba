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

#include "app/media_loading.h"
#include "app/time_format.h"
#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "audio_io/ui/video_view.h"
#include "display/ui/quavelon_view.h"
#include "layers/ui/wave_view.h"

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
}

CPageAvi::~CPageAvi() = default;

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
