#include "datafiles/ui/page_transfer.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/macro_text.h"
#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "platform/message_box.h"

namespace {

QCheckBox* MakeCheck(QWidget* parent, int id, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QStringLiteral("IDC_%1").arg(id));
    return box;
}

QPushButton* MakeButton(QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("IDC_%1").arg(id));
    return button;
}

} // namespace

CPageTransfer::CPageTransfer(QWidget* parent)
    : CSetupPage(PAGE_TRANSFER, QStringLiteral("Load Save"), QStringLiteral("transfer"),
                 QStringLiteral("PageTransfer"), parent)
{
}

CPageTransfer::~CPageTransfer() = default;

int CPageTransfer::TransferModeForButton(int buttonId)
{
    switch (buttonId) {
    case IDC_SAVE_WAVE_ASK:
        return 0;
    case IDC_SAVE_WAVE_CURRENT:
        return 1;
    case IDC_SAVE_SELECTION_WAVE:
        return 2;
    case IDC_SAVE_DATA:
        return 3;
    case IDC_SAVE_SELECTION_DATA:
        return 5;
    case IDC_SAVE_SELECTION_QUICK:
        return 6;
    default:
        return -1;
    }
}

void CPageTransfer::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);

    auto* openGroup = new QGroupBox(QStringLiteral("Open"), this);
    auto* openGrid = new QGridLayout(openGroup);
    m_checkConcat = MakeCheck(openGroup, 1880, QStringLiteral("Concat."));
    m_checkMakeStereo = MakeCheck(openGroup, 1881, QStringLiteral("Mk Stereo"));
    m_checkCrypted = MakeCheck(openGroup, 1657, QStringLiteral("Crypted"));
    m_checkSegmentation = MakeCheck(openGroup, 1626, QStringLiteral("Seg."));
    openGrid->addWidget(m_checkConcat, 0, 0);
    openGrid->addWidget(m_checkMakeStereo, 0, 1);
    openGrid->addWidget(m_checkCrypted, 1, 0);
    openGrid->addWidget(m_checkSegmentation, 1, 1);
    auto* load = MakeButton(openGroup, 1634, QStringLiteral("Load"));
    openGrid->addWidget(load, 2, 0, 1, 2);
    layout->addWidget(openGroup);

    // "Concat." and "Mk Stereo" exclude each other.
    connect(m_checkConcat, &QCheckBox::toggled, this, [this](bool on) {
        m_bConcat = on;
        if (on)
            m_checkMakeStereo->setChecked(false);
    });
    connect(m_checkMakeStereo, &QCheckBox::toggled, this, [this](bool on) {
        m_bMakeStereo = on;
        if (on)
            m_checkConcat->setChecked(false);
    });
    connect(m_checkCrypted, &QCheckBox::toggled, this, [this](bool on) { m_bCrypted = on; });
    connect(m_checkSegmentation, &QCheckBox::toggled, this, [this](bool on) { m_bSegmentation = on; });
    connect(load, &QPushButton::clicked, this, [] {
        if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
            doc->OnFileOpenFromPage();
    });

    m_editCurrentFile = new QLineEdit(this);
    m_editCurrentFile->setObjectName(QStringLiteral("IDC_1876"));
    m_editCurrentFile->setReadOnly(true);
    layout->addWidget(m_editCurrentFile);

    auto* saveGroup = new QGroupBox(QStringLiteral("Save"), this);
    auto* saveGrid = new QGridLayout(saveGroup);
    const struct {
        int id;
        const char* text;
    } buttons[] = {
        {IDC_SAVE_WAVE_ASK, "Save wave as..."},         {IDC_SAVE_WAVE_CURRENT, "Save wave"},
        {IDC_SAVE_SELECTION_WAVE, "Save selection..."}, {IDC_SAVE_DATA, "Save data + wave..."},
        {IDC_SAVE_SELECTION_DATA, "Save sel. data..."}, {IDC_SAVE_SELECTION_QUICK, "Quick sel. save"},
    };
    int row = 0;
    for (const auto& b : buttons) {
        QPushButton* button = MakeButton(saveGroup, b.id, QString::fromLatin1(b.text));
        saveGrid->addWidget(button, row / 2, row % 2);
        ++row;
        const int id = b.id;
        connect(button, &QPushButton::clicked, this, [this, id] { OnTransferButton(id); });
    }
    layout->addWidget(saveGroup);

    auto* macroGroup = new QGroupBox(QStringLiteral("Macro"), this);
    auto* macroGrid = new QGridLayout(macroGroup);
    m_checkMacroRecord = MakeCheck(macroGroup, 1654, QStringLiteral("Rec."));
    QPushButton* play = MakeButton(macroGroup, 1655, QStringLiteral("Play"));
    QPushButton* loadMacro = MakeButton(macroGroup, 1648, QStringLiteral("Load"));
    QPushButton* saveMacro = MakeButton(macroGroup, 1656, QStringLiteral("Save"));
    m_editMacroFile = new QLineEdit(macroGroup);
    m_editMacroFile->setObjectName(QStringLiteral("IDC_1687"));
    m_editMacroFile->setReadOnly(true);
    macroGrid->addWidget(m_checkMacroRecord, 0, 0);
    macroGrid->addWidget(play, 0, 1);
    macroGrid->addWidget(loadMacro, 1, 0);
    macroGrid->addWidget(saveMacro, 1, 1);
    macroGrid->addWidget(m_editMacroFile, 2, 0, 1, 2);
    layout->addWidget(macroGroup);
    layout->addStretch(1);

    connect(m_checkMacroRecord, &QCheckBox::clicked, this, &CPageTransfer::OnMacroRecord);
    connect(play, &QPushButton::clicked, this, &CPageTransfer::OnMacroPlay);
    connect(loadMacro, &QPushButton::clicked, this, [this] { LoadMacroFile(); });
    connect(saveMacro, &QPushButton::clicked, this, [this] { SaveMacroFile(); });

    DoDataExchange(false);
}

bool CPageTransfer::DoDataExchange(bool save)
{
    if (!m_checkConcat)
        return true;
    if (save) {
        m_bConcat = m_checkConcat->isChecked();
        m_bMakeStereo = m_checkMakeStereo->isChecked();
        m_bCrypted = m_checkCrypted->isChecked();
        m_bSegmentation = m_checkSegmentation->isChecked();
        return true;
    }
    const QSignalBlocker b1(m_checkConcat), b2(m_checkMakeStereo), b3(m_checkCrypted),
        b4(m_checkSegmentation), b5(m_checkMacroRecord);
    m_checkConcat->setChecked(m_bConcat);
    m_checkMakeStereo->setChecked(m_bMakeStereo);
    m_checkCrypted->setChecked(m_bCrypted);
    m_checkSegmentation->setChecked(m_bSegmentation);
    if (CMainFrame* frame = GetMainFrame())
        m_checkMacroRecord->setChecked(frame->m_bMacroRecording != 0);
    m_editCurrentFile->setText(m_strCurrentFileName);
    m_editMacroFile->setText(m_strMacroFilePath);
    return true;
}

SoundOpenOptions CPageTransfer::OpenOptions() const
{
    SoundOpenOptions options;
    options.concat = m_bConcat != 0;
    options.makeStereo = m_bMakeStereo != 0;
    options.crypted = m_bCrypted != 0;
    options.segmentation = m_bSegmentation != 0;
    options.loadingDataFile = m_bLoadingDataFile != 0;
    options.currentFolder = m_strCurrentFolder;
    return options;
}

void CPageTransfer::OnMacroStep(const QString& pageKey, const QString& command, const QString& argument)
{
    if (command == u"Select")
        if (CMainFrame* frame = GetMainFrame())
            frame->SetActivePage(PAGE_TRANSFER);
}

void CPageTransfer::SetCurrentFileNameText(const QString& text)
{
    m_strCurrentFileName = text;
    if (m_editCurrentFile)
        m_editCurrentFile->setText(text);
}

void CPageTransfer::OnTransferButton(int buttonId)
{
    const int mode = TransferModeForButton(buttonId);
    if (mode < 0)
        return;
    m_nTransferMode = mode;
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
        doc->SaveByTransferMode();
}

void CPageTransfer::OnMacroRecord(bool checked)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    if (checked) {
        frame->OnStartMacroRecording();
        qv::QvMessageBox(QStringLiteral("Press Esc to stop macro recording"));
    } else {
        frame->OnStopMacroRecording();
    }
}

void CPageTransfer::OnMacroPlay()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->OnPlayMacro();
}

// Asks for a macro file name, lets the main frame load or save it, and shows the path on success.
bool CPageTransfer::TransferMacroFile(bool save)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return false;
    DocFileDialogRequest request;
    request.save = save;
    request.defaultExtension = QStringLiteral("qvm");
    request.filter = QString::fromLatin1(kMacroFileFilter);
    if (save)
        request.initialName = m_strMacroFilePath;
    const QString path = CQuavelonDoc::AskFileName(request);
    if (path.isEmpty())
        return false;
    if (!(save ? frame->SaveMacroFile(path) : frame->LoadMacroFile(path)))
        return false;
    m_strMacroFilePath = path;
    frame->SetActivePage(PAGE_TRANSFER);
    if (m_editMacroFile)
        m_editMacroFile->setText(path);
    return true;
}

bool CPageTransfer::LoadMacroFile()
{
    return TransferMacroFile(false);
}

bool CPageTransfer::SaveMacroFile()
{
    return TransferMacroFile(true);
}

void CPageTransfer::PassFileNameToFilePage(const QString& name)
{
    // The File page keeps the name as its current file.
    if (CMainFrame* frame = GetMainFrame())
        frame->m_strSoundFileName = name;
}

void CPageTransfer::SetCurrentFileNames(const QString& path)
{
    const QFileInfo info(path);
    const QString base = info.path() + u'/' + info.completeBaseName();
    const QString sound = CQuavelonDoc::ReplaceFileExtension(path, QStringLiteral("wav"));
    const QString align = base + QStringLiteral(".xml");
    const QString text = base + QStringLiteral(".txt");
    const QString data = base + QStringLiteral(".qv2");
    const QString folder = info.path();
    if (CMainFrame* frame = GetMainFrame()) {
        frame->m_strSoundFileName = sound;
        frame->m_strAlignFileName = align;
        frame->m_strTextFileName = text;
        frame->m_strDataFileName = data;
        frame->m_strFolderName = folder;
    }
    if (CSplitFrame* split = GetActiveSplitFrame()) {
        split->m_strSoundFileName = sound;
        split->m_strAlignFileName = align;
        split->m_strTextFileName = text;
        split->m_strDataFileName = data;
        split->m_strFolderName = folder;
    }
    m_strCurrentFolder = folder;
    SetCurrentFileNameText(path);
}

BOOL CPageTransfer::SaveDataFileAndSound()
{
    m_nTransferMode = 3;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    return doc ? doc->SaveByTransferMode() : FALSE;
}

BOOL CPageTransfer::LoadSoundFile(BOOL pathGiven, const QString& path)
{
    qv::QvMessageBox(QStringLiteral("Format not supported!\n%1").arg(path), qv::MB_OK | qv::MB_ICONWARNING);
    return FALSE;
}

BOOL CPageTransfer::OnLoadSection()
{
    return FALSE;
}
