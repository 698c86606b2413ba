#pragma once
// The inner pages of the colour sheet that edit the analysis pane's curves and the general screen
// settings: Fo, Intensity, Wave, Screen, Time and the extra channels ("RIFF"). Like every setting
// page they keep no copies: entering a page loads its controls from the active panes, the split
// frame and the document, and each control writes its owner's field at once and redraws.
//
// Controls carry the object name "IDC_<id>" of their control id, so that tests and the sheet's
// layout code reach them by id.
#include <QColor>
#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "app/ui/link_registry.h"
#include "app/ui/links/color_fzero_link.h"
#include "app/ui/setup_page.h"
#include "display/analysis_pane_settings.h"
#include "display/wave_offsets.h"

class CQuavelonDoc;
class QRadioButton;
class CQuavelonView;
class CSplitFrame;
class CWaveView;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTimer;

// What the colour tabs share: controls bound to a field of one of the active owners.
class CPageColorTab : public CSetupPage {
    Q_OBJECT
public:
    CPageColorTab(const QString& caption, const QString& pageKey, QWidget* parent = nullptr);

    // The colour dialog; tests replace it. Returns the choice, or nothing when cancelled.
    std::function<std::optional<QColor>(const QColor& initial)> m_colorChooser;

    // A field of an owner reached at the time of the call; null when that owner is not there.
    using IntField = std::function<int*()>;
    using ColorField = std::function<COLORREF*()>;
    using Action = std::function<void()>;

    // A field of the active analysis pane's settings.
    static IntField PaneInt(int CAnalysisPaneSettings::*member);
    static ColorField PaneColor(COLORREF CAnalysisPaneSettings::*member);
    // The active analysis pane redrawn (full repaint).
    static void RedrawPane();
    // The same, then the layer pane's waveform strip repainted.
    static void RedrawPaneAndStrip();

    static QColor ToQColor(COLORREF c);
    static COLORREF FromQColor(const QColor& c);
    // Integer of a text as a scanning read takes it: its leading digits, 0 when there are none.
    static int LeadingInt(const QString& text);

    // Reloads the controls from their owners (what entering the page does).
    void Reload();

protected:
    bool DoDataExchange(bool save) override;
    // After the controls are loaded: the page's own enabling rules.
    virtual void AfterLoad(CQuavelonView& view, bool stereo) {}

    QCheckBox* AddCheck(QGridLayout* grid, int row, int column, int id, const QString& caption,
                        IntField field, Action after = RedrawPane);
    QSpinBox* AddSpin(QGridLayout* grid, int row, int column, int id, const QString& caption, int min,
                      int max, IntField field, Action after = RedrawPane);
    // A vertical slider with its value label above. While dragged the field follows and the label is
    // rewritten; at the release (or a step by key or wheel) `released` runs with the position.
    QSlider* AddSlider(QGridLayout* grid, int row, int column, int id, int labelId, const QString& caption,
                       int min, int max, int tick, IntField field, std::function<QString(int)> format,
                       std::function<void(int)> released, Action moved = {});
    // A colour button: the dialog opens on `get`, OK hands the colour to `set`, then `after`.
    QPushButton* AddColor(QGridLayout* grid, int row, int column, int id, const QString& caption,
                          std::function<COLORREF()> get, std::function<void(COLORREF)> set,
                          Action after = RedrawPane);
    QPushButton* AddColor(QGridLayout* grid, int row, int column, int id, const QString& caption,
                          ColorField field, Action after = RedrawPane);
    QPushButton* AddButton(QGridLayout* grid, int row, int column, int id, const QString& caption,
                           Action action);

    // Gives the controls of those ids the tooltip (the pages' main controls say "Test").
    void SetTips(std::initializer_list<int> ids, const QString& tip = QStringLiteral("Test"));

    // Runs a loader whenever the page loads its controls (signals of the controls blocked).
    void AddLoader(std::function<void()> loader) { m_loaders.push_back(std::move(loader)); }
    bool Loading() const { return m_bLoading; }

private:
    std::vector<std::function<void()>> m_loaders;
    bool m_bLoading = false;
};

// Tab 0 "Fo": the two Fo curves.
class CPageColorFZero : public CPageColorTab, public IColorFZeroPageLink {
    Q_OBJECT
public:
    explicit CPageColorFZero(QWidget* parent = nullptr);
    // Checks "Automatic" on the page (when one is open) and sets the pane's automatic Fo scale; no
    // redraw. Called where the display switches the Fo scale back to automatic.
    static void SetAutoMode(CQuavelonView* view);
    void OnDefault();
    void ReloadFoColours() override { Reload(); }
    void ShowFoAutomatic() override { SetAutoMode(nullptr); }

protected:
    void OnInitDialog() override;
    void AfterLoad(CQuavelonView& view, bool stereo) override;

private:
    void SliderMoved();
    void SliderReleased(int CAnalysisPaneSettings::*fzero, int CAnalysisPaneSettings::*time, int position);
    QString SizeLabel(int size) const;
    QCheckBox* m_automatic = nullptr;
    QCheckBox* m_second = nullptr;
    CLinkOffer<IColorFZeroPageLink> m_colorFZeroLinkOffer{this};
};

// Tab 1 "Intensity".
class CPageColorIntensity : public CPageColorTab {
    Q_OBJECT
public:
    explicit CPageColorIntensity(QWidget* parent = nullptr);
    void OnDefault();

protected:
    void OnInitDialog() override;
    void AfterLoad(CQuavelonView& view, bool stereo) override;

private:
    QCheckBox* m_second = nullptr;
};

// Tab 2 "Wave": the waveform trace and the DC offsets of the samples.
class CPageColorWave : public CPageColorTab {
    Q_OBJECT
public:
    explicit CPageColorWave(QWidget* parent = nullptr);
    // Restores the family's defaults; the samples lose the offsets the sliders gave them.
    void OnDefault();
    // The offset sliders' release: the samples carry the new offsets instead of the applied ones.
    void ApplyOffsets(bool left);

protected:
    void OnInitDialog() override;
    void AfterLoad(CQuavelonView& view, bool stereo) override;

private:
    QCheckBox* m_second = nullptr;
    CWaveOffsetKeeper m_offsets;
};

// Tab 3 "Screen": the general display preferences of both panes and the split frame.
class CPageColorScreen : public CPageColorTab {
    Q_OBJECT
public:
    explicit CPageColorScreen(QWidget* parent = nullptr);
    void OnDefault();
    // Moves one channel of a stereo sound by 50 ms (later or earlier); the samples that leave one
    // end come back at the other. False when nothing was moved.
    bool ShiftChannel(int channel, bool later);
    // Both panes repainted after a settings change, 500 ms after the last one.
    void StartRepaintTimer();
    // "Normalize": asks for a file and decodes every file of its type in its folder into the sound,
    // in listing order; the sound then holds the last one. False when nothing was decoded to the end
    // (cancelled, no file, Escape, or a file the decoder refused, which stops the batch).
    bool OnNormalize();
    // The names "Normalize" decodes: the folder's entries matching "*.<extension>" whose upper-cased
    // names contain the upper-cased extension, and its sub-folders matching the pattern, by name.
    static QStringList ListBatchFiles(const QString& folder, const QString& extension);
    const QStringList& BatchFiles() const { return m_batchFiles; }
    static const QString kNormalizeFilter;
    // The language-lab bar's eight take colours (profile "Screen", "PlayColor0".."PlayColor7").
    static COLORREF PlayColor(int take);
    // The hidden age buttons of the text-to-speech voice and the age attribute each one sets.
    struct VoiceAgeButton {
        int id;
        const char* caption;
        const char* attribute;
    };
    static const VoiceAgeButton kVoiceAgeButtons[3];

protected:
    void OnInitDialog() override;
    void AfterLoad(CQuavelonView& view, bool stereo) override;

private:
    void SetVisibleLayers(int count);
    void SetDefaultDuration(int seconds);
    void BuildHiddenControls();
    // "Default" with "Default colors": the Annotation page's contour colours and widths and the
    // Synthesis page's segment colours go back to their defaults.
    void ResetContourAndSegmentColours();
    QComboBox* m_voices = nullptr;
    QRadioButton* m_male = nullptr;
    QRadioButton* m_female = nullptr;
    std::vector<QRadioButton*> m_ages;
    QSpinBox* m_visible = nullptr;
    QSpinBox* m_duration = nullptr;
    QTimer* m_repaint = nullptr;
    QStringList m_batchFiles;
};

// Tab 5 "Time": the curve of the durations between segmentation marks.
class CPageColorTime : public CPageColorTab {
    Q_OBJECT
public:
    explicit CPageColorTime(QWidget* parent = nullptr);
    void OnDefault();

protected:
    void OnInitDialog() override;
    void AfterLoad(CQuavelonView& view, bool stereo) override;

private:
    std::vector<QWidget*> m_right;
};

// Tab 6 "RIFF": the extra signal channels 1..4.
class CPageColorSubglottal : public CPageColorTab {
    Q_OBJECT
public:
    explicit CPageColorSubglottal(QWidget* parent = nullptr);
    void OnDefault();
    // Writes the duration of the analysis pane's selection into the "Block duration" field.
    void ShowSelectionDuration();
    // The same on the colour sheet's RIFF tab, when the sheet has been built (the analysis pane's
    // pointer moves while the display-colour page is shown).
    static void ShowSelectionDurationOnTab();
    int m_bSyncScales = 0; // "Sync scales": kept for the page, read by no drawing

protected:
    void OnInitDialog() override;
    void AfterLoad(CQuavelonView& view, bool stereo) override;

private:
    std::vector<QWidget*> m_groupControls[4];
    QWidget* m_swatch[4] = {};
    QLineEdit* m_duration = nullptr;
};
