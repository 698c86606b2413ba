#pragma once
// The live display of a recording or a replay in the analysis pane: a layer over the pane's client
// area that paints, column by column as the frames arrive, the waveform, the Fo and intensity
// curves and the newest column's cursor of the screen being recorded (CLiveColumns), in the pane's
// colours, positions and sizes. While it is shown the pane itself runs no analysis (its recording
// display); the layer passes the mouse through to the pane.
#include <QWidget>
#include <memory>

#include "audio_io/live_columns.h"
#include "app/ui/render_value_scales.h"

class CQuavelonView;
class CAudioBuffer;

class CLiveDisplay : public QWidget {
    Q_OBJECT
public:
    // Covers `view` (and follows its size); the pane's recording display is on until Finish. In place,
    // the layer keeps the pane's picture as it is now (its shown range, zoom and scroll) and draws
    // the new columns over it; otherwise it shows screens of its own (BeginScreen).
    CLiveDisplay(CQuavelonView* view, CAudioBuffer& audio, bool inPlace = false);
    ~CLiveDisplay() override;
    // Gives the pane its own display back; called before the layer is deleted while the pane lives.
    void Finish();

    struct Shown {
        bool wave = true, fzero = true, intensity = true, cursor = true;
        // An in-place replay shows the Fo as steps (DrawLiveFZeroStep) instead of the Fo curve.
        bool fzeroSteps = false;
    };
    // A new screen of `screenFrames` frames from `screenStart`, drawn empty.
    void BeginScreen(uint32_t screenStart, uint32_t screenFrames, const Shown& shown);
    // In place: the columns of the pane's shown range from the column of `start` on, over the
    // pane's picture. A recording (`record`) whose position jumped by more than 4 columns since the
    // last drawn one draws only the newest column (CLiveColumns::Advance).
    void BeginInPlace(uint32_t start, bool record, const Shown& shown);
    bool InPlace() const { return m_bInPlace; }
    // In place, the pane's play cursor is drawn on the layer (inverted, as the pane draws it): it
    // moves to `sample` (-1: none).
    void MovePlayCursor(int64_t sample);
    // The layer's x of the play cursor, -1 when there is none or it lies off the shown range.
    int PlayCursorX() const;
    // The layer's x of column k: after the margin, mirrored right to left, less the pane's scroll
    // offset in place.
    int ColumnX(int k) const;
    // Frames up to `available` exist: the columns they complete are computed and painted.
    void Advance(uint32_t available);
    const CLiveColumns& Columns() const { return m_columns; }
    // Pixel columns of the screen: the pane's visible curve width.
    int ColumnCount() const;
    // The labels of the left margin: Hz and dB at the rows where the live curves draw those values,
    // and the spectrogram's frequencies when the take draws one; each only with its curve shown and
    // its scale switched on in the pane.
    ValueScaleSet ValueScales() const;
    // Rows of the curve area: the layer's height less the pane's bottom band.
    int CurveHeight() const;
    // The times (ms) the time axis below the screen labels.
    QList<int> TimeAxisLabels() const;
    // The Fo step reached by a replay, from sample `previous` to `current`, at `fzero` Hz; drawn
    // XOR in the Fo colour (see LiveFZeroStep). The steps of a screen are kept until the next one.
    void DrawLiveFZeroStep(uint32_t previous, uint32_t current, int fzero);
    // The Fo of the newest analysed column, 0 before any.
    int NewestFZero() const;
    const std::vector<LiveFZeroStepLine>& FZeroSteps() const { return m_steps; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CQuavelonView* m_view;
    CAudioBuffer& m_audio;
    std::unique_ptr<IColumnAnalysis> m_analysis;
    CLiveColumns m_columns;
    Shown m_shown;
    std::vector<LiveFZeroStepLine> m_steps;
    // In place: the pane's shown range and curve width when the layer came, and its picture then.
    bool m_bInPlace = false;
    uint32_t m_nPlaceBegin = 0, m_nPlaceEnd = 0;
    int m_nPlaceWidth = 0;
    QImage m_paneCurve, m_paneMargin;
    int m_nJumpLimit = 0;
    int64_t m_nPlayCursor = -1;
    // In place, a take draws its columns over the pane's picture; a replay only its cursor and Fo steps.
    bool m_bRecordInPlace = false;
    // Paints the new columns' waveform, Fo and intensity curves and cursor.
    void PaintColumns(QPainter& painter, int curveHeight);
    int m_nSavedRecordingDisplay = 0;
    int m_nSpectroColumns = 0; // columns of the pane's live spectrogram painted on this screen
    bool m_bFinished = false;
};
