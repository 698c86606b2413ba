#pragma once
// The Fo page: the global Fo method, the "All" switch that lets parameter edits recompute the shown
// Fo, the undo of per-range settings, and the sheet of the eight Fo-method pages (tab = method index).
#include <array>

#include "app/ui/link_registry.h"
#include "app/ui/links/fzero_link.h"
#include "app/ui/setup_page.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class CFoMethodPage;
class QLabel;
class CQuavelonDoc;
class CQuavelonView;

class CPageFzero : public CSetupPage, public IFzeroPageLink {
    Q_OBJECT
public:
    static constexpr int kMethodPages = 8;

    explicit CPageFzero(QWidget* parent = nullptr);
    ~CPageFzero() override;

    // The analysis pane on this page (page_fzero_analysis_pane.cpp): a Ctrl drag draws the
    // rectangle of a new per-range Fo setting; the pointer moves the active method tab's preview.
    bool AnalysisDrawsRectangle() const override { return true; }
    void OnAnalysisRectangle(CQuavelonView& view, const QRect& rect) override;
    void OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event) override;
    // A release on a segment of the layer pane with Ctrl held while the Null preset is chosen: the
    // Annotation page makes a contour from the selection.
    void OnLayerRowReleased(CWaveView& view, int row, int segment, Qt::KeyboardModifiers modifiers) override;

    bool OnKillActive() override;
    // A sound opened into the window in front gets its period marks once the Period tab has detected
    // marks.
    void OnPaneSoundLoaded() override;

    // The sheet and its pages (created with the page's controls).
    QTabWidget* Sheet() const { return m_pSheet; }
    CFoMethodPage* MethodPage(int method) const;
    CFoMethodPage* ActiveMethodPage() const;
    // Makes the tab of a method the active one (0..7; others leave the sheet as it is).
    void ShowMethodTab(int method);
    // The "All" check box changed: stores the state; checked, the global settings record takes the
    // current-range one.
    void SetAll(bool on);
    // A record's settings become the applied ones and its method's tab is shown with them (nothing
    // while Ctrl is held).
    void ApplyTrackingSelection(const struct TRACKINGSELECTION& record);

    // IFzeroPageLink.
    void RefreshSettingsRecords(CQuavelonDoc& doc) override;

    int m_nAll = 1;      // "All": parameter edits recompute the shown Fo
    int m_nSavedTab = 0; // the tab shown when the page is entered again
    int m_nKeepTab = 0;  // set by the annotation page: the tab does not follow the pointer's range
    int m_bNullPreset = 0; // set by the Fo Preset tab's "Null", cleared by its "Creak"

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void OnTabChanged(int index);
    void OnMethodChosen(int position);
    void DeleteMethodRanges(bool screenOnly);
    void ShowCurrentMethodName(int method);
    // Says on the page when the method chosen computes no Fo (LPC), instead of leaving the pane
    // without a curve and the user without a reason.
    void ShowMethodNote();
    // The analysis pane's flag behind a "Multi method" box (0 "C", 1 "A", 2 "M", 3 "B").
    static int* MultiFlag(CQuavelonView& view, size_t box);
    // Sets the layer pane's shown width to one statistics sampling period per analysis column.
    void FitWidthToSampling(CQuavelonDoc& doc, CQuavelonView& view);

    QTabWidget* m_pSheet = nullptr;
    QComboBox* m_pMethods = nullptr;
    QLineEdit* m_pCurrentMethod = nullptr;
    QLabel* m_pMethodNote = nullptr;
    QCheckBox* m_pAll = nullptr;
    std::array<QCheckBox*, 4> m_pMulti{};
    std::array<CFoMethodPage*, kMethodPages> m_pages{};
    int m_nShownTab = -1;
    bool m_bLoading = false;
    CLinkOffer<IFzeroPageLink> m_fzeroLinkOffer{this};
};
