#include "lessons/ui/dialog_bar_zrk.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QSlider>

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/links/synthe_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "lessons/ui/page_language_lab.h"
#include "lessons/ui/take_colours.h"

namespace {
QString ColourStyle(uint32_t c)
{
    return QStringLiteral("color: rgb(%1,%2,%3)").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF);
}
} // namespace

CPageLanguageLab* CDialogBar_ZRK::Lab()
{
    CMainFrame* main = GetMainFrame();
    return main ? main->GetPageAs<CPageLanguageLab>(PAGE_LANGUAGE_LAB) : nullptr;
}

CDialogBar_ZRK::CDialogBar_ZRK(QWidget* parent) : QDockWidget(QStringLiteral("Language lab"), parent)
{
    setObjectName(QStringLiteral("LanguageLabBar"));
    setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    // The bar's own copy of the take colours (read only).
    m_crPlayColor = ReadTakeColours();
    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    int column = 0;
    int row = 0;
    // Every command works on the language-lab page's lesson; without the page it does nothing.
    auto add = [this, body, grid, &column, &row](const QString& caption, int id, auto handler) {
        auto* b = new QPushButton(caption, body);
        b->setObjectName(QStringLiteral("IDC_%1").arg(id));
        connect(b, &QPushButton::clicked, this, [handler] {
            if (CPageLanguageLab* lab = Lab(); lab && lab->IsCreated())
                handler(*lab);
        });
        grid->addWidget(b, row, column++);
        return b;
    };
    add(QStringLiteral("Load"), IDC_ZRK_LOAD, [this](CPageLanguageLab& lab) {
        lab.LoadLesson();
        SyncItemSlider();
        // The Synthesis page waits in its Edit mode for the takes' segments.
        if (ISynthePageLink* synthe = Link<ISynthePageLink>())
            synthe->SetEditMode(2);
    });
    add(QStringLiteral("Save"), IDC_ZRK_SAVE, [](CPageLanguageLab& lab) { lab.SaveLessonCommand(); });
    // The bar steps through the items without bringing the model window to the front.
    add(QStringLiteral("<"), IDC_ZRK_PREVIOUS, [this](CPageLanguageLab& lab) {
        lab.ShowPreviousItem(false);
        SyncItemSlider();
    });
    m_item = new QSlider(Qt::Horizontal, body);
    m_item->setObjectName(QStringLiteral("IDC_%1").arg(IDC_ZRK_ITEM));
    m_item->setRange(0, 0);
    m_item->setMinimumWidth(80);
    grid->addWidget(m_item, 0, column++);
    m_itemText = new QLabel(QStringLiteral("N: 1 "), body);
    m_itemText->setObjectName(QStringLiteral("IDC_%1").arg(IDC_ZRK_ITEM_TEXT));
    grid->addWidget(m_itemText, 0, column++);
    // Moving the slider shows only the model of the item.
    connect(m_item, &QSlider::valueChanged, this, [this](int v) {
        m_itemText->setText(QStringLiteral("N: %1 ").arg(v + 1));
        if (CPageLanguageLab* lab = Lab(); lab && lab->IsCreated()) {
            lab->m_nCurrentItem = v;
            lab->ShowItem(v, 0);
        }
    });
    connect(m_item, &QSlider::sliderReleased, this, [] {
        if (CPageLanguageLab* lab = Lab(); lab && lab->IsCreated())
            lab->RefreshItemDisplay();
    });
    add(QStringLiteral(">"), IDC_ZRK_NEXT, [this](CPageLanguageLab& lab) {
        lab.ShowNextItem(false);
        SyncItemSlider();
    });
    add(QStringLiteral("Listen"), IDC_ZRK_LISTEN, [](CPageLanguageLab& lab) {
        lab.ShowItem(lab.m_nCurrentItem, 0);
        lab.PlayCurrentItem();
    });
    add(QStringLiteral("Rec"), IDC_ZRK_RECORD, [](CPageLanguageLab& lab) { lab.RecordTake(); });
    add(QStringLiteral("Stop"), IDC_ZRK_STOP, [](CPageLanguageLab& lab) { lab.OnStopActive(); });
    add(QStringLiteral("Play"), IDC_ZRK_PLAY, [](CPageLanguageLab& lab) { lab.PlayTake(); });
    add(QStringLiteral("L && R"), IDC_ZRK_LISTEN_RECORD, [](CPageLanguageLab& lab) {
        lab.ShowItem(lab.m_nCurrentItem, 0);
        lab.PlayCurrentItem();
        lab.RecordTake();
    });
    add(QStringLiteral("L && L"), IDC_ZRK_LISTEN_PLAY, [](CPageLanguageLab& lab) {
        lab.ShowItem(lab.m_nCurrentItem, 0);
        lab.PlayCurrentItem();
        lab.m_nTakeCount = lab.m_lesson.GetLastTake(lab.m_nCurrentItem);
        if (lab.m_nTakeCount)
            lab.PlayTake();
    });
    add(QStringLiteral("R && L"), IDC_ZRK_RECORD_PLAY, [](CPageLanguageLab& lab) {
        lab.RecordTake();
        lab.m_nTakeCount = lab.m_lesson.GetLastTake(lab.m_nCurrentItem);
        if (lab.m_nTakeCount)
            lab.PlayTake();
    });
    add(QStringLiteral("Analyze"), IDC_ZRK_ANALYZE, [](CPageLanguageLab& lab) {
        // The item in the Synthesis page's source window (the model window when none is chosen)
        // through the resynthesis at the playback speed; the page is then ready to edit segments.
        ISynthePageLink* synthe = Link<ISynthePageLink>();
        CSplitFrame* source = synthe ? synthe->MorphWindow(true) : nullptr;
        CMainFrame* main = GetMainFrame();
        if (source && main)
            main->MdiArea()->setActiveSubWindow(source);
        else
            lab.ActivateLessonFrame();
        // The item is shown while it plays; the lower pane then goes back to what it showed.
        CWaveView* pane = GetActiveLayerView();
        const uint32_t first = pane ? pane->m_nFirstSample : 0;
        const uint32_t width = pane ? pane->m_nShownWidth : 0;
        ShowItemRange(lab, pane);
        if (lab.m_nItemEnd > lab.m_nItemStart)
            lab.PlayResynthesized(GetActiveQuavelonDoc(), uint32_t(lab.m_nItemStart),
                                  uint32_t(lab.m_nItemEnd));
        if (pane && width) {
            pane->SetShownWidth(width);
            pane->ScrollToSample(int(first));
        }
        if (synthe)
            synthe->SetEditMode(2);
    });
    // The windows of the Synthesis page, the takes and the display settings take a second row, so
    // that the bar never widens the main window.
    grid->setColumnStretch(column, 1);
    row = 1;
    column = 0;
    add(QStringLiteral("T"), IDC_ZRK_TARGET, [](CPageLanguageLab&) {
        ActivateMorphWindow(false);
    })->setToolTip(QStringLiteral("The Synthesis page's target window"));
    add(QStringLiteral("S"), IDC_ZRK_SOURCE, [](CPageLanguageLab&) {
        ActivateMorphWindow(true);
    })->setToolTip(QStringLiteral("The Synthesis page's source window"));
    add(QStringLiteral("T+S"), IDC_ZRK_BOTH, [](CPageLanguageLab&) {
        CMainFrame* main = GetMainFrame();
        CSplitFrame* before = main ? main->MDIGetActive() : nullptr;
        ActivateMorphWindow(false);
        ActivateMorphWindow(true);
        if (main && before) {
            main->MdiArea()->setActiveSubWindow(before);
            if (CPageLanguageLab* lab = Lab())
                ShowItemRange(*lab, before->GetLayerView());
        }
    })->setToolTip(QStringLiteral("Both windows of the Synthesis page"));
    for (int i = 0; i < 8; ++i) {
        QPushButton* take = add(QString::number(i + 1), IDC_ZRK_TAKE1 + i, [this, i](CPageLanguageLab& lab) {
            m_nSelectedTake = i + 1;
            // Ctrl chooses the bar's colour of the take instead.
            if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
                if (ChooseTakeColour(m_crPlayColor[size_t(i)], this))
                    if (auto* b = findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(IDC_ZRK_TAKE1 + i)))
                        b->setStyleSheet(ColourStyle(m_crPlayColor[size_t(i)]));
                if (CQuavelonView* view = GetActiveAnalysisView())
                    view->RefreshPane();
                return;
            }
            // The take is shown beside the model, and the model item is heard for the next imitation.
            if (lab.ShowItem(lab.m_nCurrentItem, i + 1))
                lab.PlayCurrentItem();
        });
        take->setStyleSheet(ColourStyle(m_crPlayColor[size_t(i)]));
        take->setMaximumWidth(28);
    }
    add(QStringLiteral("Erase"), IDC_ZRK_ERASE, [this](CPageLanguageLab& lab) {
        lab.m_nSelectedTake = m_nSelectedTake;
        lab.DeleteSelectedTake();
    });
    // Playback speed of the active window, in percent.
    auto* speed = new QSlider(Qt::Horizontal, body);
    speed->setObjectName(QStringLiteral("IDC_%1").arg(IDC_ZRK_SPEED));
    speed->setRange(15, 200);
    speed->setValue(100);
    speed->setMinimumWidth(60);
    grid->addWidget(speed, row, column++);
    m_speedText = new QLabel(QStringLiteral("Playback speed: 100.%"), body);
    m_speedText->setObjectName(QStringLiteral("IDC_%1").arg(IDC_ZRK_SPEED_TEXT));
    grid->addWidget(m_speedText, row, column++);
    connect(speed, &QSlider::valueChanged, this, [this](int v) {
        m_speedText->setText(QStringLiteral("Playback speed: %1.%").arg(v));
        if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
            doc->m_audio.m_nSpeed = v;
    });
    // The aligned-text window's characters grow and shrink.
    add(QStringLiteral("+"), IDC_ZRK_FONT_UP, [](CPageLanguageLab&) {
        if (IAlignPageLink* align = Link<IAlignPageLink>())
            align->ChangeTextWindowFontHeight(10);
    })->setToolTip(QStringLiteral("Larger characters in the aligned text"));
    add(QStringLiteral("-"), IDC_ZRK_FONT_DOWN, [](CPageLanguageLab&) {
        if (IAlignPageLink* align = Link<IAlignPageLink>())
            align->ChangeTextWindowFontHeight(-10);
    })->setToolTip(QStringLiteral("Smaller characters in the aligned text"));
    // The spectrogram of the active window over the item's range.
    auto* spectro = new QCheckBox(QStringLiteral("Spectro"), body);
    spectro->setObjectName(QStringLiteral("IDC_%1").arg(IDC_ZRK_SPECTRO));
    grid->addWidget(spectro, row, column++);
    connect(spectro, &QCheckBox::toggled, this, [](bool on) {
        CQuavelonView* view = GetActiveAnalysisView();
        if (!view)
            return;
        view->SpectroMode = on ? 1 : 0;
        // The short-window spectrum of 128 points (order 7): its size and order change together.
        if (CQuavelonDoc* doc = GetActiveQuavelonDoc(); doc && on) {
            doc->m_audio.m_nSpectrumSize = 128;
            doc->m_audio.m_nSpectrumSizeLog2 = 7;
        }
        if (CPageLanguageLab* lab = Lab())
            ShowItemRange(*lab, GetActiveLayerView());
        view->RefreshPane();
    });
    grid->setColumnStretch(column, 1);
    setWidget(body);
}

void CDialogBar_ZRK::ActivateMorphWindow(bool source)
{
    CMainFrame* main = GetMainFrame();
    ISynthePageLink* synthe = Link<ISynthePageLink>();
    CSplitFrame* frame = synthe ? synthe->MorphWindow(source) : nullptr;
    if (!main || !frame)
        return;
    main->MdiArea()->setActiveSubWindow(frame);
    main->SetActivePage(PAGE_SYNTHE);
    // A segment drag on the window left behind ends; the type buttons follow the new window.
    synthe->PrepareForWindow();
    if (CPageLanguageLab* lab = Lab())
        ShowItemRange(*lab, frame->GetLayerView());
}

void CDialogBar_ZRK::ShowItemRange(const CPageLanguageLab& lab, CWaveView* pane)
{
    if (!pane || lab.m_nItemEnd <= lab.m_nItemStart)
        return;
    pane->SetShownWidth(uint32_t(lab.m_nItemEnd - lab.m_nItemStart));
    pane->ScrollToSample(uint32_t(lab.m_nItemStart));
}

void CDialogBar_ZRK::SyncItemSlider()
{
    CPageLanguageLab* lab = Lab();
    if (!lab)
        return;
    const QSignalBlocker block(m_item);
    m_item->setRange(0, std::max(lab->m_lesson.CountModelItems() - 1, 0));
    m_item->setTickInterval(1);
    m_item->setValue(lab->m_nCurrentItem);
    m_itemText->setText(QStringLiteral("N: %1 ").arg(lab->m_nCurrentItem + 1));
}
