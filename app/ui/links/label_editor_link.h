#pragma once
// What the layer pane's floating label editor offers the analysis pane, offered for the program's
// lifetime by the editor's own code (layers/ui/label_dialog.cpp).
class CWaveView;

class ILabelEditorLink {
public:
    virtual ~ILabelEditorLink() = default;
    // The layer pane's label editor, when open, takes the keys back.
    virtual void GiveKeysToLabelEditor(CWaveView& layerView) = 0;
};
