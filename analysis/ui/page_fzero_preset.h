#pragma once
// The Fo preset tab of the Fo page's sheet: what the Fo preset method returns — no Fo ("Null"), the
// creak test pattern of 90 Hz and 110 Hz alternating every 25 ms ("Creak"), or a Fo track imported
// from a Praat Pitch text file (".Pitch"). The sound buffer keeps the imported track (the one the Fo
// preset method reads); the panel shows the chosen preset: a flat line, the square wave, or the
// imported track around the analysis pane's cursor.
#include "analysis/ui/page_fzero_method.h"

class QAbstractButton;
class QButtonGroup;

class CPageFZeroNull : public CFoMethodPage {
    Q_OBJECT
public:
    explicit CPageFZeroNull(CPageFzero* host, QWidget* parent = nullptr);

    // Asks for a Praat Pitch file and imports it as the preset track. False when the dialog was
    // cancelled or the file was refused (the message says why; the track kept is the previous one).
    bool ImportPraatPitch();
    // Draws the preset the sound buffer's FZeroPreset names, and remembers it as the display state.
    void DrawPresetPreview();

    // Whether the sound buffer holds an imported track with frames.
    bool TrackLoaded() const;

    // Panel state.
    int m_nDisplayState = 0; // the preset the panel drew last (0, 1 or 2)
    int m_nTimeZoom = 5;     // milliseconds per pixel
    int m_nScaleMin = 0;     // Fo scale minimum (narrows the divisor only)
    int m_nScaleMax = 500;   // Fo scale maximum
    bool m_bCancelled = false; // the last file dialog of the page was cancelled

protected:
    bool DoDataExchange(bool save) override;
    void BuildOwnControls(QVBoxLayout* layout) override;
    void RegisterTooltips() override {}
    // The pane moved the cursor over the sound (Alt up): follow the preset in force there and draw it.
    void AfterPreview() override;
    void OnDefault() override;
    unsigned* CurveColor(CQuavelonView& view) override;

private:
    void OnPreset(int preset);
    void OnPitchPreset();
    void OnBar(bool zoom, int value);
    void ShowFileName();

    QButtonGroup* m_pRadios = nullptr;
    QScrollBar* m_pZoomLeft = nullptr;
    QScrollBar* m_pScaleRight = nullptr;
    QLineEdit* m_pFileName = nullptr;
};
