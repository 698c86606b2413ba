#pragma once
// The Smoothing page's group "Fo quality check (Mono or left channel only)": the check's settings,
// the "Check" and "Clear" buttons and the failure rates. "Check" rates the shown range ("Screen") or
// the whole sound ("Buffer"; the view mode starts at the lower pane's first sample) of the active
// document, in the view mode (the Fo the analysis pane shows, screen by screen) or the frame mode,
// and keeps the failing windows as the sound buffer's "FZeroCheck" marks; "Clear" removes them.
#include <QGroupBox>
#include <functional>

#include "analysis/fo_check.h"

class QLabel;
class CAudioBuffer;
class CQuavelonDoc;
class CQuavelonView;

class CFoCheckGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit CFoCheckGroup(QWidget* parent = nullptr);

    // The settings as the controls show them.
    const FoCheckSettings& Settings() const { return m_settings; }
    const FoCheckResult& LastResult() const { return m_result; }
    bool ViewMode() const { return m_viewMode; }

    // "Check" on the document and its analysis pane; false when nothing was checked (no sound,
    // settings refused, another long operation running). The view mode walks the scope screen by
    // screen, the lower pane showing whole windows of the screen duration, and rates the Fo of the
    // pane's columns; the frame mode computes the Fo over the scope.
    bool OnCheck(CQuavelonDoc* doc, CQuavelonView* view);
    // "Clear": the marks of the document go, the counters and read-outs return to 0.
    void OnClearCheck(CQuavelonDoc* doc, CQuavelonView* view);
    // How the frame mode joins the Fo it computes: the smoothing kind of the Smoothing page (0 the
    // running smoother, 1 the least-jump path) and the path's strength.
    void SetSmoothing(int kind, int strength);
    // The check's default settings (the page's "Default"); the rates return to 0.
    void RestoreDefaults();

private:
    // The view mode: the lower pane shows one screen of whole windows after the other from `first`
    // while the screen starts before `end`, and the Fo of each screen's columns is rated up to `end`.
    // The lower pane's range comes back afterwards.
    bool CheckScreenByScreen(CAudioBuffer& audio, CQuavelonView& view, int64_t first, int64_t end,
                             const FoCheckSettings& settings, const FoPeakCounter& peaks,
                             FoCheckResult& result, const std::function<bool()>& keepGoing);
    void ShowRates();
    void ShowRates(const FoCheckResult& result);
    void ShowProducts();

    FoCheckSettings m_settings;
    FoCheckResult m_result;
    bool m_viewMode = true;              // check 2046: rate the Fo the analysis pane shows
    QLabel* m_consistencyRate = nullptr; // 1638
    QLabel* m_transitionRate = nullptr;  // 1639
    QLabel* m_windows = nullptr;         // 1640
    QLabel* m_creakRate = nullptr;       // 1641
    QLabel* m_windowMs = nullptr;        // 2047
    QLabel* m_overlapMs = nullptr;       // 2048
    QLabel* m_vowelMs = nullptr;         // 2049
};
