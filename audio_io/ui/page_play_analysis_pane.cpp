// The Play page on the analysis pane: Cut, Copy and Paste act on the page's blocks, and Tab, W and
// Z play between the marks (through the Align page).
#include "audio_io/ui/page_play.h"

#include "app/ui/links/align_link.h"
#include "app/ui/pane_hooks.h"

bool CPagePlay::OnAnalysisEdit(PaneEdit command)
{
    switch (command) {
    case PaneEdit::Cut:
        CutBlock();
        return true;
    case PaneEdit::Copy:
        OnCopyBlock();
        return true;
    case PaneEdit::Paste:
        PasteBlock();
        return true;
    }
    return false;
}

bool CPagePlay::OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers)
{
    IAlignPageLink* align = Link<IAlignPageLink>();
    return align && align->PlayIntervalKey(view, key);
}
