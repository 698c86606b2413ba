#pragma once
// What other subsystems ask of the layer panes' label editors (layers/ui/label_dialog.h): the
// playback shows its state on the editor of the pane it plays in.
class CWaveView;

class ILabelEditorLink {
public:
    virtual ~ILabelEditorLink() = default;
    // True when the pane's label editor is shown and the mouse pointer is over it.
    virtual bool CursorOverLabelEditor(const CWaveView* pane) const = 0;
    // The pane's label editor shows Stop (false) or Continue (true) on its Stop button.
    virtual void SetLabelEditorPlaying(CWaveView* pane, bool continueForm) = 0;
};
