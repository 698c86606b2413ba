#pragma once
// The Tools page: the model/student comparison between the language lab's two windows (model
// segments and their measures, the spectral change curve, the alignment of the student's frames with
// the model's) and the teaching file of the model's segment measures.
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <vector>

#include "annotation/highlight.h"
#include "app/ui/setup_page.h"
#include "lessons/lab_comparison.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSlider;
class CQuavelonDoc;
class CSplitFrame;

enum AnalysisToolsControl : int {
    IDC_TOOLS_RECORD = 1459,
    IDC_TOOLS_SAVE = 1460,
    IDC_TOOLS_SHOW_MODEL = 1461,
    IDC_TOOLS_RESULT = 1462,
    IDC_TOOLS_PLAY_STUDENT = 1463,
    IDC_TOOLS_SET = 1464,
    IDC_TOOLS_STOP_STUDENT = 1465,
    IDC_TOOLS_PREVIOUS = 1466,
    IDC_TOOLS_PLAY_MODEL = 1467,
    IDC_TOOLS_STOP_MODEL = 1468,
    IDC_TOOLS_SLOW_MODEL = 1469,
    IDC_TOOLS_LOAD = 1470,
    IDC_TOOLS_DIRECTORY = 1471,
    IDC_TOOLS_NEXT = 1472,
    IDC_TOOLS_SLOW_STUDENT = 1473,
    IDC_TOOLS_ALIGN = 1474,
    IDC_TOOLS_SEGMENT = 1269,
    IDC_TOOLS_CLEAR = 1270,
    IDC_TOOLS_MODEL_FILES = 1653,
    IDC_TOOLS_DIRECTORY_TEXT = 1655,
    IDC_TOOLS_SPEED = 1656,
    IDC_TOOLS_SPEED_TEXT = 1657,
    IDC_TOOLS_MODEL_SELECTION = 1458,
    IDC_TOOLS_SPECTRO = 1658,
    IDC_TOOLS_HIGH_PITCH_MODEL = 1659,
    IDC_TOOLS_HIGH_PITCH_STUDENT = 1660,
};

class CPageAnalysis : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageAnalysis(QWidget* parent = nullptr);
    ~CPageAnalysis() override;

    QString m_strModelDirectory;
    QString m_strModelFile;
    int m_nModelFile = 0;
    int m_nRepeatSeconds = 3;
    int m_nSpeedMax = 215;
    std::vector<SEGMENT> m_segments;
    std::vector<LABVECTOR> m_aModelVectors;
    std::vector<LABVECTOR> m_aStudentVectors;
    std::vector<uint32_t> m_anAlignPath;
    int64_t m_nAlignTotal = 0;
    // The model's sound saved by Model (1458), which Model (1461) puts back: it belongs to the
    // document it was taken from, and only while that document holds the same sound file.
    int m_bModelSet = 0;
    QByteArray m_savedModel;
    uint32_t m_nSavedModelFrames = 0;
    QPointer<CQuavelonDoc> m_pSavedModelDoc;
    QString m_strSavedModelSound;
    // The segment highlights that Model (1461) last added, so that a second press replaces them.
    std::vector<HIGHLIGHT> m_shownSegments;
    int m_bSpectro = 0, m_bHighPitch1 = 0, m_bHighPitch2 = 0;

    // The two windows: those of the language lab (model above, student below); null when missing.
    CSplitFrame* ModelWindow() const;
    CSplitFrame* StudentWindow() const;
    // Brings the window in front; the model window is titled "Model", the student window "Student".
    void Activate(CSplitFrame* frame);
    CSplitFrame* ActivateModelWindow();
    CSplitFrame* ActivateStudentWindow();

    void OnSetModel();
    // Model (1458): the active window's sound is kept and the model segments measured over its
    // selection; Model (1461) puts the kept sound back, shows the segments as highlights and plays the
    // selection.
    void OnSetModelSelection();
    void OnShowModel();
    // The Spectro and High pitch checks: the spectrogram, and the short analysis frame for high voices.
    void OnSpectro(bool on);
    void OnHighPitch(CSplitFrame* window, bool on);
    void OnSegment();
    void OnClearSegmentation();
    void OnAlign();
    void OnSaveTeaching();
    bool SaveTeachingTo(const QString& path);
    void OnPlayModel(bool slow);
    void OnPlayStudent(bool slow);
    // The speed slider (1656): the window in front plays at m_nSpeedMax - position percent when slow.
    void OnSpeed(int position);
    // Plays the window's selection (its whole sound without one), at its document's speed when slow.
    void PlayWindow(CSplitFrame* window, bool slow);
    void OnRepeat();
    void OnSelectModelDirectory();
    void FillModelList(const QString& directory);
    void OnPreviousModel();
    void OnNextModel();
    void OnLoadModel();

    QWidget* Control(int id) const;

protected:
    void OnInitDialog() override;
    // The page works on the language lab's model and student windows: entering arranges them, leaving
    // puts the user's windows back as they were (unless a lesson holds them).
    bool OnSetActive() override;
    bool OnKillActive() override;

private:
    QComboBox* m_comboModelFiles = nullptr;
    QPlainTextEdit* m_result = nullptr;
};
