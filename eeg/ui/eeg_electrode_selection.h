#pragma once
// The modeless "Electrode selection" dialog of an EEG set: a head seen from above with the 75
// electrodes of the extended 10-20 system (a check button and a name label each), electrode maps,
// two electrode groups that become the two channel lists, and the EEG fields of the document.
#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "eeg/electrode_map.h"
#include "eeg/head_map.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QRadioButton;
class QSpinBox;
class CQuavelonDoc;

// Group colour values: group 1 is drawn blue, group 2 red.
constexpr unsigned kEegGroup1Colour = 0xFF0000;
constexpr unsigned kEegGroup2Colour = 0x0000FF;

struct ELECTRODE {
    int index = 0;
    int buttonId = 0;
    int labelId = 0;
    QString name;
    unsigned colour = kEegGroup1Colour;
    int selected = 0;
};

class CSelectionEEGHead : public QDialog {
    Q_OBJECT
public:
    explicit CSelectionEEGHead(CQuavelonDoc* doc, QWidget* parent = nullptr);

    void OnElectrodeClick(int id, Qt::KeyboardModifiers modifiers);
    void OnValidate();
    void OnMatchList();
    void OnClearNames();
    void OnShowList();
    void OnGroup(int group);
    void OnChangeTrial();
    void OnChangeChannel();
    void OnLoadMapping();
    void OnSaveMapping();
    void OnLoadData();
    // Reads a map file into the buttons and labels; false when it cannot be read.
    bool LoadMap(const QString& path);

    QCheckBox* Button(int index) const { return m_buttons[size_t(index)]; }
    QLabel* Label(int index) const { return m_labels[size_t(index)]; }
    QLineEdit* AssignField() const { return m_editAssign; }
    // Number of checked electrodes of a group colour.
    int CountGroup(unsigned colour) const;
    // "Show spectro" (2445): the head map in power mode in place of the electrode buttons, or back.
    void OnShowSpectro();
    // "Hide EEG tracks" (2444): hides the tracks over the analysis pane, or shows them again; the pane
    // keeps the palette spectrogram while the power map is shown, else none.
    void OnShowTracks();
    // "ICA color" (2461), "Trial color" (2450), "Channel color" (2452): the colour of the current
    // group's component, trial or channel tracks, chosen from the current one; the swatches show them.
    enum TrackColourKind { kIcaColour, kTrialColour, kChannelColour };
    void OnTrackColour(TrackColourKind kind);
    // Chooses a colour starting from the one given; nothing when cancelled. Replaceable in tests.
    std::function<std::optional<QColor>(const QColor& initial)> m_colorChooser;
    // The spectral display of the analysis pane: 0 Fourier, 1 cross-spectral (needs both groups),
    // 2 inter-trial coherence (needs exactly one group-1 electrode and no group 2). A refused mode
    // is reported and the pane keeps its mode.
    void OnSpectralMode(int mode);
    // "ICA" (2457): the group-1 channels separated into independent components, kept in the
    // document's EEG set; the ICA field shows the number made.
    void OnIca();
    // The pointer readouts: the frequency under the pointer (2463) and its time (2464).
    void ShowPointerReadouts(int frequency, uint32_t sample, uint32_t rate);
    // The value (2454) and the label (2455) of the EEG track under the pointer.
    void ShowValueReadouts(const QString& value, const QString& label);
    // "Select all" (2360): checks all 75 electrodes, or clears them all ("Clear"), and revalidates
    // after the usual delay; clearing first rebuilds the display sound without a list change.
    void OnSelectAll();
    // "2nd set" (2449): the display sound with the second group on its right channel, or without it.
    void OnSecondSet();
    // "Show list 2" (2368) has no action.
    void OnShowList2() {}
    // Shows the map (power map or computed similarity) or the electrode buttons, and repaints.
    void UpdateHeadMap();
    // Places the electrodes and labels for the head area's size, and the map's cells with them.
    void LayOutHead();
    // Paints the head area: the outline under the buttons, or the map of the document's values.
    void PaintHead(QPainter& painter);
    // Electrode centres in pixels of the head area, in table order, and the head outline.
    const std::vector<eeg::HeadPoint>& ElectrodeCentres() const { return m_centres; }
    const eeg::HeadEllipse& HeadOutline() const { return m_outline; }
    QWidget* HeadArea() const { return m_head; }

    std::vector<ELECTRODE> m_aElectrode;
    unsigned m_crGroup = kEegGroup1Colour;
    std::vector<int> m_anGroup1, m_anGroup2;
    int m_nGroup1 = 0, m_nGroup2 = 0;
    int m_nChannel = 0, m_nTrial = 0, m_nIcaCount = 0;
    QString m_strMapPath;
    QString m_strAssign;
    int m_bMapLoaded = 0;
    int m_bTracksShown = 0;
    int m_bListHidden = 1;
    int m_bAllSelected = 0;
    int m_bMatched = 0;
    int m_bPowerMap = 0;       // the head map shows spectral levels
    int m_bSimilarityDone = 0; // a similarity map was computed since the last change
    QTimer m_timer; // revalidation, 3 s after the last change

private:
    void RepaintLabel(int index);
    void RefreshFields();
    QStringList ListItems() const;

    QPointer<CQuavelonDoc> m_pDoc;
    QWidget* m_head = nullptr;
    QPushButton* m_buttonSpectro = nullptr;
    QPushButton* m_buttonTracks = nullptr;
    std::array<QLabel*, 3> m_swatches{}; // ICA, trial and channel colours of the current group
    void PaintSwatches();
    int TrackColourIndex(TrackColourKind kind) const;
    std::vector<eeg::HeadPoint> m_centres;
    eeg::HeadEllipse m_outline;
    std::vector<int> m_cells; // the electrodes' cells, computed on the first map painted
    std::array<QCheckBox*, eeg::kElectrodeCount> m_buttons{};
    std::array<QLabel*, eeg::kElectrodeCount> m_labels{};
    QLineEdit* m_editAssign = nullptr;
    QLineEdit* m_editRate = nullptr;
    QSpinBox* m_editTrial = nullptr;
    QSpinBox* m_editChannel = nullptr;
    QPushButton* m_buttonMatch = nullptr;
    QPushButton* m_buttonShowList = nullptr;
    QRadioButton* m_radioGroup1 = nullptr;
    QRadioButton* m_radioGroup2 = nullptr;
    std::array<QRadioButton*, 4> m_radioSpectral{}; // Fourier, cross-spectral, ITC, ICA
    QSpinBox* m_editIca = nullptr;
    QLineEdit* m_editSpectroFrequency = nullptr;
    QLineEdit* m_editSpectroTime = nullptr;
    QLineEdit* m_editValue = nullptr;
    QLineEdit* m_editLabel = nullptr;
    QPushButton* m_buttonSelectAll = nullptr;
};
