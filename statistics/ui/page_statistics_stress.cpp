/*
 * Builds the grid of stress-scan buttons, check boxes and sliders in a group box of the Statistics
 * page and wires them up. No setting is kept here: the controls take their starting state from the
 * stress-group link once, and later changes are written straight back through it. Handlers look
 * the link up again when they fire and do nothing with it when it is absent. Clicking a gap check
 * or releasing a gap slider also starts a scan, which reads the page's three layer numbers at that
 * moment and sends its text to the status field.
 */
#include "statistics/ui/page_statistics_stress.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <vector>

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/stress_group_link.h"
#include "app/ui/wave_view.h"
#include "statistics/ui/page_statistics.h"

namespace {

bool CtrlHeld()
{
    // Qt's modifier state as of the last input event, which suits a click handler because the
    // click itself has just updated it.
    return QApplication::keyboardModifiers() & Qt::ControlModifier;
}

} // namespace

// Each call appends a new row and new widgets, so a second call on the same form would add a
// second set. The handlers keep a plain pointer to page, which holds because page is also their
// connection context: Qt drops the connections when it is destroyed.
void AddStressScanControls(CPageStatistics* page, QGroupBox* box, QFormLayout* form, QLineEdit* status)
{
    IStressGroupLink* link = Link<IStressGroupLink>();
    auto* grid = new QGridLayout;
    form->addRow(grid);
    // Guarded because the status callback is handed to the link and may outlive the field; a null
    // status is also covered and simply shows nothing.
    QPointer<QLineEdit> statusEdit = status;
    auto scan = [page, statusEdit] {
        IStressGroupLink* l = Link<IStressGroupLink>();
        if (!l)
            return;
        l->ScanStressGroups(page->m_nApiLayer, page->m_nWordLayer, page->m_nCategoryLayer,
                            [statusEdit](const QString& text) {
                                if (statusEdit)
                                    statusEdit->setText(text);
                            });
    };
    auto* scanButton = new QPushButton(QStringLiteral("Scan"), box);
    scanButton->setObjectName(QStringLiteral("stressScan"));
    scanButton->setToolTip(QStringLiteral("Analyze all vowels in buffer "));
    // With Ctrl held the click only reloads the lexicon and grammar; no scan follows until the
    // next plain click.
    QObject::connect(scanButton, &QPushButton::clicked, page, [scan] {
        if (CtrlHeld()) {
            if (IStressGroupLink* l = Link<IStressGroupLink>())
                l->ReloadLexiconAndGrammar();
            return;
        }
        scan();
    });
    auto* grammarButton = new QPushButton(QStringLiteral("Grammar"), box);
    grammarButton->setObjectName(QStringLiteral("stressGrammar"));
    grammarButton->setToolTip(QStringLiteral("Update grammatical rules"));
    QObject::connect(grammarButton, &QPushButton::clicked, page, [page] {
        IStressGroupLink* l = Link<IStressGroupLink>();
        if (!l)
            return;
        if (CtrlHeld())
            l->ExportStressGroupsAndGrammar(page->m_nApiLayer, page->m_nWordLayer, page->m_nCategoryLayer);
        else
            l->MatchStressGroupsToGrammar(page->m_nApiLayer, page->m_nWordLayer, page->m_nCategoryLayer);
    });
    grid->addWidget(scanButton, 0, 0);
    grid->addWidget(grammarButton, 0, 1);
    // The settings live with the scan; the controls reach them at each change, so that they work
    // whenever the link is offered.
    using Member = int STRESSSCANSETTINGS::*;
    // Used only to set the starting state of the widgets. Without a link it is a
    // default-constructed struct.
    const STRESSSCANSETTINGS initial = link ? link->StressScanSettings() : STRESSSCANSETTINGS{};
    // StressScanSettings() gives access to the link's own struct, so the assignment takes effect
    // there at once. The member pointer lets one function serve each int setting.
    auto store = [](Member member, int value) {
        if (IStressGroupLink* l = Link<IStressGroupLink>())
            l->StressScanSettings().*member = value;
    };
    // A rule check enables the trackbar and readout of its gap, then the scan runs with the rule.
    auto flag = [&](const QString& name, const QString& caption, const QString& tip, Member member,
                    bool rescan, std::initializer_list<QWidget*> enables = {}) {
        auto* check = new QCheckBox(caption, box);
        check->setObjectName(name);
        check->setToolTip(tip);
        check->setChecked(initial.*member != 0);
        // Copied because the initializer list's array is gone after the call, while the click
        // handler keeps using these widgets.
        const std::vector<QPointer<QWidget>> governed(enables.begin(), enables.end());
        const auto enable = [governed](bool on) {
            for (const QPointer<QWidget>& w : governed)
                if (w)
                    w->setEnabled(on);
        };
        enable(check->isChecked());
        // clicked, unlike toggled, is not emitted by setChecked, so only the user's action stores
        // a value. The value is stored before the scan so that the scan sees the new rule.
        QObject::connect(check, &QCheckBox::clicked, page, [member, rescan, scan, store, enable](bool on) {
            store(member, on ? 1 : 0);
            enable(on);
            if (rescan)
                scan();
        });
        return check;
    };
    auto slider = [&](const QString& name, int low, int high, Member member, const QString& tip) {
        auto* label = new QLabel(QStringLiteral("%1 ms").arg(initial.*member), box);
        auto* s = new QSlider(Qt::Horizontal, box);
        s->setObjectName(name);
        s->setToolTip(tip);
        s->setRange(low, high);
        s->setSingleStep(10);
        s->setPageStep(50);
        // Set before valueChanged is connected, so clamping does not write back: a stored minimum
        // of 50 puts the handle at 100 and leaves the setting at 50.
        s->setValue(std::clamp(initial.*member, low, high));
        QObject::connect(s, &QSlider::valueChanged, page, [member, label, store](int v) {
            store(member, v);
            label->setText(QStringLiteral("%1 ms").arg(v));
        });
        // The scan runs again once the slider is let go.
        QObject::connect(s, &QSlider::sliderReleased, page, scan);
        return std::pair{s, label};
    };
    // The sliders are built before their check boxes, because flag needs them to set their enabled
    // state.
    auto [minSlider, minLabel] =
        slider(QStringLiteral("stressMinGap"), 100, 500, &STRESSSCANSETTINGS::MinStressGap,
               QStringLiteral("Select minimum gap between stressed syllables"));
    auto [maxSlider, maxLabel] =
        slider(QStringLiteral("stressMaxGap"), 500, 2000, &STRESSSCANSETTINGS::MaxStressGap,
               QStringLiteral("Select maximum gap between stressed syllables"));
    grid->addWidget(flag(QStringLiteral("stressCheckMin"), QStringLiteral("Min"),
                         QStringLiteral("Check the minimum gap between stresses"),
                         &STRESSSCANSETTINGS::CheckMinStressGap, true, {minSlider, minLabel}),
                    1, 0);
    grid->addWidget(minSlider, 1, 1);
    grid->addWidget(minLabel, 1, 2);
    grid->addWidget(flag(QStringLiteral("stressCheckMax"), QStringLiteral("Max"),
                         QStringLiteral("Check the maximum gap between stresses"),
                         &STRESSSCANSETTINGS::CheckMaxStressGap, true, {maxSlider, maxLabel}),
                    2, 0);
    grid->addWidget(maxSlider, 2, 1);
    grid->addWidget(maxLabel, 2, 2);
    // No rescan here: the value is only stored. The workbook batch reads the same setting to
    // decide whether a segmented row is scanned before it is saved.
    grid->addWidget(flag(QStringLiteral("stressAutoPS"), QStringLiteral("Auto PS"),
                         QStringLiteral("Display the prosodic structure automatically"),
                         &STRESSSCANSETTINGS::AutoProsodicStructure, false),
                    3, 0);
    grid->addWidget(flag(QStringLiteral("stressStopOnError"), QStringLiteral("Stop on error"),
                         QStringLiteral("Stop vowel analysis"), &STRESSSCANSETTINGS::StopOnError, false),
                    3, 1, 1, 2);
    grid->addWidget(flag(QStringLiteral("stressSaveGroups"), QStringLiteral("Save SG"),
                         QStringLiteral("Save the stress groups"), &STRESSSCANSETTINGS::SaveStressGroups,
                         false),
                    4, 0);
    // "Undo": the layers return to the snapshot taken when the page was last entered or left.
    auto* undoButton = new QPushButton(QStringLiteral("Undo"), box);
    undoButton->setObjectName(QStringLiteral("stressUndo"));
    undoButton->setToolTip(QStringLiteral("Undo las action"));
    QObject::connect(undoButton, &QPushButton::clicked, page, [] {
        CWaveView* layers = GetActiveLayerView();
        if (!layers || !GetActiveQuavelonDoc())
            return;
        // Restore first, then redraw, so that the rows are painted from the restored layers.
        layers->RestoreLayersFromUndo();
        layers->RedrawLayerRows();
    });
    grid->addWidget(undoButton, 4, 1, 1, 2);
}
