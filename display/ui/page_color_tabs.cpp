/*
 * Builds the checks, spins, sliders and buttons that the colour pages share, and ties the value
 * controls to an int or COLORREF reached through a function at each use. A user's change runs from
 * the widget's signal through that function into the owner's field and then into an optional
 * action such as a redraw. The other way round, the builders of checks, spins and sliders store a
 * loader, and Reload runs the loaders to copy the fields into the controls. m_bLoading and blocked
 * signals keep such a load from being taken for an edit.
 */
#include "display/ui/page_color_tabs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>

#include "app/ui/active_panes.h"
#include "app/ui/quavelon_doc.h"
#include "display/ui/analysis_pane.h"
#include "app/ui/wave_view.h"

namespace {
QString IdName(int id)
{
    return QStringLiteral("IDC_%1").arg(id);
}
} // namespace

CPageColorTab::CPageColorTab(const QString& caption, const QString& pageKey, QWidget* parent)
    : CSetupPage(PAGE_NOT_IN_SHEET, caption, QString(), pageKey, parent)
{
    m_colorChooser = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, this);
        // Cancelling the dialog gives an invalid colour, which becomes an empty optional so that
        // the caller stores nothing.
        if (!c.isValid())
            return std::nullopt;
        return c;
    };
}

CPageColorTab::IntField CPageColorTab::PaneInt(int CAnalysisPaneSettings::*member)
{
    // Resolved at each call, so the pointer is meant for immediate use: after a change of active
    // pane the next call gives another address, or null without a pane.
    return [member]() -> int* {
        CQuavelonView* view = GetActiveAnalysisView();
        return view ? &(static_cast<CAnalysisPaneSettings&>(*view).*member) : nullptr;
    };
}

CPageColorTab::ColorField CPageColorTab::PaneColor(COLORREF CAnalysisPaneSettings::*member)
{
    return [member]() -> COLORREF* {
        CQuavelonView* view = GetActiveAnalysisView();
        return view ? &(static_cast<CAnalysisPaneSettings&>(*view).*member) : nullptr;
    };
}

void CPageColorTab::RedrawPane()
{
    if (CQuavelonView* view = GetActiveAnalysisView()) {
        view->RefreshPane();
        view->update();
    }
}

void CPageColorTab::RedrawPaneAndStrip()
{
    RedrawPane();
    if (CWaveView* layers = GetActiveLayerView()) {
        layers->InvalidateBackingImage();
        layers->InvalidateWaveStrip();
    }
}

QColor CPageColorTab::ToQColor(COLORREF c)
{
    // COLORREF holds red in the low byte, then green, then blue: 0xFF8000 gives red 0, green 128,
    // blue 255.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

COLORREF CPageColorTab::FromQColor(const QColor& c)
{
    // The reverse packing; the alpha of the QColor is dropped.
    return COLORREF(c.red()) | COLORREF(c.green()) << 8 | COLORREF(c.blue()) << 16;
}

// "12 ms" gives 12, while "-5" gives 0 because the minus sign ends the scan at once.
int CPageColorTab::LeadingInt(const QString& text)
{
    qint64 value = 0;
    for (QChar ch : text.trimmed()) {
        if (!ch.isDigit())
            break;
        // The cap is applied after every digit, so the 64-bit product stays near 2.1e10 at most
        // and a long run of digits ends at INT32_MAX.
        value = std::min<qint64>(value * 10 + ch.digitValue(), INT32_MAX);
    }
    return int(value);
}

void CPageColorTab::Reload()
{
    CQuavelonView* view = GetActiveAnalysisView();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!view || !doc)
        return;
    m_bLoading = true;
    for (const auto& loader : m_loaders)
        loader();
    // Runs after the loaders, so the page's own rules see loaded controls; the flag is true for
    // exactly two channels.
    AfterLoad(*view, doc->m_audio.m_nChannels == 2);
    m_bLoading = false;
}

bool CPageColorTab::DoDataExchange(bool save)
{
    // A save has nothing to do because each control has already written its field.
    if (!save)
        Reload();
    return true;
}

QCheckBox* CPageColorTab::AddCheck(QGridLayout* grid, int row, int column, int id, const QString& caption,
                                   IntField field, Action after)
{
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(IdName(id));
    grid->addWidget(box, row, column);
    connect(box, &QCheckBox::toggled, this, [this, field, after](bool on) {
        int* value = field();
        // Without an owner the box changes on screen, but nothing is stored and the action does
        // not run.
        if (m_bLoading || !value)
            return;
        *value = on ? 1 : 0;
        if (after)
            after();
    });
    AddLoader([box, field] {
        if (int* value = field()) {
            const QSignalBlocker block(box);
            box->setChecked(*value != 0);
        }
    });
    return box;
}

QSpinBox* CPageColorTab::AddSpin(QGridLayout* grid, int row, int column, int id, const QString& caption,
                                 int min, int max, IntField field, Action after)
{
    auto* label = new QLabel(caption, this);
    auto* spin = new QSpinBox(this);
    spin->setObjectName(IdName(id));
    spin->setRange(min, max);
    spin->setMinimumWidth(52); // room for four digits beside the arrows
    grid->addWidget(label, row, column);
    grid->addWidget(spin, row, column + 1);
    connect(spin, &QSpinBox::valueChanged, this, [this, field, after](int v) {
        int* value = field();
        if (m_bLoading || !value)
            return;
        *value = v;
        if (after)
            after();
    });
    AddLoader([spin, field] {
        if (int* value = field()) {
            const QSignalBlocker block(spin);
            // setValue clamps to the range while the blocked signals leave the field alone: with a
            // range of 1..8 a stored 12 shows as 8 and stays 12.
            spin->setValue(*value);
        }
    });
    return spin;
}

QSlider* CPageColorTab::AddSlider(QGridLayout* grid, int row, int column, int id, int labelId,
                                  const QString& caption, int min, int max, int tick, IntField field,
                                  std::function<QString(int)> format, std::function<void(int)> released,
                                  Action moved)
{
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLineEdit(box);
    label->setObjectName(IdName(labelId));
    label->setReadOnly(true);
    // Wide enough for the longest value ("1000 Hz", "100 ms", "-200").
    label->setMinimumWidth(56);
    label->setMaximumWidth(72);
    label->setAlignment(Qt::AlignCenter);
    auto* slider = new QSlider(Qt::Vertical, box);
    slider->setObjectName(IdName(id));
    slider->setRange(min, max);
    slider->setTickInterval(tick);
    slider->setTickPosition(QSlider::TicksBothSides);
    slider->setInvertedAppearance(false);
    slider->setMinimumHeight(120);
    layout->addWidget(label);
    layout->addWidget(slider, 1, Qt::AlignHCenter);
    layout->addWidget(new QLabel(caption, box), 0, Qt::AlignHCenter);
    grid->addWidget(box, row, column);

    // Returns whether the value was stored, so a release with no owner, or during a load, skips
    // the released action.
    const auto follow = [this, field, label, format, moved](int v) {
        int* value = field();
        if (m_bLoading || !value)
            return false;
        *value = v;
        label->setText(format(v));
        if (moved)
            moved();
        return true;
    };
    connect(slider, &QSlider::sliderMoved, this, [follow](int v) { follow(v); });
    const auto release = [follow, released](int v) {
        if (follow(v) && released)
            released(v);
    };
    connect(slider, &QSlider::sliderReleased, this, [slider, release] { release(slider->value()); });
    // A step by key, wheel or page click ends at once, like a release.
    connect(slider, &QSlider::valueChanged, this, [slider, release](int v) {
        // valueChanged also fires during a drag, as a slider tracks by default; without this test
        // each drag step would run the released action.
        if (!slider->isSliderDown())
            release(v);
    });
    AddLoader([slider, label, field, format] {
        if (int* value = field()) {
            const QSignalBlocker block(slider);
            slider->setValue(*value);
            label->setText(format(*value));
        }
    });
    return slider;
}

QPushButton* CPageColorTab::AddColor(QGridLayout* grid, int row, int column, int id, const QString& caption,
                                     std::function<COLORREF()> get, std::function<void(COLORREF)> set,
                                     Action after)
{
    return AddButton(grid, row, column, id, caption, [this, get, set, after] {
        // An active analysis pane is required here even when get and set reach some other owner.
        if (!GetActiveAnalysisView() || !m_colorChooser)
            return;
        const std::optional<QColor> chosen = m_colorChooser(ToQColor(get()));
        if (!chosen)
            return;
        set(FromQColor(*chosen));
        if (after)
            after();
    });
}

QPushButton* CPageColorTab::AddColor(QGridLayout* grid, int row, int column, int id, const QString& caption,
                                     ColorField field, Action after)
{
    return AddColor(
        grid, row, column, id, caption,
        [field] {
            const COLORREF* c = field();
            return c ? *c : COLORREF(0);
        },
        [field](COLORREF chosen) {
            // The field is looked up again after the dialog closes, so the colour goes to the pane
            // active then, or nowhere if there is none.
            if (COLORREF* c = field())
                *c = chosen;
        },
        std::move(after));
}

QPushButton* CPageColorTab::AddButton(QGridLayout* grid, int row, int column, int id, const QString& caption,
                                      Action action)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(IdName(id));
    grid->addWidget(button, row, column);
    connect(button, &QPushButton::clicked, this, [action] {
        if (action)
            action();
    });
    return button;
}

void CPageColorTab::SetTips(std::initializer_list<int> ids, const QString& tip)
{
    // Works only on controls already built; an id without a control is skipped.
    for (const int id : ids)
        if (auto* control = findChild<QWidget*>(IdName(id)))
            control->setToolTip(tip);
}
