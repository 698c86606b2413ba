#pragma once
// The layer pane's two segment dialogs, the label editor and the tag dialog, offered by the
// layers subsystem that owns them. Each dialog is a child of the pane it edits and closes itself
// away; the pane asks for them here.
class CLabelDlg;
class CTagDialog;
class CWaveView;

class ILayerDialogsLink {
public:
    virtual ~ILayerDialogsLink() = default;
    // The pane's open label editor, null when none is open.
    virtual CLabelDlg* LabelEditorOf(const CWaveView& pane) const = 0;
    // The pane's open tag dialog, null when none is open.
    virtual CTagDialog* TagDialogOf(const CWaveView& pane) const = 0;
    // Opens (or raises) the pane's label editor on layer row `row`; startEmpty: the edit starts empty.
    virtual void OpenLabelEditor(CWaveView& pane, int row, bool startEmpty) = 0;
    // Opens (or raises) the pane's tag dialog on `layer`.
    virtual void OpenTagDialog(CWaveView& pane, int layer) = 0;
    // An open label editor follows layer row `row`.
    virtual void LabelEditorSelectRow(CWaveView& pane, int row) = 0;
    // An open label editor shows the text of the pane's current segment.
    virtual void LabelEditorShowSegmentText(CWaveView& pane) = 0;
    // An open tag dialog keeps its tag list and follows `layer`.
    virtual void TagDialogSelectLayer(CWaveView& pane, int layer) = 0;
};
