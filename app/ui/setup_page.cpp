#include "app/ui/setup_page.h"

#include "app/ui/button_fit.h"
#include "app/ui/main_frame.h"

CSetupPage::CSetupPage(int index, const QString& caption, const QString& iconName, const QString& pageKey,
                       QWidget* parent)
    : QWidget(parent), m_nPageIndex(index), m_strCaption(caption), m_strIconName(iconName),
      m_strPageKey(pageKey)
{
    setObjectName(QStringLiteral("SetupPage%1").arg(index));
}

CSetupPage::~CSetupPage() = default;

QIcon CSetupPage::TabIcon() const
{
    if (m_strIconName.isEmpty())
        return QIcon();
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(m_strIconName));
}

void CSetupPage::EnsureCreated()
{
    if (m_bCreated)
        return;
    m_bCreated = true;
    OnInitDialog();
    // The setup bar is narrow: captioned buttons take no more than their captions need where a row
    // lacks room for the style's wider buttons.
    LetButtonsNarrowToTheirCaptions(this);
}

bool CSetupPage::OnSetActive()
{
    EnsureCreated();
    LetButtonsNarrowToTheirCaptions(this); // and the buttons the page added since
    if (CMainFrame* frame = GetMainFrame(); frame && !m_strPageKey.isEmpty())
        frame->RecordMacroStep(m_strPageKey, QStringLiteral("Select"), QString());
    return UpdateData(false);
}

bool CSetupPage::OnKillActive()
{
    if (!UpdateData(true))
        return false;
    if (CMainFrame* frame = GetMainFrame(); frame && m_nPageIndex >= 0)
        frame->m_nLastPageLeft = m_nPageIndex;
    return true;
}

bool CSetupPage::UpdateData(bool save)
{
    if (!m_bCreated)
        return true;
    return DoDataExchange(save);
}

CSetupPage* CSetupPage::Active()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetPage(frame->GetActivePageIndex()) : nullptr;
}
