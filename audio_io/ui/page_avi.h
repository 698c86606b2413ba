#pragma once
// The media page: opening a media file (any format the media decoder reads, or an audio CD track),
// its input format and the output format of the conversion, the section to load when the whole file
// is long, loading a multimedia file interactively, converting a folder of media into WAVE files,
// and the video window that follows playback.
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>

#include "app/ui/link_registry.h"
#include "app/ui/links/avi_link.h"
#include "app/ui/setup_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class CVideoView;
class CQuavelonDoc;

class CPageAvi : public CSetupPage, public IAviPageLink {
    Q_OBJECT
public:
    explicit CPageAvi(QWidget* parent = nullptr);
    ~CPageAvi() override;

    // The multimedia Load button: asks for a file and loads it into the active document. With Ctrl
    // held (or convertFolder) asks for a file of a folder and converts every file of its type.
    // A cancelled choice keeps the current sound.
    bool OnLoadMultimedia(bool convertFolder = false) override;
    // The section's Load button: loads the chosen section of the open media file.
    bool OnLoadSection() override;
    // Moves of the two track bars (whole seconds).
    void OnStartMoved(int position) override;
    void OnDurationMoved(int position) override;

    // The video window (created with the page).
    CVideoView* VideoView() const { return m_video; }

    // The video of samples [begin, end) of the document's sound, played at `speed`: the window shows
    // the frame at begin and then follows the playback. Away from speed 1 (by more than 0.1) the
    // video's own sound is muted; near it, the sound-only flag follows the media file's extension.
    bool PlayVideoSegment(uint32_t begin, uint32_t end, double speed) override;
    // Shows the frame at begin, the window placed and raised; false when there is no video.
    bool SeekVideoToPosition(uint32_t begin, uint32_t end, double speed) override;
    // When a playback stops: the picture goes back to the start of the section that was played,
    // the window's place as the user left it is kept and saved.
    void StopVideo();
    // When a playback starts: the window is nudged one pixel (alternately right and left, so that
    // the system redraws it) and shown, or hidden when there is no media file or it holds sound only.
    void RunVideo();
    // The section chosen on the page becomes the one the video plays (the lower pane calls this
    // when it plays a part of a long media file); false when the section has no length. The video's
    // own sound is muted.
    bool SetMediaSection() override;
    // Loads the main frame's current sound file again, converted to the page's output format, and
    // empties the parameter segments and text items; false (the sound kept) when it cannot be read.
    bool ReloadCurrentSoundFile() override;
    // "Start": asks for a file and shows its video from start to end in a window of its own.
    bool OnStartButton();
    // "Test": asks for a file and shows 10 % to 11 % of it, then its frame at 10 % until Escape
    // (or m_nTestHoldMs passed).
    bool OnTestButton();
    // "Essai": asks for a file, shows its sound format beside "Format in" and redraws both panes.
    bool OnEssaiButton();
    // Whether the next RunVideo nudges the window right (1) or left (0).
    int NudgeToggle() const { return m_nNudgeToggle; }
    // How long "Test" keeps its last frame when Escape is not pressed.
    int m_nTestHoldMs = 30000;
    // The window "Start" and "Test" show their video in while they run.
    CVideoView* TrialView() const { return m_trialView; }

    // Places the video window: fitted over the upper pane, or where it is now; the place is kept
    // in VideoPlacement() and in the profile.
    void PlaceVideoWindow(bool fit);
    // Whether the video window is fitted over the upper pane when placed by playback.
    // "Align MM" of the Play page. Switched off, a window still lying where the fit put it goes back
    // to the place it had before (a window the user moved since stays where it is).
    void SetAlignVideo(bool align);

    QRect VideoPlacement() const { return QRect(m_nVideoLeft, m_nVideoTop, m_nVideoWidth, m_nVideoHeight); }
    // 1 when the video's own sound would be heard (set when the document opens a new sound), 0 when
    // it is muted (a section chosen, a speed away from 1, sound-only media). The video window itself
    // is always silent and follows the clock of the sound being played, so the flag changes what is
    // heard nowhere.
    int VideoSound() const { return m_nVideoSound; }
    // 1 when the media file holds sound only, or when the user chose to hear the sound only.
    int SoundOnly() const { return m_nSoundOnly; }
    void SetSoundOnly(int on) override { m_nSoundOnly = on; }
    void SetVideoSound(int on) override { m_nVideoSound = on; }
    // The Play page's "Sound only": playback shows no video window, whatever the media file.
    void SetSoundOnlyChosen(bool on);
    bool SoundOnlyChosen() const { return m_bSoundOnlyChosen; }
    // The section being played (100-ns units of the media file).
    int64_t SectionStart() const { return m_nSectionStart; }
    int64_t SectionStop() const { return m_nSectionStop; }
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
    // The video window's place on the screen ("Screen": AviLeftPos, AviTopPos, AviWidth, AviHeight).
    int m_nVideoLeft = 0;
    int m_nVideoTop = 0;
    int m_nVideoWidth = 200;
    int m_nVideoHeight = 160;
    bool m_bAlignVideo = true; // the Play page's "Align MM", checked at start
    QRect m_freePlace;         // the window's place when it is not fitted over the upper pane
    QRect m_fittedPlace;       // where the last fit put it (empty when it is not fitted)
    int m_nVideoSound = 0;
    int m_nSoundOnly = 0;
    bool m_bSoundOnlyChosen = false;
    int64_t m_nSectionStart = 0;
    int64_t m_nSectionStop = 0;
    uint32_t m_nSectionBegin = 0; // the first sample of the section being played

    void SetSection(uint32_t begin, uint32_t end);
    // Plays [from, to) (100-ns units) of the trial window's file: its sound track through the output
    // device, decoded block by block while it plays, with the pictures following the sound's
    // position, or the pictures alone in real time when the file has no sound; false when Escape
    // ended it (sound and pictures stop together).
    bool PlayTrialVideo(const QString& path, int64_t from, int64_t to);
    // Asks for a media file; empty when cancelled.
    QString AskMediaFile() const;
    // Opens a file in the trial window and shows it; false (said) when it holds no video.
    bool OpenTrialView(const QString& path);
    void CloseTrialView();
    int m_nNudgeToggle = 0;
    CVideoView* m_trialView = nullptr;
    void SaveVideoPlacement() const;
    CLinkOffer<IAviPageLink> m_aviLinkOffer{this};
};
