#pragma once
// The media page: opening a media file (any format the media decoder reads, or an audio CD track),
// its input format and the output format of the conversion, the section to load when the whole file
// is long, loading a multimedia file interactively, converting a folder of media into WAVE files,
// and the video window that follows playback.
#include <QPointer>
#include <QString>

#include "app/ui/setup_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class CVideoView;
class CQuavelonDoc;

class CPageAvi : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageAvi(QWidget* parent = nullptr);
    ~CPageAvi() override;

    // The multimedia Load button: asks for a file and loads it into the active document. With Ctrl
    // held (or convertFolder) asks for a file of a folder and converts every file of its type.
    // A cancelled choice keeps the current sound.
    bool OnLoadMultimedia(bool convertFolder = false);
    // The section's Load button: loads the chosen section of the open media file.
    bool OnLoadSection();
    // Moves of the two track bars (whole seconds).
    void OnStartMoved(int position);
    void OnDurationMoved(int position);

    // The video window (created with the page).
    CVideoView* VideoView() const { return m_video; }
    // Shows the loader's format, section and file name in the controls.
    void UpdateControls();

protected:
    void OnInitDialog() override;

private:
    void OnMediaLoaded(const QString& path, bool hasVideo);
    void OnOutputFormatChosen(int entry);
    bool LoadIntoDocument(CQuavelonDoc* doc, bool sectionOnly, const QString& path);

    QLabel* m_labelFile = nullptr;
    QLabel* m_labelFormatIn = nullptr;
    QComboBox* m_comboFormatOut = nullptr;
    QCheckBox* m_checkLock = nullptr;
    QCheckBox* m_checkStereo = nullptr;
    QComboBox* m_comboMonoMix = nullptr;
    QLabel* m_labelTotal = nullptr;
    QSlider* m_sliderStart = nullptr;
    QLabel* m_labelStart = nullptr;
    QSlider* m_sliderDuration = nullptr;
    QLabel* m_labelDuration = nullptr;
    QPushButton* m_buttonSection = nullptr;
    QProgressBar* m_progress = nullptr;
    CVideoView* m_video = nullptr; // a child window of the page
};
