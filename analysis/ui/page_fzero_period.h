#pragma once
// The period tab of the Fo page's sheet: the waveform centred on the cursor with its period marks,
// which the mouse moves, adds and deletes; the marks detected again on request (also after the
// sound's polarity is inverted); and the voice analysis (local jitter, local shimmer, HNR, voice
// breaks) over the block, the screen or the whole sound.
#include <QHash>
#include <QPointer>

#include "analysis/ui/page_fzero_method.h"
#include "analysis/voice_report.h"

class QButtonGroup;
class QLineEdit;
class QMouseEvent;

class CPagePeriod : public CFoMethodPage {
    Q_OBJECT
public:
    explicit CPagePeriod(CPageFzero* host, QWidget* parent = nullptr);

    void SetCursorPosition(int position) override;
    // The voice analysis over the chosen scope (nothing for an empty block or range).
    void AnalyzeVoice();
    // A new sound in the window in front: its period marks are detected and shown at once (a sound
    // that brought marks keeps them).
    void DetectMarksOfNewSound();
    // Replaces the timer of the delayed voice analysis (tests).
    void SetVoiceTimer(std::unique_ptr<IFoPageTimer> timer);
    IFoPageTimer& VoiceTimer() { return *m_voiceTimer; }

    // Scope of the voice analysis: 0 block, 1 screen, 2 whole sound.
    int m_nScope = 0;
    // Whether the page has detected the period marks of the document's sound. Kept per document:
    // each window's sound gets its own marks, and a sound opened into a document (which empties its
    // marks) has its marks detected again; the marks a user edited or a data file brought are never
    // detected over.
    bool MarksDetected(const CQuavelonDoc& doc) const;
    int m_nGrabbed = -1;
    VoiceReport m_lastReport;

    // Mouse over the preview panel, in panel coordinates (the panel relays its events here).
    void OnPanelMouseMove(const QPoint& p, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void OnPanelLeftDown(const QPoint& p);
    void OnPanelLeftUp();
    void OnPanelRightDown();

protected:
    void BuildOwnControls(QVBoxLayout* layout) override;
    void LoadOwnControls(CAudioBuffer& a) override;
    int ComputePreviewFo(CAudioBuffer& a, int position) override;
    int64_t WindowStart() const override;
    bool WaveDownward() const override { return true; }
    void DrawOverWave(QImage& image, CAudioBuffer& a) override;
    void AfterPreview() override;
    void OnDefault() override;
    bool ResetRepaints() const override { return false; }
    unsigned* CurveColor(CQuavelonView& view) override;
    bool RefreshesSettingsRecords() const override { return false; }
    bool SliderMoveRedraws() const override { return false; }
    void OnRangeSliderReleased() override { RecomputeFZeroIfGlobal(); }
    void AfterZoomOrGain() override { SetCursorPosition(m_nCursor); }

private:
    // Detects the marks of the document's sound; false when there is none or Escape stopped it.
    bool DetectMarks();
    void RedrawCurves();
    void ShowReport(const VoiceReport& r);

    // The documents whose marks the page detected (a closed document's entry reads as null).
    QHash<const CQuavelonDoc*, QPointer<CQuavelonDoc>> m_detected;
    QButtonGroup* m_pScope = nullptr;
    QLineEdit* m_pLeftEdge = nullptr;
    QLineEdit* m_pRightEdge = nullptr;
    QLineEdit* m_pBreaks = nullptr;
    QLineEdit* m_pJitter = nullptr;
    QLineEdit* m_pShimmer = nullptr;
    QLineEdit* m_pHnr = nullptr;
    std::unique_ptr<IFoPageTimer> m_voiceTimer;
};
