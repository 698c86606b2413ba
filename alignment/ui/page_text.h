#pragma once
// The Text page: texts placed on the analysis display as text items (created from the text window,
// edited, aligned, resized and deleted), a layer's segments brought onto the screen as items and
// back, the band-pass settings of the segmentation and the choice of its text layer.
#include <QPoint>
#include <QTextEdit>
#include <array>
#include <functional>
#include <vector>

#include "alignment/text_item.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/text_link.h"
#include "app/ui/setup_page.h"

class CCharacterMap;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QSlider;
class QSpinBox;
class QPushButton;
class QWidget;

// The text window of the page: releasing the left button in it prepares an item from the selection
// and leaves it pending until the user clicks in the analysis pane.
class CTextEdit : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;
signals:
    void leftButtonReleased();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class CPageText : public CSetupPage, public ITextPageLink {
    Q_OBJECT
public:
    explicit CPageText(QWidget* parent = nullptr);
    ~CPageText() override;
    void ShowTextPage() override;
    // Ctrl over the layer pane toggles SyncSegments and the page's "Sync seg" box.
    bool OnLayerKey(CWaveView& view, int key, Qt::KeyboardModifiers modifiers) override;
    // A press on a layer row chooses its layer in the layer list; a boundary moved by hand clears
    // AutoLimit.
    void OnLayerRowPressed(CWaveView& view, int row, int layer) override;
    void OnLayerBoundaryMoved(CWaveView& view, int row, int segment) override;

    // The analysis pane on this page (page_text_analysis_pane.cpp): a click places the pending text,
    // Ctrl+click selects items, Delete and the right button delete the selected ones; without Ctrl the
    // arrows, Home and End zoom and scroll, Tab plays.
    bool OnAnalysisMousePress(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool OnAnalysisCtrlPress(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool OnAnalysisMouseMove(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool OnAnalysisMouseRelease(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers modifiers) override;
    bool OnAnalysisRightButtonUp(CQuavelonView& view, bool ctrl) override;
    // The "link layers" box follows the layer pane (ITextPageLink).
    void ShowSegmentSync(bool on) override;
    // Takes the segmentation's resolution and pause gap again from the profile (ITextPageLink).
    void ReadSegmentationTiming() override;

    // Control ids of the page.
    enum {
        IDC_BOOKMARK_COLOR_R = 1057,
        IDC_CREATE = 1061,
        IDC_EDIT_ALL = 1071,
        IDC_GROUP_MODE = 1105,
        IDC_LOCK_POSITION = 1106,
        IDC_TEXT_WINDOW = 1107,
        IDC_EDIT = 1109,
        IDC_DELETE = 1111,
        IDC_BOLD = 1112,
        IDC_ITALIC = 1113,
        IDC_UNDERLINE = 1114,
        IDC_LOAD = 1115,
        IDC_CLEAR = 1116,
        IDC_LARGER = 1117,
        IDC_SMALLER = 1118,
        IDC_ALIGN = 1119,
        IDC_FONT = 1136,
        IDC_SIZE = 1138,
        IDC_LAYER = 1141,
        IDC_DOWN = 1239,
        IDC_UP = 1240,
        IDC_POSITION = 1265,
        IDC_NB_PLAYBACK = 1266,
        IDC_PREVIEW = 1305,
        IDC_CHARACTER_MAP = 1306,
        IDC_INPUT_TEXT = 1067, // input radios: the text window, the map's block C0, block C1
        IDC_INPUT_C0 = 1068,
        IDC_INPUT_C1 = 1069,
        IDC_FZERO_UP = 1070,
        IDC_FZERO_DOWN = 1120,
        IDC_CHARACTER_MODE = 2165,
        IDC_WORD_MODE = 2166,
        IDC_MIN_FREQ = 2351,
        IDC_MAX_FREQ = 2352,
        IDC_MIN_FREQ_LABEL = 2355,
        IDC_MAX_FREQ_LABEL = 2356,
        IDC_SOURCE_LENGTH = 32931,
        IDC_SOURCE_LABEL = 2354,
        IDC_TARGET_LENGTH = 2357,
        IDC_TARGET_LABEL = 2358,
        IDC_TEXT_LAYER = 2479,
        IDC_RESOLUTION = 2480,
        IDC_PAUSE_GAP = 2481,
        IDC_VOICE = 2467,
        IDC_SYNC_SEG = 2486,
        IDC_PAUSES = 2502, // "Pauses": the pause items of the shown layers
        IDC_SECTION_LABEL = 2030,
        IDC_SECTION_SLIDER = 2031,
    };

    // --- Item operations (page_text_items.cpp) ---
    // Fills the page font from the controls and the template from the page state; false (template
    // unfilled) when the analysis pane shows no range.
    bool PrepareTextItem(TEXTITEM& item);
    // Makes items from the current text (modes: 0 the text window's selection at a clicked sample, 1
    // the edited item again, 2 m_strCurrentText as one block, 3 m_strCurrentText in the split mode).
    // position 0 stands for the locked position minus 3. Returns the number of items added.
    int CreateTextItem(int mode, int sample, int position);
    // The text of the item under the client point, which becomes the grabbed item; empty when none.
    QString GetTextItemTextAt(int x, int y);
    void SetLockedTextPosition(int x, int y);
    void DeleteTextItem();
    void OnEditItem();
    void OnEditAll();
    // Edit on the item at index i: its playback count cleared or set, or the item made again from
    // its text (it then moves to the end of the array). True when the item is still at index i;
    // an item that cannot be made again stays as it was.
    bool EditItemAt(std::vector<TEXTITEM>& items, size_t i);
    void OnAlignItems();
    void OnResizeItems(bool larger);
    // "Up" (direction 0) and "Dn" (1): the selected items are split into characters and each
    // character is set on the Fo curve the pane shows at its sample, then deselected.
    void OnPlaceOnFZeroCurve(int direction);
    // The input mode: 0 the text window, 1 the character map of block 0 or 1 (the map replaces the
    // window); a click on the map appends its character to the text to place.
    void SetInputMode(int mode, int block);
    void OnCharacterClicked(QChar character);
    // The layer transfer: the segments of layer m_nLayer inside the shown range become items; the items
    // of that layer become its segments.
    void OnLayerToScreen();
    void OnScreenToLayer();
    // The pause items "_" in the gaps of the layers the split frame shows (an undo step first).
    void OnFillPauses();
    void SaveTextWindowState();
    void RestoreTextWindow();
    void SetTextWindowText(const QString& text);
    void SelectLayer(int index);
    void SetAutoLimit(int flag);
    // The text layer of the segmentation (list 2479 shows it when it is in view).
    void SetTextLayer(int layer);
    // "Play" (2501): each segment of the text layer whose speech lies inside the view selection is
    // spoken aloud with the document's voice; the document's sound and layers stay as they are.
    // Escape ends it between segments. Returns the number of segments spoken.
    int OnSpeakLayer();
    // Receives each spoken segment instead of the sound output (tests).
    std::function<void(const QString& text, const std::vector<int16_t>& samples, uint32_t rate)> m_speechSink;
    // "Translate" (2500): layer a + 2 becomes a copy of layer a and layer b + 2 one of layer b, and
    // b + 3 rows are shown (at most 8). Layers that would lose segments are replaced only after a
    // Yes; the layers before stay in the undo bank. False when nothing was copied.
    bool DuplicateLayerPair(int a, int b);
    void OnTranslate() { DuplicateLayerPair(1, 2); }
    // "Navigate through LIMIT sections": the slider, the label and the five buttons, and their state
    // on entry (the Highlight page rebuilds its sections).
    void BuildSectionControls(QWidget* frame);
    void ShowSectionsOnEntry();
    void ShowSectionPosition(int section);
    // A control named by its id ("IDC_<id>"), with its tooltip.
    template <class W> static W* Named(W* widget, int id, const QString& tip = QString())
    {
        widget->setObjectName(QStringLiteral("IDC_%1").arg(id));
        if (!tip.isEmpty())
            widget->setToolTip(tip);
        return widget;
    }

    // The split mode and the items' settings.
    int m_bCharacterMode = 0;
    int m_bGroupMode = 0;
    int m_nLayer = 0;
    int m_bLockPosition = 0;
    int m_nLockedPosition = 50;
    int m_nStereoSide = 0;
    int m_nNbPlayback = 0;
    int m_nCurveType = 0; // curve of new items: 0 Screen, 1 Spectro, 2 Fo, 3 Intensity, 4 Wave
    int m_nInputMode = 0, m_nCharBlock = 0;
    int m_bBookmarkPending = 0;
    int m_bTextPending = 0; // a text was selected in the window and waits for a click in the pane
    int m_nEditedItem = -1;
    int m_nGrabbedItem = -1;
    // A Ctrl press on an item starts a drag of the selected items: where it began, the items as they
    // were, whether the pointer has moved yet, and whether the release deselects the item (a plain
    // Ctrl+click on a selected item).
    bool m_bItemDragPending = false;
    bool m_bItemDragged = false;
    bool m_bDeselectOnRelease = false;
    int m_nPressedItem = -1;
    QPoint m_itemDragStart;
    std::vector<TEXTITEM> m_itemsAtDragStart;
    TEXTITEM m_pendingItem;
    TEXTITEM m_editItem;
    LOGFONTW m_logFont;
    std::array<COLORREF, 4> m_crSlot{0x00FFFF, 0x00FF00, 0xFF0000, 0x0000FF};
    COLORREF m_crCurrent = 0xFF0000;
    int m_nColorSlot = 2;
    QString m_strSavedText, m_strWindowText, m_strCurrentText, m_strFileText;
    int m_nSelStart = 0, m_nSelEnd = 0;
    int m_nSavedSelStart = 0, m_nSavedSelEnd = 0, m_nSavedLine = 0;

    // Segmentation settings kept in the profile section "Text".
    int m_nTextLayer = 0;
    int m_nBandPassMinFreq = 500;
    int m_nBandPassMaxFreq = 8000;
    int m_nSourceLogNbPoint = 8, m_nTargetLogNbPoint = 8;
    int m_nSourceNbPoint = 256, m_nTargetNbPoint = 256;
    int m_nSourceRate = 22050, m_nTargetRate = 22050;
    int m_bAutoLimit = 0;
    // The alignment's frame step and shortest boundary-moving pause (ms), kept in "Synthesis".
    int m_nResolution = 10, m_nPauseGap = 100;
    // Block playback: "Play" (1659) plays the analysis pane's selection, at m_nSlowSpeed percent with
    // the pitch kept while "Slow" (1663, the document's slow-playback flag) is on. Returns false when
    // there is no selection or nothing could play.
    bool OnPlayBlock();
    int m_nSlowSpeed = 50;
    // "Seg": the text layer aligned through the document's voice with the page's settings; with the
    // automatic prosodic structure on, Ctrl reloads the lexicon and the grammar afterwards.
    void OnSegmentTextLayer();
    int m_bSegmentationExpanded = 0, m_bScreenExpanded = 0, m_bNavigateExpanded = 0;

    // The band-pass limits while a slider is dragged: the minimum stays 1000 Hz below the maximum and
    // the maximum 1000 Hz above the minimum, both rounded down to 100 Hz.
    static int ClampBandPassMin(int position, int maxFreq);
    static int ClampBandPassMax(int position, int minFreq);
    // "Source: %u ms" of a window of 2^logPoints samples at the rate (at least 1 ms).
    static int WindowMilliseconds(int logPoints, int rate);

    // For tests: the file dialog of Load; returns the chosen path or empty.
    std::function<QString()> m_chooseFile;
    CTextEdit* TextWindow() const { return m_textEdit; }

    // The face given to new items when the default face is not installed: the family the font
    // matcher chooses for it.
    static QString DefaultFaceName();

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void BuildControls();
    void FillLayerLists();
    void OnLoadText();
    void UpdateSwatches();
    void UpdateFrequencyLabels();
    void OnTextWindowReleased();
    void InvalidatePreview();
    QFont ItemFont(const TEXTITEM& item, int clientHeight) const;

    CTextEdit* m_textEdit = nullptr;
    QComboBox* m_fontList = nullptr;
    QComboBox* m_sizeList = nullptr;
    QPushButton* m_bold = nullptr;
    QPushButton* m_italic = nullptr;
    QPushButton* m_underline = nullptr;
    QPushButton* m_lockCheck = nullptr;
    QSpinBox* m_positionSpin = nullptr;
    QSpinBox* m_playbackSpin = nullptr;
    QButtonGroup* m_colorGroup = nullptr;
    QButtonGroup* m_modeGroup = nullptr;
    std::array<QLabel*, 4> m_swatches{};
    QComboBox* m_layerList = nullptr;
    QComboBox* m_textLayerList = nullptr;
    QComboBox* m_voiceList = nullptr;
    QSpinBox* m_resolutionSpin = nullptr;
    QSpinBox* m_pauseGapSpin = nullptr;
    QCheckBox* m_slowCheck = nullptr;
    QSlider* m_slowSlider = nullptr;
    QLabel* m_slowLabel = nullptr;
    void ShowSlowControls();
    QSlider* m_minFreq = nullptr;
    QSlider* m_maxFreq = nullptr;
    QLabel* m_minFreqLabel = nullptr;
    QLabel* m_maxFreqLabel = nullptr;
    QSlider* m_sourceSlider = nullptr;
    QSlider* m_targetSlider = nullptr;
    QLabel* m_sourceLabel = nullptr;
    QLabel* m_targetLabel = nullptr;
    QLabel* m_preview = nullptr;
    CCharacterMap* m_charMap = nullptr;
    QButtonGroup* m_inputGroup = nullptr;
    QButtonGroup* m_curveGroup = nullptr;
    CLinkOffer<ITextPageLink> m_textLinkOffer{this};
};
