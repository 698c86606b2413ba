#pragma once
// What the layer panes' floating label editors offer other parts of the program, offered for the
// program's lifetime by the editor's own code (layers/ui/label_dialog.cpp): the keys given back, and
// the playback's state shown on the editor of the pane it plays in.
class CWaveView;

class ILabelEditorLink {
public:
    virtual ~ILabelEditorLink() = default;
    // The layer pane's label editor, when open, takes the keys back.
    virtual void GiveKeysToLabelEditor(CWaveView& layerView) = 0;
    // True when the pane's label editor is shown and the mouse pointer is over it.
    virtual bool CursorOverLabelEditor(const CWaveView* pane) const = 0;
    // The pane's label editor shows Stop (false) or Continue (true) on its Stop button.
    virtual void SetLabelEditorPlaying(CWaveView* pane, bool continueForm) = 0;
};
