#pragma once
// The Smoothing page's Fo post-processing controls: the three voicing thresholds, the two ways of
// joining the Fo values ("Interpolation", a running smoother; "Dynamic", the least-jump path) with
// their sliders and the smoother ranks, the methods and windows of the checks around voicing
// transitions, "All" and "Default".
//
// The controls keep no copies of analysis settings: they read and write the active sound buffer's
// applied settings and the analysis pane's post-processing switches. After each change the applied
// settings are captured into the sound's current-range record and, with "All" checked, into the
// global record the display reads; releasing a slider then recomputes the shown Fo.
#include <QWidget>
#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTimer;
class CAudioBuffer;
class CQuavelonView;
class CFoCheckGroup;

class CFoSmoothingGroup : public QWidget {
    Q_OBJECT
public:
    // check: the page's Fo quality check, which follows the smoothing kind and strength.
    CFoSmoothingGroup(CFoCheckGroup* check, QWidget* parent = nullptr);

    // Reads every control from the active sound and analysis pane (entering the page).
    void LoadControls();
    // "Default": the settings of a new sound, the Fo check's and the transitions' defaults.
    void RestoreDefaults();
    // Recomputes the shown range's Fo when "All" is checked and the pane shows Fo, then repaints the
    // pane. Nothing without a document and analysis pane.
    void RefreshAfterChange();

    bool AllOn() const { return m_bAll; }
    void SetAll(bool on);
    // "Interpolation" (0) or "Dynamic" (1); repaints the pane when "All" is checked.
    void SetSmoothingKind(int kind);
    // Focus on a rank edit (0 "Interpolation", 1 "Group"): the first focus gives rank 1, a second
    // within a second rank 2; the other edit takes the old rank when it held the new one.
    void OnRankFocus(int which);

signals:
    // After "Default": the page puts back the settings it holds itself.
    void DefaultsRestored();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Target {
        CAudioBuffer& audio;
        CQuavelonView& pane;
    };
    enum class Column { Voicing, Interpolation, Dynamic };
    struct SliderRow {
        QSlider* slider = nullptr;
        QLabel* readout = nullptr;
        Column column = Column::Voicing;
        bool inverted = false; // shows maximum - setting
        std::function<int(const Target&)> get;
        std::function<void(const Target&, int)> set;
        QString format; // "%1" replaced by the value
    };
    void AddSlider(class QGridLayout* grid, int row, int id, const QString& label, const QString& tip,
                   Column column, bool inverted, int minimum, int maximum, const QString& format,
                   std::function<int(const Target&)> get, std::function<void(const Target&, int)> set);
    void OnSliderMoved(size_t index, int position);
    // Captures the applied settings into the current-range record, and into the global one with
    // "All" checked.
    void CaptureSettings(CAudioBuffer& audio) const;
    void EnableKindControls();
    void ShowRanks(const CAudioBuffer& audio);
    void LoadTransitions(const CQuavelonView& pane);

    CFoCheckGroup* m_pCheck = nullptr;
    std::vector<SliderRow> m_sliders;
    std::vector<QWidget*> m_kindLabels[2]; // labels of the Interpolation / Dynamic columns
    QCheckBox* m_pAll = nullptr;
    QRadioButton* m_pKind[2] = {};
    QLineEdit* m_pRank[3] = {};
    QTimer* m_pRankTimer = nullptr;
    QCheckBox* m_pTransition = nullptr;
    QComboBox* m_pTransitionMethod[2] = {};
    QButtonGroup* m_pTransitionRadios[2] = {};
    QSpinBox* m_pTransitionMs[2] = {};
    bool m_bAll = true;
    bool m_bLoading = false;
};
