/*
 * Builds the controls for a filtering scope and layer and mirrors the user's choice in m_nScope
 * and m_nLayer. Radio clicks reach SetScope and combo picks reach SelectLayer, so both fields are
 * current at once and need no save pass. DoDataExchange works in the load direction, rebuilding
 * the layer list from the active panes.
 */
#include "analysis/ui/page_filtering.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/active_panes.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"

namespace {
QString Id(int id)
{
    return QStringLiteral("IDC_%1").arg(id);
}
} // namespace

CPageFiltering::CPageFiltering(QWidget* parent)
    : CSetupPage(PAGE_FILTERING, QStringLiteral("Filtering"), QStringLiteral("filtering"), QStringLiteral(""),
                 parent)
{
}

CPageFiltering::~CPageFiltering() = default;

void CPageFiltering::OnInitDialog()
{
    m_nLayer = 0;
    auto* page = new QVBoxLayout(this);
    auto* scopeBox = new QGroupBox(QStringLiteral("Scope"), this);
    auto* scopes = new QGridLayout(scopeBox);
    m_pScopes = new QButtonGroup(this);
    const struct {
        int id;
        const char* caption;
    } radios[6] = {{1797, "Block"},         {1798, "Screen"}, {1799, "Selected highlight"},
                   {1800, "Not selected highlight"}, {1801, "Layer"},  {1803, "All buffer"}};
    // The loop index becomes the button id that SetScope receives, so this table must stay in the
    // order of the Scope enum.
    for (int i = 0; i < 6; ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(radios[i].caption), this);
        b->setObjectName(Id(radios[i].id));
        m_pScopes->addButton(b, i);
        scopes->addWidget(b, i, 0);
    }
    m_pScopes->button(m_nScope)->setChecked(true);
    m_pLayers = new QComboBox(this);
    m_pLayers->setObjectName(Id(1802));
    // The list narrows beside the longest scope caption to the setup bar's width.
    m_pLayers->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_pLayers->setMinimumContentsLength(10);
    // Row 4 puts the list beside the "Layer" button, whose id is also 4.
    scopes->addWidget(m_pLayers, 4, 1);
    page->addWidget(scopeBox);

    // The filter design's bands, ripple and attenuation.
    auto* design = new QGroupBox(QStringLiteral("Filter"), this);
    auto* grid = new QGridLayout(design);
    const struct {
        int id;
        const char* caption;
        int maximum;
    } edits[6] = {{1804, "F min", 20000}, {1806, "F max", 20000}, {1808, "F min", 20000},
                  {1810, "F max", 20000}, {1812, "Ripple", 100},  {1814, "Attenuation", 200}};
    // Two edits share a row: i = 3 lands in row 1, with its label in column 2 and its box in
    // column 3.
    for (int i = 0; i < 6; ++i) {
        auto* spin = new QSpinBox(this);
        spin->setObjectName(Id(edits[i].id));
        spin->setRange(0, edits[i].maximum);
        grid->addWidget(new QLabel(QString::fromLatin1(edits[i].caption), this), i / 2, (i % 2) * 2);
        grid->addWidget(spin, i / 2, (i % 2) * 2 + 1);
    }
    page->addWidget(design);
    page->addStretch(1);

    // Both signals fire on user action only, so setting the controls from code does not call these
    // slots again.
    connect(m_pScopes, &QButtonGroup::idClicked, this, &CPageFiltering::SetScope);
    connect(m_pLayers, &QComboBox::activated, this, &CPageFiltering::SelectLayer);
}

void CPageFiltering::SetScope(int scope)
{
    if (scope < Block || scope > AllBuffer)
        return;
    m_nScope = scope;
    // The scope is stored even before the controls exist; OnInitDialog then checks the matching
    // button.
    if (m_pScopes && m_pScopes->button(scope))
        m_pScopes->button(scope)->setChecked(true);
}

void CPageFiltering::SelectLayer(int index)
{
    if (index >= 0)
        m_nLayer = index;
}

bool CPageFiltering::DoDataExchange(bool save)
{
    if (save || !m_pLayers)
        return true;
    CSplitFrame* split = GetActiveSplitFrame();
    CWaveView* layers = GetActiveLayerView();
    if (!GetActiveQuavelonDoc() || !GetActiveAnalysisView() || !split || !layers)
        return true;
    // Refilling leaves m_nLayer alone: a stored 5 with three layers shows no selection, and is
    // selected again once six are listed.
    m_pLayers->clear();
    const int count = std::clamp(split->m_nNbLayer, 0, kLayerCount);
    for (int i = 0; i < count; ++i)
        m_pLayers->addItem(layers->m_layerNames[size_t(i)]);
    // A stored layer beyond the list selects nothing.
    m_pLayers->setCurrentIndex(m_nLayer < count ? m_nLayer : -1);
    return true;
}
