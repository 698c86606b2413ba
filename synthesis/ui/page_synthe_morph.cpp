// The Synthesis page's morphing group: two check boxes choose the source and the target window
// (the window active when the box is checked, its file name shown beside it) and "->" carries the
// source's marks, highlights, text items and layers onto the target by dynamic time warping.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/split_frame.h"
#include "synthesis/ui/dtw_morph.h"
#include "synthesis/ui/page_synthe.h"

namespace {
// Gives the text for a window's label: the last part of its sound's path, or the window title when
// that path names no file. A null frame gives an empty string, so the callers can clear a label by
// passing null.
QString FrameName(const CSplitFrame* frame)
{
    if (!frame)
        return QString();
    const QString name = QFileInfo(frame->m_strSoundFileName).fileName();
    return name.isEmpty() ? frame->windowTitle() : name;
}
} // namespace

// The object names set here are the keys by which the other morphing methods find these controls
// again with findChild. A number changed here must change there too, or the lookup returns null
// and the update is silently skipped.
void CPageSynthe::BuildMorphControls(QVBoxLayout* top)
{
    auto* group = new QGroupBox(QStringLiteral("Morphing"), this);
    group->setObjectName(QStringLiteral("IDC_2599"));
    AddFoldToggle(top, 2598, QStringLiteral("Morphing"), group, m_bMorphOpen, QStringLiteral("Morphing"));
    auto* grid = new QGridLayout(group);
    // The label's number is the check box's with a zero added: 1105 goes with 11050.
    const auto addRow = [&](int row, int id, int labelId, const QString& caption, bool source) {
        auto* check = new QCheckBox(caption, group);
        check->setObjectName(QStringLiteral("IDC_%1").arg(id));
        check->setToolTip(source ? QStringLiteral("Take the active window as the source")
                                 : QStringLiteral("Take the active window as the target"));
        auto* name = new QLabel(group);
        name->setObjectName(QStringLiteral("IDC_%1").arg(labelId));
        grid->addWidget(check, row, 0);
        grid->addWidget(name, row, 1);
        // toggled also fires when code changes the box, not only on a click, so code that sets the
        // box blocks its signals first.
        connect(check, &QCheckBox::toggled, this, [this, source](bool on) { ChooseMorphWindow(source, on); });
    };
    addRow(0, 1105, 11050, QStringLiteral("Source"), true);
    addRow(1, 1106, 11060, QStringLiteral("Target"), false);
    auto* morph = new QPushButton(QStringLiteral("->"), group);
    morph->setObjectName(QStringLiteral("IDC_1040"));
    morph->setToolTip(QStringLiteral("Carry the source's annotations onto the target"));
    // The two windows are read at the click, so the button uses the latest choice.
    connect(morph, &QPushButton::clicked, this, [this] { OnMorphButton(m_pSourceWindow, m_pTargetWindow); });
    grid->addWidget(morph, 0, 2, 2, 1);
    grid->setColumnStretch(1, 1);
    top->addWidget(group);
}

void CPageSynthe::EnableMorphControls()
{
    // Morphing needs two documents: with one, neither window nor "->" can be chosen.
    int documents = 0;
    // Hidden frames and frames without a document do not count. With no main frame the count stays
    // 0 and the controls are disabled.
    if (CMainFrame* main = GetMainFrame())
        for (CSplitFrame* frame : main->SplitFrames())
            if (!frame->isHidden() && frame->GetDocument())
                ++documents;
    for (const char* id : {"IDC_1105", "IDC_1106", "IDC_1040"})
        if (auto* control = findChild<QAbstractButton*>(QString::fromLatin1(id)))
            control->setEnabled(documents > 1);
}

void CPageSynthe::ChooseMorphWindow(bool source, bool checked)
{
    // Unchecking takes the null path, which resets the flag, the pointer and the label together.
    CSplitFrame* frame = checked ? GetActiveSplitFrame() : nullptr;
    (source ? m_bMorphSource : m_bMorphTarget) = frame ? 1 : 0;
    (source ? m_pSourceWindow : m_pTargetWindow) = frame;
    if (auto* name = findChild<QLabel*>(QStringLiteral("IDC_%1").arg(source ? 11050 : 11060)))
        name->setText(FrameName(frame));
    // With no active window to take, the box cannot stay checked, as it would show a choice that
    // was not stored.
    if (checked && !frame)
        if (auto* check = findChild<QCheckBox*>(QStringLiteral("IDC_%1").arg(source ? 1105 : 1106))) {
            // Unblocked, the uncheck would call this method again through toggled.
            const QSignalBlocker block(check);
            check->setChecked(false);
        }
}

CSplitFrame* CPageSynthe::MorphWindow(bool source) const
{
    return source ? m_pSourceWindow.data() : m_pTargetWindow.data();
}

// Stores a window given by the caller instead of the active one, keeping flag, pointer, label and
// box in step.
void CPageSynthe::SetMorphWindow(bool source, CSplitFrame* frame)
{
    (source ? m_bMorphSource : m_bMorphTarget) = frame ? 1 : 0;
    (source ? m_pSourceWindow : m_pTargetWindow) = frame;
    if (auto* name = findChild<QLabel*>(QStringLiteral("IDC_%1").arg(source ? 11050 : 11060)))
        name->setText(FrameName(frame));
    if (auto* check = findChild<QCheckBox*>(QStringLiteral("IDC_%1").arg(source ? 1105 : 1106))) {
        // Without the block, checking the box would run ChooseMorphWindow, which would overwrite
        // the given frame with the active window.
        const QSignalBlocker block(check);
        check->setChecked(frame != nullptr);
    }
}

void CPageSynthe::ForgetMorphWindows()
{
    m_bMorphSource = m_bMorphTarget = 0;
    m_pSourceWindow = nullptr;
    m_pTargetWindow = nullptr;
    for (int id : {1105, 1106})
        if (auto* check = findChild<QCheckBox*>(QStringLiteral("IDC_%1").arg(id))) {
            const QSignalBlocker block(check);
            check->setChecked(false);
        }
    // The blocked boxes do not reach ChooseMorphWindow, so the names must be cleared here.
    for (int id : {11050, 11060})
        if (auto* name = findChild<QLabel*>(QStringLiteral("IDC_%1").arg(id)))
            name->clear();
}
