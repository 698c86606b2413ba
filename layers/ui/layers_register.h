#pragma once
// Layers and segments: command ids, pages and profile keys of the subsystem.

// Command ids.
enum LayersCommand : int {
    ID_TABLES = 32839,
    // The Edit menu: the segment commands of the layer pane (the pane's command ids) and the
    // sample-block edits of the selection.
    ID_EDIT_SEGMENT_UNDO = 3135,
    ID_EDIT_SEGMENT_CUT = 3160, // the program's own entry; 3136 is the contour undo
    ID_EDIT_SEGMENT_COPY = 370,
    ID_EDIT_SEGMENT_PASTE = 3137,
    ID_EDIT_SEGMENT_DELETE = 214,
    ID_EDIT_SEGMENT_CREATE = 230,
    ID_EDIT_SEGMENT_EDIT = 249,
    ID_EDIT_SEGMENT_SPLIT = 232,
    ID_EDIT_SEGMENT_DIVIDE = 369,
    ID_EDIT_SEGMENT_MERGE_LEFT = 3133,
    ID_EDIT_SEGMENT_MERGE_RIGHT = 3134,
    ID_EDIT_SEGMENT_TAG = 250,
    ID_EDIT_SAMPLES_DELETE = 3140,
    ID_EDIT_SAMPLES_INSERT_SILENCE = 3141,
    ID_EDIT_SAMPLES_SILENCE = 3142,
    ID_EDIT_SAMPLES_MASK = 3143,
    ID_EDIT_SAMPLES_UNDO = 3144,
};

// The sample-block edits on the document's view selection: each keeps a backup of the samples and
// of the layers first; the layer times follow a deletion or an insertion. Mode: 0 delete,
// 1 insert silence, 2 silence, 3 mask with a 1000 Hz sine, 4 undo the last sample edit.
class CQuavelonDoc;
void RunSampleEdit(CQuavelonDoc* doc, int mode);

void RegisterLayersUi();
