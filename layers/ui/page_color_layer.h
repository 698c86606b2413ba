#pragma once
// The "Layer" page: names, colours, font, the "Text", "View" and "Tag" flags and the tag category
// of the 96 layers of the lower pane. The list's texts are the working form of the names, colour
// and category; every edit is written into the pane at once and the pane is redrawn.
#include <QColor>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/ui/link_registry.h"
#include "app/ui/links/layer_properties_link.h"
#include "app/ui/setup_page.h"

class CWaveView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

class CPageColorLayer : public CSetupPage, public ILayerPropertiesLink {
    Q_OBJECT
public:
    explicit CPageColorLayer(QWidget* parent = nullptr);
    ~CPageColorLayer() override;

    static const QString kMsgSelectLayer;
    enum Column : int {
        COL_LAYER,
        COL_TITLE,
        COL_ID,
        COL_SHORT,
        COL_COLOR,
        COL_FONT,
        COL_RANK,
        COL_TAG,
        COL_CATEGORY,
        COL_BACKCOLOR,
        COL_TEXTCOLOR,
        COLUMN_COUNT
    };

    // The pane the page edits; without one set, the active layer pane.
    void SetPane(CWaveView* pane) { m_pPane = pane; }
    CWaveView* Pane() const;

    // The page most recently made that still exists (the tag dialog keeps it in step), or null.
    static CPageColorLayer* Live();
    // A category typed or loaded elsewhere for layer `row` of the pane: it becomes the row's
    // column 8, is written into the layer unless the page is held, and the row is selected. False
    // when the page does not show that pane's rows.
    bool SetRowCategory(CWaveView* pane, int row, const QString& category);

    void FillLayerList();
    void SelectLayerRow(int row);
    int SelectedRow() const { return m_nSelectedRow; }
    void UpdateLayerFromRow(int row, int keepColour);
    // A layer button of pane changed the Short name, Rank or Tag of layer: its line shows them, is
    // written back into the layer (colour kept) and selected. The line's other texts are taken from
    // the layer first, so that nothing older than the layer is written into it. False when the page
    // does not show that pane's layers.
    bool TakeLayerButtonChange(CWaveView* pane, int layer) override;
    void HoldLayerLines() override { m_bHold = true; }
    // The line of a layer whose properties a transfer rewrote takes the layer's title, identifier,
    // short name, colour and category, and is written back through UpdateLayerFromRow (row, 1).
    void TakeTransferredLayer(CWaveView* pane, int layer) override;
    // A press on a layer row while the colour sheet is shown selects the layer's line.
    void OnLayerRowPressed(CWaveView& view, int row, int layer) override;
    // "RGB(r,g,b)" -> 0x00BBGGRR; each number is clamped to 0..255, a missing one reads 0, an empty
    // text gives white.
    static uint32_t ParseRgb(const QString& text);
    static QString FormatRgb(uint32_t colour);
    // Background and text colours (0x00BBGGRR) of a row for the layer's flags.
    static void RowColours(int view, int rank, int tag, uint32_t& back, uint32_t& text);

    // Handlers.
    void OnListDoubleClick();
    void OnTextChanged(int column, const QString& text);
    void OnColor();
    void OnTextColor();
    void OnBold(bool on);
    void OnItalic(bool on);
    void OnUnderline(bool on);
    void OnFontSize(int height);
    void OnFontFace(const QString& face);
    void OnRankCheck(bool on);
    void OnViewCheck(bool on);
    void OnTagCheck(bool on);
    void OnDisplayedLayers(int count);
    void OnDefault();
    // "-> Align": the Align page rebuilds its aligned text from the layers, shows its text window
    // and becomes the active setup page.
    void OnAlign();
    // The list ends 200 pixels above `height` (the page's height).
    void ResizeControls(int height);
    // The open label editor's layer list and the Tables page's lists follow the layers' flags.
    void RefreshEditorAndLists();

    // The colour dialog; tests replace it. Returns the choice, or nothing when cancelled.
    std::function<std::optional<QColor>(const QColor& initial)> m_colorChooser;

    QTableWidget* List() const { return m_list; }
    QLineEdit* TitleEdit() const { return m_title; }
    QLineEdit* IdEdit() const { return m_id; }
    QLineEdit* ShortEdit() const { return m_short; }
    QLineEdit* CategoryEdit() const { return m_category; }
    QCheckBox* RankCheck() const { return m_rank; }
    QCheckBox* ViewCheck() const { return m_view; }
    QCheckBox* TagCheck() const { return m_tag; }
    QComboBox* SizeCombo() const { return m_size; }
    QComboBox* FaceCombo() const { return m_face; }
    QSpinBox* DisplayedLayers() const { return m_nbLayer; }

    // The hold state: while set, edits change only the list's texts.
    bool m_bHold = false;
    bool m_bFreeze = true;

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool TakeRowFromPane(CWaveView* pane, int layer, bool withRank);
    bool NeedsRow();
    void WriteRowTexts(int row);
    void RefreshPaneRows(bool remap);
    void ShowSwatches();
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);

    CWaveView* m_pPane = nullptr;
    int m_nSelectedRow = -1;
    bool m_bFilling = false;
    QTableWidget* m_list = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_id = nullptr;
    QLineEdit* m_short = nullptr;
    QLineEdit* m_category = nullptr;
    QPushButton* m_colorButton = nullptr;
    QPushButton* m_textColorButton = nullptr;
    QWidget* m_swatch = nullptr;
    QWidget* m_textSwatch = nullptr;
    QComboBox* m_face = nullptr;
    QComboBox* m_size = nullptr;
    QPushButton* m_bold = nullptr;
    QPushButton* m_italic = nullptr;
    QPushButton* m_underline = nullptr;
    QCheckBox* m_rank = nullptr;
    QCheckBox* m_view = nullptr;
    QCheckBox* m_tag = nullptr;
    QCheckBox* m_freeze = nullptr;
    QSpinBox* m_nbLayer = nullptr;
    QPushButton* m_default = nullptr;
    QPushButton* m_align = nullptr;
    CLinkOffer<ILayerPropertiesLink> m_layerPropertiesLinkOffer{this};
};
