// The Text page's "Navigate through LIMIT sections" group: the sections are the spans between the
// highlights named LIMIT, kept by the Highlight page; the slider and the arrows step the layer pane
// through them, and the other buttons stop, play the section and save the data file.
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "alignment/ui/page_text.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/marker_link.h"
#include "app/ui/links/playback_link.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/shell_registry.h"

namespace {
// The File menu's "Save data file..." command, run by the group's Save button.
constexpr int kSaveDataFileCommand = 32900;

// Sections are numbered from 0 in the code and from 1 on screen, so section 0 reads "Section 1 ".
QString SectionText(int section)
{
    return QStringLiteral("Section %1 ").arg(section + 1);
}
} // namespace

void CPageText::BuildSectionControls(QWidget* frame)
{
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(4, 2, 4, 2);
    auto* label = Named(new QLabel(SectionText(0), frame), IDC_SECTION_LABEL);
    auto* slider =
        Named(new QSlider(Qt::Horizontal, frame), IDC_SECTION_SLIDER, QStringLiteral("Select layer"));
    // The slider has a single position until ShowSectionsOnEntry counts the sections and widens
    // the range.
    slider->setRange(0, 0);
    slider->setTickInterval(1);
    slider->setTickPosition(QSlider::TicksBelow);
    grid->addWidget(label, 0, 0);
    grid->addWidget(slider, 0, 1, 1, 4);
    // Dragging only names the section under the thumb; the release goes there.
    connect(slider, &QSlider::sliderMoved, this,
            [label](int position) { label->setText(SectionText(position)); });
    // The section shown afterwards is read back from the marker link instead of taken from the
    // slider, so the label and the thumb show where the link really went.
    connect(slider, &QSlider::sliderReleased, this, [this, slider] {
        if (IMarkerPageLink* marker = Link<IMarkerPageLink>()) {
            marker->GoToSection(slider->value());
            ShowSectionPosition(marker->CurrentSection());
        }
    });
    struct Button {
        int id;
        const char* caption;
        const char* tip;
    };
    const Button buttons[] = {{2032, "<", "Move to preceding example"},
                              {2033, "Stop", "Stop playback"},
                              {2034, "Play", "Playback selected example"},
                              {2035, ">", "Move to next example"},
                              {2036, "Save", "Save example definition"}};
    int column = 0;
    for (const Button& b : buttons) {
        auto* push =
            Named(new QPushButton(QString::fromUtf8(b.caption), frame), b.id, QString::fromUtf8(b.tip));
        grid->addWidget(push, 1, column++);
        // The link and the document are looked up at each click, because the active document can
        // change while the page stays open. A button whose link is null does nothing.
        connect(push, &QPushButton::clicked, this, [this, id = b.id] {
            IMarkerPageLink* marker = Link<IMarkerPageLink>();
            CQuavelonDoc* doc = GetActiveQuavelonDoc();
            switch (id) {
            case 2032:
            case 2035:
                if (marker) {
                    marker->StepSection(id == 2032 ? -1 : 1);
                    ShowSectionPosition(marker->CurrentSection());
                }
                break;
            case 2033:
                if (auto* play = Link<IPlaybackLink>(); play && doc)
                    play->Stop(doc);
                break;
            case 2034:
                if (marker)
                    marker->PlayCurrentSection();
                break;
            case 2036:
                if (const CommandInfo* save = CCommandRegistry::Find(kSaveDataFileCommand);
                    save && save->action)
                    save->action(doc);
                break;
            }
        });
    }
}

// Counts the sections anew when the page is entered, since highlights may have changed meanwhile.
// Without the marker link or the slider the controls stay as they were.
void CPageText::ShowSectionsOnEntry()
{
    IMarkerPageLink* marker = Link<IMarkerPageLink>();
    auto* slider = findChild<QSlider*>(QStringLiteral("IDC_%1").arg(IDC_SECTION_SLIDER));
    if (!marker || !slider)
        return;
    // RebuildSections comes before CurrentSection, so the position read belongs to the new list.
    // Five sections give the range 0 to 4; none or one gives 0 to 0.
    const int count = marker->RebuildSections();
    // A narrower range can move the slider's value by itself; the blocker keeps that interim value
    // from being signalled.
    const QSignalBlocker block(slider);
    slider->setRange(0, std::max(0, count - 1));
    ShowSectionPosition(marker->CurrentSection());
}

// Brings the label and the slider to the same section. The slider cuts a value outside its range,
// so the range has to be set before this is called, as ShowSectionsOnEntry does.
void CPageText::ShowSectionPosition(int section)
{
    if (auto* label = findChild<QLabel*>(QStringLiteral("IDC_%1").arg(IDC_SECTION_LABEL)))
        label->setText(SectionText(section));
    if (auto* slider = findChild<QSlider*>(QStringLiteral("IDC_%1").arg(IDC_SECTION_SLIDER))) {
        const QSignalBlocker block(slider);
        slider->setValue(section);
    }
}
