#include "app/ui/button_fit.h"

#include <QEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVariant>
#include <algorithm>

namespace {

// Marks a button whose least width is kept here (and not set by its page).
const char* const kFitted = "narrowsToCaption";
// Marks a widget whose push buttons are refitted when its layout is redone.
const char* const kWatched = "refitsButtonCaptions";
const char* const kKeeperName = "captionWidthKeeper";

// The width the style gives the button for its caption, icon and menu arrow, without the least
// width it gives every captioned button.
int CaptionWidth(const QPushButton* button)
{
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.features = QStyleOptionButton::None;
    if (button->isFlat())
        opt.features |= QStyleOptionButton::Flat;
    if (button->menu())
        opt.features |= QStyleOptionButton::HasMenu;
    if (button->autoDefault())
        opt.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->isDefault())
        opt.features |= QStyleOptionButton::DefaultButton;
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    int w = 0;
    int h = 0;
    if (!button->icon().isNull()) {
        w += opt.iconSize.width() + 4;
        h = opt.iconSize.height();
    }
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    w += text.width();
    h = std::max(h, text.height());
    opt.rect.setSize(QSize(w, h));
    if (button->menu())
        w += button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, button);
    // Asked without the caption, the style adds its margins and frame but not its least width.
    opt.text.clear();
    return button->style()->sizeFromContents(QStyle::CT_PushButton, &opt, QSize(w, h), button).width();
}

void Fit(QPushButton* button)
{
    const int width = std::min(CaptionWidth(button), button->sizeHint().width());
    if (button->minimumWidth() != width)
        button->setMinimumWidth(width);
}

// A button's caption changed: the button redoes its parent's layout, which then refits the
// parent's fitted buttons before it lays them out.
class CCaptionWidthKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::FontChange ||
            event->type() == QEvent::StyleChange)
            for (QObject* child : watched->children())
                if (auto* button = qobject_cast<QPushButton*>(child); button && button->property(kFitted).toBool())
                    Fit(button);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void LetButtonsNarrowToTheirCaptions(QWidget* root)
{
    if (!root)
        return;
    auto* keeper = root->findChild<QObject*>(QLatin1String(kKeeperName), Qt::FindDirectChildrenOnly);
    if (!keeper) {
        keeper = new CCaptionWidthKeeper(root);
        keeper->setObjectName(QLatin1String(kKeeperName));
    }
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        const bool fitted = button->property(kFitted).toBool();
        // A width set by the page (least, greatest or fixed) is the page's choice; so is a button
        // without caption.
        if (!fitted && (button->text().isEmpty() || button->minimumWidth() > 0 ||
                        button->maximumWidth() < QWIDGETSIZE_MAX))
            continue;
        button->setProperty(kFitted, true);
        Fit(button);
        if (QWidget* parent = button->parentWidget(); parent && !parent->property(kWatched).toBool()) {
            parent->setProperty(kWatched, true);
            parent->installEventFilter(keeper);
        }
    }
}
