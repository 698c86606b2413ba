#pragma once
// The Print page: what is printed (the shown screen, the whole sound, a time range with a layer, or
// the highlights), how many pictures a page holds and their size, orientation and alignment, the
// page header and footer; it starts printing, page set-up and abort. The options live with the
// analysis pane (CPanePrintState); the page keeps only its layer choice.
#include <QPointer>
#include <functional>

#include "app/ui/link_registry.h"
#include "app/ui/links/screen_image_link.h"
#include "app/ui/setup_page.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QSpinBox;
class CQuavelonView;

class CPagePrint : public CSetupPage, public IScreenImageLink {
    Q_OBJECT
public:
    enum : int {
        IDC_ALL = 1091, IDC_LAYER = 1092, IDC_HIGHLIGHTED = 1093, IDC_SCREEN = 1094,
        IDC_LEFT_CHANNEL = 1397, IDC_RIGHT_CHANNEL = 1398,
        IDC_PORTRAIT = 1401, IDC_LANDSCAPE = 1402,
        IDC_ALIGN_LEFT = 1403, IDC_ALIGN_RIGHT = 1404, IDC_ALIGN_CENTER = 1405,
        IDC_ALIGN_UP = 1416, IDC_ALIGN_MID = 1417, IDC_ALIGN_DOWN = 1418,
        IDC_START = 1451, IDC_END = 1172, IDC_DURATION = 1174,
        IDC_ROWS = 1178, IDC_WIDTH_PERCENT = 1180, IDC_HEIGHT_PERCENT = 1182,
        IDC_INVERT = 1106, IDC_SHOW_SCREEN = 1107, IDC_SHOW_WAVE = 1108, IDC_SHOW_TEXT = 1109,
        IDC_HEADER = 1176, IDC_FOOTER = 1177,
        IDC_PREVIEW = 1293, IDC_PRINT = 1294, IDC_ABORT = 1295, IDC_SETUP = 1296,
        IDC_LAYER_COMBO = 2616, IDC_OPTIONS_FRAME = 2617, IDC_SHOW_OPTIONS = 2618,
    };

    explicit CPagePrint(QWidget* parent = nullptr);
    ~CPagePrint() override;

    // The action of the Print and Preview buttons on a pane; tests print to a file instead of
    // opening the dialogs. Null restores the dialogs.
    using PrintAction = std::function<void(CQuavelonView& view)>;
    static void SetPrintAction(PrintAction action);
    static void SetPreviewAction(PrintAction action);
    // The action of the File menu's "&Print..." (the direct path); tests print to a file.
    static void SetFilePrintAction(PrintAction action);

    // The pane's print commands: "&Print..." prints the panes directly after the print dialog;
    // "Print Pre&view" shows this page with its Print button disabled while the preview runs.
    static void OnFilePrintCommand();
    static void OnPrintPreviewCommand();

    // Writes the image duration (samples at the sound's rate) in milliseconds into edit 1174.
    void ShowDuration(uint32_t samples);

    // IScreenImageLink on the active panes.
    bool SaveScreenImage(const QString& name, int format) override;
    bool SaveImageWithSound(const QString& base, int format, bool withSound) override;
    bool SaveSpectroAreaImage(const QString& name, int format) override;
    bool SaveShownRangeImage(bool askName) override;
    bool SaveSpectroAreaImageAs(bool region) override;
    void SetImageFormat(int format) override;
    int ImageFormat() const override;

    int m_nSelectedLayer = 0;
    // The page's option groups are unfolded (button 2618; profile "Print", "Screen").
    int m_bShowOptions = 0;
    void ShowOptions(bool show);

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void OnScope(int scope);
    void OnStartEndChanged();
    void EnableRangeControls(bool on);
    QAbstractButton* Button(int id) const;
    QSpinBox* Spin(int id) const;

    QLineEdit* m_header = nullptr;
    QLineEdit* m_footer = nullptr;
    QComboBox* m_layers = nullptr;
    bool m_bLoading = false;
    CLinkOffer<IScreenImageLink> m_imageOffer{this};
};
