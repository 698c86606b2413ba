#pragma once
// What the Annotation page offers other parts of the program: the pane's contour undo and link-layers
// box, the contour types, the row counts of a folder batch's sheets and the reclassification of the
// contours.
#include <vector>

#include "annotation/contour_type_settings.h"

class CQuavelonDoc;
class CQuavelonView;
class QPainter;
struct SCREENCOLUMN;

class IAnnotationPageLink {
public:
    virtual ~IAnnotationPageLink() = default;
    // A press of the segment editing in a column of the analysis pane's curve area, given that
    // column's record; the page takes no action on it.
    virtual void OnDisplayColumnClick(const SCREENCOLUMN& column) {}
    // The contours go back to their undo copy.
    virtual void UndoPaneContours() = 0;
    // A contour made from the analysis pane's selection (Ctrl held: the page's Ctrl form); the number
    // of contours made.
    virtual int CreateContour(CQuavelonView& view, bool ctrl) = 0;
    // The document's contours are emptied (an annotated file is opened into it); the undo copy keeps
    // them, so Ctrl Z or the Undo button brings them back.
    virtual void ClearContours(CQuavelonDoc& doc) = 0;
    // Whether the analysis pane shows the page's narrow-band spectrogram (its Spectro toggle is on).
    virtual bool NarrowBandSpectroShown() const { return false; }
    // The page's Spectro toggle: the narrow-band spectrogram is switched off when shown, else on.
    virtual void ToggleSpectroDisplay() {}
    // The page's box shows whether the layer pane links its layers' segments.
    virtual void ShowSegmentSync(bool on) = 0;
    // Colours, widths and names of the contour types and of the prosodic structure.
    virtual CONTOURTYPESETTINGS& ContourTypes() = 0;
    // The contour types take the page's label set again (own or ToBI labels), and the classifier
    // recognises them by these labels.
    virtual void SetContourLabels() {}
    // The contour types take their default colours and widths, and the page's swatches show them.
    virtual void SetDefaultContourColors() {}
    // Rows of the per-file sheets of the last folder batch, in sheet order.
    virtual std::vector<int>& SheetRowCounts() = 0;
    // The hesitation duration (ms).
    virtual int& EuhDuration() = 0;
    // The smallest syllable spacing (ms).
    virtual int& MinSyllableSpacing() = 0;
    // The largest syllable spacing (ms).
    virtual int& MaxSyllableSpacing() = 0;
    // Draws the prosodic structure over the contours the analysis pane has drawn.
    virtual void PaintProsodicStructure(CQuavelonView& view, QPainter& painter) {}
    // Every contour of the active document classified again (a threshold changed); the pane is
    // repainted shortly after.
    virtual int ReclassifyAllContours() = 0;
    // The folder transfer of contour measurements into one consolidated workbook (the Statistics
    // page's "Contour").
    virtual void TransferFilesToExcel() {}
    // The contour patterns and training files of a folder of data files (the Statistics page's
    // "Patterns", the Annotation page's "B").
    virtual void GenerateContourTrainingData() {}
};
