#pragma once
// The child frame that shows one document in two panes: the analysis pane above, the layer pane
// below, in a splitter whose bar cannot be dragged. The frame owns the layout values of the lower
// pane and recomputes the split whenever it is resized.
#include <QMdiSubWindow>
#include <QRect>
#include <QSplitter>
#include <memory>

class CQuavelonDoc;
class CQuavelonView;
class CWaveView;

// A splitter whose bar neither moves nor tracks: the row heights are set by the frame's layout.
class CSplitterWnd2 : public QSplitter {
    Q_OBJECT
public:
    explicit CSplitterWnd2(QWidget* parent = nullptr);
    // The pane of row (0 upper, 1 lower), column 0; null when missing.
    QWidget* GetPane(int row, int column) const;
    // Sets the two row heights and lays the splitter out again.
    void SetRowHeights(int upper, int lower);

protected:
    QSplitterHandle* createHandle() override;
};

class CSplitFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    // Creates the frame with a new document of its own (the frame owns it). languageLabMode gives
    // the layout without a waveform strip.
    explicit CSplitFrame(QWidget* parent = nullptr);
    ~CSplitFrame() override;

    // Limits of the layout values read from the profile.
    static constexpr int kMaxLayerRows = 8;
    static constexpr int kMaxRowHeight = 1000;
    static constexpr int kMaxStripHeight = 4000;

    // Height of the lower row for a splitter H pixels high: rows x row height + strip + 11
    // (+ 20 more with a strip), at most H, capped at eight rows.
    static int ComputeLowerHeight(int splitterHeight, int nbLayer, int sizeTextLayer, int sizeWave);

    // Sets the number of layer rows (at most 8); returns count unchanged when it is the current one.
    int SetNbTextLayer(unsigned count);
    // Forces a full redraw of both panes.
    void RedrawPanes();
    // Highest layer whose table in the document is not empty, or -1.
    int GetLastNonEmptyLayer() const;
    // Recomputes the split (the resize layout).
    void RecalcSplit();

    CQuavelonDoc* GetDocument() const { return m_pDocument.get(); }
    CQuavelonView* GetAnalysisView() const { return m_pAnalysisView; }
    CWaveView* GetLayerView() const { return m_pLayerView; }
    CSplitterWnd2* GetSplitter() const { return m_wndSplitter; }

    // Called by the MDI area when this frame becomes the active one (or stops being it).
    void OnMDIActivate(bool activate);

    CSplitterWnd2* m_wndSplitter = nullptr;
    int m_nLowerHeight = 0;
    int m_nLowerMin = 0;
    int m_bSplitterReady = 0;
    int m_nPrimate = 0;
    int m_nSizeWave = 120;
    int m_nSizeTextLayer = 24;
    int m_nNbLayer = 1;
    // File names of the document shown, set by the Load Save page.
    QString m_strSoundFileName;
    QString m_strAlignFileName;
    QString m_strTextFileName;
    QString m_strDataFileName;
    QString m_strOtherFileName;
    QString m_strFolderName;
    QString m_strFileStem; // the current path without its file name's extension
    QRect m_rcActivated;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Reads the layout values (language-lab mode when the sheet shows page 20).
    void ReadLayoutValues();
    // Creates the two panes; false when one cannot be made.
    bool CreatePanes();

    std::unique_ptr<CQuavelonDoc> m_pDocument;
    CQuavelonView* m_pAnalysisView = nullptr;
    CWaveView* m_pLayerView = nullptr;
};
