#include "alignment/ui/text_window.h"

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/transfer_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "platform/message_box.h"
#include "platform/profile.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMoveEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextCursor>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {


QString ControlName(int id)
{
    return QStringLiteral("IDC_%1").arg(id);
}

} // namespace

CAlignDialog::CAlignDialog(QWidget* parent, bool rightToLeft) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("CAlignDialog"));
    setWindowTitle(rightToLeft ? QStringLiteral("Aligned Text RTL") : QStringLiteral("Aligned Text LTR"));
    BuildControls(rightToLeft);
    BuildCommands();
    resize(640, 280);
}

CAlignDialog::~CAlignDialog()
{
    emit Destroying();
}

void CAlignDialog::BuildControls(bool rightToLeft)
{
    // The concordance box takes the top 60 pixels; the text fills the rest, 10 pixels inside.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 10);
    layout->setSpacing(4);
    // The box scrolls sideways when the window is placed in a narrow strip beside the frame, so the
    // window keeps the width its placement gives it.
    auto* boxScroll = new QScrollArea(this);
    boxScroll->setFrameShape(QFrame::NoFrame);
    boxScroll->setWidgetResizable(true);
    boxScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    boxScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* box = new QWidget(boxScroll);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    auto* top = new QHBoxLayout();
    auto* bottom = new QHBoxLayout();
    rows->addLayout(top);
    rows->addLayout(bottom);
    layout->addWidget(boxScroll);

    auto lineEdit = [box](int id, const QString& hint, int width) {
        auto* edit = new QLineEdit(box);
        edit->setObjectName(ControlName(id));
        edit->setPlaceholderText(hint);
        edit->setToolTip(hint);
        if (width > 0)
            edit->setMaximumWidth(width);
        return edit;
    };
    auto button = [box](int id, const QString& caption, const QString& tip) {
        auto* b = new QPushButton(caption, box);
        b->setObjectName(ControlName(id));
        b->setToolTip(tip);
        b->setAutoDefault(false);
        return b;
    };
    auto check = [box](int id, const QString& caption, int* flag) {
        auto* c = new QCheckBox(caption, box);
        c->setObjectName(ControlName(id));
        c->setChecked(*flag != 0);
        return c;
    };

    m_beforeEdit = lineEdit(IDC_BEFORE, rightToLeft ? QStringLiteral("Before context") : QStringLiteral("Left context"), 0);
    m_keyEdit = lineEdit(IDC_KEY, QStringLiteral("Key"), 0);
    m_afterEdit = lineEdit(IDC_AFTER, rightToLeft ? QStringLiteral("After context") : QStringLiteral("Rigth context"), 0);
    auto* find = button(IDC_FIND_AND_PLAY, QStringLiteral("?"), QStringLiteral("Find the key and play the hit"));
    find->setMaximumWidth(28);
    m_countEdit = lineEdit(IDC_HIT_COUNT, QString(), 80);
    m_countEdit->setReadOnly(true);
    m_countEdit->setText(QStringLiteral("0 found"));
    auto* prec = button(IDC_PREC, QStringLiteral("Prec"), QStringLiteral("Previous hit"));
    auto* next = button(IDC_NEXT, QStringLiteral("Next"), QStringLiteral("Next hit"));
    auto* directory = button(IDC_DIRECTORY, QStringLiteral("Directory"), QStringLiteral("Search every file of a folder"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_beforeEdit, m_keyEdit, m_afterEdit, find, m_countEdit, prec,
                                                      next, directory})
        top->addWidget(w);

    auto* noCase = check(IDC_NO_CASE, QStringLiteral("No case"), &m_bNoCase);
    auto* exact = check(IDC_EXACT, QStringLiteral("Exact"), &m_bExact);
    auto* rank = check(IDC_RANK, QStringLiteral("Rank"), &m_bRank);
    auto* list = check(IDC_LIST, QStringLiteral("List"), &m_bList);
    auto* track = check(IDC_TRACK, QStringLiteral("Track"), &m_bTrack);
    auto* smaller = button(IDC_SMALLER, QStringLiteral("A-"), QStringLiteral("Smaller text"));
    auto* larger = button(IDC_LARGER, QStringLiteral("A+"), QStringLiteral("Larger text"));
    smaller->setMaximumWidth(32);
    larger->setMaximumWidth(32);
    m_fontCombo = new QComboBox(box);
    m_fontCombo->setObjectName(ControlName(IDC_FONT));
    m_fontCombo->setToolTip(QStringLiteral("Font"));
    m_fontCombo->addItems(QFontDatabase::families());
    m_layerInfo = lineEdit(IDC_LAYER, QStringLiteral("Layer"), 60);
    m_rankInfo = lineEdit(IDC_RANK_INFO, QStringLiteral("Rank"), 44);
    m_sectionInfo = lineEdit(IDC_SECTION, QStringLiteral("Section"), 44);
    for (QLineEdit* info : {m_layerInfo, m_rankInfo, m_sectionInfo})
        info->setReadOnly(true);
    auto* excelLine = m_excelLine = new QSpinBox(box);
    excelLine->setObjectName(ControlName(IDC_EXCEL_LINE));
    excelLine->setToolTip(QStringLiteral("Current line in Excel file"));
    excelLine->setRange(1, 1);
    auto* listPlus = button(IDC_LIST_PLUS, QStringLiteral("List+"), QStringLiteral("Process the Excel list from this line"));
    connect(listPlus, &QPushButton::clicked, this, &CAlignDialog::OnListPlus);
    for (QWidget* w : std::initializer_list<QWidget*>{noCase, exact, rank, list, track, smaller, larger, m_fontCombo,
                                                      m_layerInfo, m_rankInfo, m_sectionInfo, excelLine, listPlus})
        bottom->addWidget(w);
    bottom->addStretch(1);
    boxScroll->setWidget(box);
    boxScroll->setFixedHeight(rows->sizeHint().height() + boxScroll->horizontalScrollBar()->sizeHint().height());

    m_edit = new CAlignEdit(this);
    m_edit->setObjectName(ControlName(IDC_TEXT));
    if (rightToLeft)
        m_edit->setLayoutDirection(Qt::RightToLeft);
    layout->addWidget(m_edit, 1);

    // The stored face of the text.
    const QString face = qv::Profile::GetString(QStringLiteral("Transfer"), QStringLiteral("AlignDialogFont"),
                                                QStringLiteral("Times New Roman"));
    // A face this system lacks is still the one asked for (the font falls back to a similar one).
    int index = m_fontCombo->findText(face, Qt::MatchFixedString);
    if (index < 0) {
        m_fontCombo->insertItem(0, face);
        index = 0;
    }
    m_fontCombo->setCurrentIndex(index);
    QFont font = m_edit->document()->defaultFont();
    font.setFamily(face);
    m_edit->document()->setDefaultFont(font);

    connect(find, &QPushButton::clicked, this, &CAlignDialog::OnFindAndPlay);
    connect(next, &QPushButton::clicked, this, &CAlignDialog::OnNext);
    connect(prec, &QPushButton::clicked, this, &CAlignDialog::OnPrec);
    connect(m_keyEdit, &QLineEdit::returnPressed, this, &CAlignDialog::RunSearch);
    connect(directory, &QPushButton::clicked, this, [this] {
        const QString chosen = m_chooseFile
                                   ? m_chooseFile()
                                   : QFileDialog::getOpenFileName(this, QString(), m_strFolder,
                                                                  QStringLiteral("Quavelon Files (*.qv2);;Alignment "
                                                                                 "Files (*.xml);;All Files (*.*)"));
        if (chosen.isEmpty())
            return;
        SearchDirectory(QFileInfo(chosen).absolutePath() + u'/');
    });
    auto searchOption = [this](int* flag) {
        return [this, flag](bool on) {
            *flag = on ? 1 : 0;
            RunSearch();
        };
    };
    connect(noCase, &QCheckBox::toggled, this, searchOption(&m_bNoCase));
    connect(exact, &QCheckBox::toggled, this, searchOption(&m_bExact));
    connect(list, &QCheckBox::toggled, this, searchOption(&m_bList));
    connect(track, &QCheckBox::toggled, this, [this](bool on) {
        m_bTrack = on ? 1 : 0;
        if (!on)
            SetCaret(0);
    });
    connect(rank, &QCheckBox::toggled, this, [this](bool on) {
        m_bRank = on ? 1 : 0;
        emit RankChanged(on);
        m_edit->viewport()->update();
    });
    connect(smaller, &QPushButton::clicked, this, [this] { m_edit->ChangeFontHeight(-10); });
    connect(larger, &QPushButton::clicked, this, [this] { m_edit->ChangeFontHeight(10); });
    connect(m_fontCombo, &QComboBox::currentTextChanged, this, [this](const QString& family) {
        QFont f = m_edit->document()->defaultFont();
        f.setFamily(family);
        m_edit->document()->setDefaultFont(f);
        m_edit->ColorizeAlignedText();
        qv::Profile::WriteString(QStringLiteral("Transfer"), QStringLiteral("AlignDialogFont"), family);
        if (ITransferPageLink* transfer = TransferPageLink())
            transfer->SetAlignDialogFont(family);
    });
    connect(m_edit, &CAlignEdit::SegmentClicked, this, [this](int layer, int rankNumber, int section) {
        QString name = QString::number(layer + 1);
        if (CWaveView* pane = GetActiveLayerView(); pane && layer >= 0 && layer < kLayerCount)
            name = pane->m_layerShortNames[size_t(layer)];
        ShowSegmentInfo(name, rankNumber, section);
    });
}

void CAlignDialog::SetExcelLine(int line, int count)
{
    m_nExcelLineCount = std::max(count, 1);
    // One past the count is shown too: the next List+ then starts again at 1.
    m_excelLine->setRange(1, m_nExcelLineCount + 1);
    m_excelLine->setValue(std::clamp(line, 1, m_nExcelLineCount + 1));
}

int CAlignDialog::ExcelLine() const
{
    return m_excelLine->value();
}

void CAlignDialog::OnListPlus()
{
    // Without a handler of its own the window works through the Load Save page's data list; the line
    // box then shows the next row.
    std::function<bool(int)> process = m_processExcelList;
    ITransferPaneLink* transfer = Link<ITransferPaneLink>();
    if (!process && transfer && transfer->HasDataList())
        process = [this, transfer](int line) {
            int count = 0;
            const bool done = transfer->ProcessDataListLine(line, count) > 0;
            m_nExcelLineCount = std::max(count, 1);
            if (done)
                SetExcelLine(line + 1, m_nExcelLineCount);
            return done;
        };
    if (!process) {
        qv::QvMessageBox(QStringLiteral("Processing a list of files from an Excel sheet is not available yet."),
                         qv::MB_OK | qv::MB_ICONINFORMATION);
        return;
    }
    int line = ExcelLine();
    if (process(line))
        return;
    if (line > m_nExcelLineCount) {
        line = 1;
    } else {
        const QString question = QStringLiteral("Skip current line number?");
        const bool yes = m_askYesNo ? m_askYesNo(question)
                                    : qv::QvMessageBox(question, qv::MB_YESNO | qv::MB_ICONQUESTION) == qv::IDYES;
        if (!yes)
            ++line;
    }
    SetExcelLine(line, m_nExcelLineCount);
}

QString CAlignDialog::Text() const
{
    return m_edit->toPlainText();
}

void CAlignDialog::SetText(const QString& text)
{
    m_edit->ShowAlignedText(text);
}

bool CAlignDialog::IsEmpty() const
{
    return m_edit->document()->isEmpty();
}

int CAlignDialog::Caret() const
{
    return m_edit->textCursor().position();
}

void CAlignDialog::SetCaret(int position)
{
    QTextCursor cursor = m_edit->textCursor();
    cursor.setPosition(std::clamp(position, 0, int(m_edit->document()->characterCount()) - 1));
    m_edit->setTextCursor(cursor);
}

int CAlignDialog::ScrollPosition() const
{
    return m_edit->verticalScrollBar()->value();
}

void CAlignDialog::SetScrollPosition(int value)
{
    m_edit->verticalScrollBar()->setValue(value);
}

void CAlignDialog::ShowSegmentInfo(const QString& layer, int rank, int section)
{
    m_layerInfo->setText(layer);
    m_rankInfo->setText(QString::number(rank));
    m_sectionInfo->setText(QString::number(section));
}

void CAlignDialog::RecordRectangles()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    m_rcWindow = frameGeometry(); // the frame rectangle, in the units move() takes
    m_rcFrame = frame->geometry();
}

void CAlignDialog::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    RecordRectangles();
}

void CAlignDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RecordRectangles();
}

void CAlignDialog::ClearRankBox()
{
    if (auto* rank = findChild<QCheckBox*>(QStringLiteral("IDC_%1").arg(IDC_RANK))) {
        const QSignalBlocker block(rank);
        rank->setChecked(false);
    }
    m_bRank = 0;
    m_edit->viewport()->update();
}

void CAlignDialog::FollowFrame(const QRect& frame)
{
    if (m_rcWindow.isNull() || m_rcFrame.isNull())
        return;
    move(m_rcWindow.topLeft() + (frame.topLeft() - m_rcFrame.topLeft()));
    RecordRectangles();
}
