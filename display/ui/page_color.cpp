/*
 * Gathers the colour pages that the setup sheet has built into a tab sheet of their own and opens
 * one of them by class name. OnInitDialog finds the setup sheet among the page's parents and hands
 * it to TakePages, which marks each page it takes with its class; ShowPage later searches for that
 * mark. ShowInnerPage activates the colour page in the main frame first, so that the inner pages
 * are in place before one is chosen.
 */
#include "display/ui/page_color.h"

#include "app/ui/main_frame.h"
#include "app/ui/setup_sheet.h"
#include "platform/profile.h"

#include <QStringList>
#include <QVBoxLayout>

CColorSheet::CColorSheet(QWidget* parent) : CPageSheet(QStringLiteral("Setup"), parent) {}

CColorSheet::~CColorSheet() = default;

const QStringList& CColorSheet::PageClasses()
{
    static const QStringList classes = {
        QStringLiteral("CPageColorFZero"), QStringLiteral("CPageColorIntensity"), QStringLiteral("CPageColorWave"),
        QStringLiteral("CPageColorScreen"), QStringLiteral("CPageColorLayer"), QStringLiteral("CPageColorTime"),
        QStringLiteral("CPageColorSubglottal")};
    return classes;
}

void CColorSheet::TakePages(const CSetupSheet* setup)
{
    if (!setup)
        return;
    for (const QString& className : PageClasses()) {
        CSetupPage* page = setup->FindPage(className);
        if (!page || GetPageIndex(page) >= 0)
            continue;
        // The class name stays on the page as a dynamic property, since ShowPage compares this
        // string and not a tab number, which shifts when a class is absent.
        page->setProperty("colourClass", className);
        AddPage(page);
    }
    if (GetPageCount() > 0 && GetActiveIndex() < 0)
        SetActivePage(0);
}

bool CColorSheet::ShowPage(const QString& className)
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i)->property("colourClass").toString() == className)
            return SetActivePage(i);
    return false;
}

CPageColor::CPageColor(QWidget* parent)
    : CSetupPage(PAGE_COLOR, QStringLiteral("Setup"), QStringLiteral("colour"), QStringLiteral(""), parent)
{
    m_pSheet = new CColorSheet(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pSheet);
}

CPageColor::~CPageColor() = default;

void CPageColor::OnInitDialog()
{
    // The setup sheet has built every page by now (pages are initialised when first activated).
    const CSetupSheet* setup = nullptr;
    for (QWidget* w = parentWidget(); w && !setup; w = w->parentWidget())
        setup = qobject_cast<const CSetupSheet*>(w);
    m_pSheet->TakePages(setup);
    m_nScreenFlag = qv::Profile::GetInt(QStringLiteral("Color"), QStringLiteral("Screen"), 0);
}

bool CPageColor::DoDataExchange(bool save)
{
    // Only a load is passed on, and only to the active inner page; a save returns true without
    // touching the inner pages.
    if (!save) {
        if (CSetupPage* inner = m_pSheet->GetActivePage())
            inner->UpdateData(false);
    }
    return true;
}

bool CPageColor::ShowInnerPage(const QString& className)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame || !frame->SetActivePage(PAGE_COLOR))
        return false;
    for (QWidget* w : frame->findChildren<CPageColor*>())
        if (auto* page = static_cast<CPageColor*>(w)) {
            // The tabs are taken in OnInitDialog, so the page must be created before ShowPage can
            // find one.
            page->EnsureCreated();
            return page->Sheet()->ShowPage(className);
        }
    return false;
}
