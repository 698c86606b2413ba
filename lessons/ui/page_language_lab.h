#pragma once
// The language-lab page: a teacher's model recording cut into lesson items, shown in a model frame
// above a student frame; the student listens to an item, records takes with a count-down light,
// plays them back, and exchanges lessons and takes with the teacher's FTP server.
#include <QPointer>
#include <QRect>
#include <array>

#include "app/ui/link_registry.h"
#include "app/ui/setup_page.h"
#include "lessons/language_lab_link.h"
#include "lessons/lesson_records.h"
#include "lessons/lesson_server.h"
#include "lessons/rtf_letter_formats.h"
#include "lessons/text_lesson.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class QTextEdit;
class CQuavelonDoc;
class CSplitFrame;
class CWaveView;

// The answer of a lesson save without a lesson.
inline constexpr const char* kNoLessonToSave = "No lesson is loaded: there is nothing to save as a lesson file.";
inline constexpr const char* kUnsavedTakes =
    "The takes recorded or erased in this lesson are not saved in a lesson file. Save the lesson first?";

// Control ids of the page.
enum LanguageLabControl : int {
    IDC_LAB_LOAD = 1718,
    IDC_LAB_SAVE = 1732,
    IDC_LAB_TEXT_LESSON = 1729,
    IDC_LAB_RECORD_BLOCK = 1713,
    IDC_LAB_PLAY = 1716,
    IDC_LAB_STOP = 1715,
    IDC_LAB_PREV = 1733,
    IDC_LAB_NEXT = 1734,
    IDC_LAB_REC = 1735,
    IDC_LAB_PLAY_TAKE = 1736,
    IDC_LAB_LISTEN = 1737,
    IDC_LAB_LISTEN_RECORD = 1749,
    IDC_LAB_LISTEN_PLAY = 1750,
    IDC_LAB_ERASE = 2154,
    IDC_LAB_ITEM_SLIDER = 1748,
    IDC_LAB_ITEM_GROUP = 1747,
    IDC_LAB_EXTENT = 1752,
    IDC_LAB_EXTENT_TEXT = 1754,
    IDC_LAB_DELAY = 1753,
    IDC_LAB_DELAY_TEXT = 1756,
    IDC_LAB_SPEED = 1730,
    IDC_LAB_SPEED_TEXT = 1731,
    IDC_LAB_LIGHT = 2151,
    IDC_LAB_TAKE1 = 2134,   // .. 2141
    IDC_LAB_SWATCH1 = 2142, // .. 2149
    IDC_LAB_COMB = 2237,
    IDC_LAB_MORPHING = 1488,
    IDC_LAB_ADDRESS = 1742,
    IDC_LAB_USER = 1723,
    IDC_LAB_PASSWORD = 1743,
    IDC_LAB_DIRECTORY = 1744,
    IDC_LAB_LOCAL = 1722,
    IDC_LAB_BROWSE = 1741,
    IDC_LAB_FILE_BASE = 1745,
    IDC_LAB_FILE_COUNTER = 1746,
    IDC_LAB_LIST = 1724,
    IDC_LAB_GET = 1725,
    IDC_LAB_DELETE = 1726,
    IDC_LAB_SEND = 1727,
    IDC_LAB_SERVER_FILES = 1728,
    IDC_LAB_EXIT = 2155,
    IDC_LAB_ALIGNED = 1712,
    IDC_LAB_SOUND = 1720,
    IDC_LAB_TEXT_FILE = 1721,
    IDC_LAB_SPECTRO = 1040,
    IDC_LAB_SPECTRO_CHECK = 1719,
    IDC_LAB_INSERT = 1714,
    IDC_LAB_SYNTHE = 1717,
    IDC_LAB_BLOCK = 1485,
    IDC_LAB_BUFFER = 1486,
    IDC_LAB_SPEED_100 = 2156,
    IDC_LAB_STOP_TAKE = 1740,
    IDC_LAB_MORPH = 1755,
    IDC_LAB_MORPH_FZERO = 2234,
    IDC_LAB_MORPH_TIME = 2235,
    IDC_LAB_COMPARISON = 2236,
    IDC_LAB_MAPPING = 2153,
    IDC_LAB_MAP = 2150,
    IDC_LAB_COMMENT = 1487,
    IDC_LAB_COMMENT_SHOW = 1484,
    IDC_LAB_COMMENT_IN = 1480, // .. 1483 "In", "Up", "Down", "Out"
    IDC_LAB_MOINS1 = 1738,
    IDC_LAB_MOINS2 = 1739,
    IDC_LAB_COMMENT_BOX = 1444,
    IDC_LAB_COMMENT_AREA = 1445, // the part of the Comment group that the comment window covers
    IDC_LAB_TAKE_COUNT = 1787,
    IDC_LAB_LESSON_TEXT = 2169, // the text lesson as loaded
    IDC_LAB_SHOWN_TEXT = 2170,  // the same without its markup tags, letters keeping their formats
};

class CPageLanguageLab : public CSetupPage, public ILanguageLabLink {
    Q_OBJECT
public:
    explicit CPageLanguageLab(QWidget* parent = nullptr);
    ~CPageLanguageLab() override;

    // On the analysis pane a click without a drag plays nothing, and the page stays in front after
    // a drag begun on another page.
    bool AnalysisPlaysSelection(bool empty) const override { return !empty; }
    bool AnalysisKeepsFront() const override { return true; }
    // The wheel over the analysis pane steps through the lesson's items: up the previous, down the
    // next, as the Prec and Next buttons.
    bool OnAnalysisWheel(CQuavelonView& view, int delta, Qt::KeyboardModifiers modifiers) override;
    void OnPrevious();
    void OnNext();
    // The morph display: the model's Fo that a morphed take is given, over the student's pane.
    void PaintAnalysisOverlay(CQuavelonView& view, QPainter& painter) override;
    // The student pane's label: the item and the take it compares with the model.
    void PaintComparisonLabel(CQuavelonView& view, QPainter& painter);

    // --- Lesson engine (the page's records and the two frames) ---
    CLessonRecords m_lesson;
    QPointer<CSplitFrame> m_pModelFrame;
    QPointer<CSplitFrame> m_pStudentFrame;
    int m_nCurrentItem = 0;
    int m_nShownItem = -1;
    int m_nShownTake = -1;
    int m_nTakeCount = 0;
    int m_nSelectedTake = 1;
    int32_t m_nItemStart = 0;
    int32_t m_nItemEnd = 0;
    int m_bLessonText = 0;
    // Set when a take is recorded or erased, cleared when the lesson is saved or another is loaded:
    // a lesson holding such takes is not replaced without asking.
    bool m_bTakesUnsaved = false;
    // Tries of a playback waiting for the one it stopped to end.
    int m_nDeferredPlays = 0;
    // The item and take that the student pane names beside its curves (take 0: the item only).
    int m_nComparedItem = -1;
    int m_nComparedTake = 0;

    // --- Page settings ---
    std::array<uint32_t, 8> m_crPlayColor{};
    int m_nPlayMode = 0;
    int m_bMorphing = 0;
    int m_bMorphFZero = 0;
    int m_bMorphTime = 0;
    int m_bShowComment = 1;
    // The morph display is on in both lesson panes.
    int m_bMorphDisplay = 0;
    // The Fo and time segments that give the student's shown sound the model's Fo and durations; its
    // resynthesised playback plays them.
    std::vector<SEGMENTITEM> m_morphSegments;
    int m_bCombForTakes = 0;
    double m_dRecordExtent = 1.6;
    int m_nExtent = 100;
    int m_nDelay = 2;
    int m_nRecordLight = 0;
    int m_nFileCounter = 1;
    QString m_strFileBase = QStringLiteral("MyFile");
    QString m_strLessonSoundPath;
    QString m_strLessonText;
    // The name of the lesson file (without folder and extension): the lesson windows' titles name it.
    QString m_strLessonName;
    QString m_strServerAddress;
    QString m_strLocalDirectory;

    // Arranges the model frame above the student frame (page entry). The windows' arrangement before
    // it is kept, and RestoreWindowArrangement puts it back when the page (or the Tools page) is left
    // without a lesson: the windows opened for it close when they hold nothing, the others get back
    // their place, size and title.
    void ArrangeLessonFrames();
    void RestoreWindowArrangement();
    void ActivateLessonFrame();
    void ActivateStudentFrame();

    // Asks for a lesson data file and loads it; LoadLessonFromPath does the work.
    void LoadLesson();
    bool LoadLessonFromPath(const QString& path);
    // File > "Open Qv2": the Load button's lesson load.
    void LoadLessonCommand() { LoadLesson(); }
    // Before a lesson first replaces the sounds of the model and student windows: their unsaved
    // changes are saved or given up (false: the user cancelled, nothing is replaced).
    bool MayReplaceLessonWindows();
    int ShowItem(int item, int take);
    // Step to the previous or next item; without activateModel the window in front stays in front.
    int ShowPreviousItem(bool activateModel = true);
    int ShowNextItem(bool activateModel = true);
    void ReshowCurrentItem(bool activateModel = true);
    void RefreshItemDisplay();
    void SetItemCount(int n);
    void EnableTakeButtons(int n);

    // Takes.
    // The Fo method of the takes: 0 (Spectral Comb) with m_bCombForTakes, else 3 (Autocorrelation).
    int TakeFoMethod() const;
    void RecordTake();
    // Rec without a model item: the student's annotations cleared and its samples silenced, and an
    // empty take of the current item stored as the next take.
    void StoreEmptyTake();
    bool PlayCurrentItem();
    void PlayTake();
    void DeleteSelectedTake();
    // Aligns the shown take with the model item and, with "Morphing" checked, gives it the model's
    // Fo ("F0") and durations ("T") for its resynthesised playback; nothing without a take or for a
    // model item over 10 s. FALSE when nothing was morphed.
    bool MorphStudentToModel(int flag);
    // "Mapping": morphs the take shown in the student window again; a stored take keeps the morphing
    // it now plays with, so that showing it again and saving the lesson find it.
    void MapShownTake();
    // Whether the student window still holds the sound of stored take (item, take): another sound
    // opened into it, or an edit of the take, is not that take.
    bool StudentHoldsTake(int item, int take);
    // ILanguageLabLink
    void SetLessonFrames(CSplitFrame* student, CSplitFrame* model) override;
    void SetMorphing(int on) override { m_bMorphing = on; }
    bool MorphFrames(int flag) override;
    bool PlayCurrentModelItem() override
    {
        ActivateLessonFrame();
        return PlayCurrentItem();
    }

    // Playback and recording of the active window: Block mode works on the selection, Buffer mode
    // on the whole buffer.
    void OnRecord();
    void OnInsert();
    void OnPlay();
    void OnStopActive();
    void OnSynthe();
    // Frames [begin, end) of the document through the resynthesis at its playback speed, by the
    // Align page's method, with the window's parameter segments (the student's take also with its
    // morphing); returns when the sound has been heard or stopped, false when nothing played.
    bool PlayResynthesized(CQuavelonDoc* doc, uint32_t begin, uint32_t end);
    // The layer pane's selection in samples; false when it has none.
    static bool LayerPaneSelection(CWaveView* pane, uint32_t& begin, uint32_t& end);
    void OnMorphPlay();
    void OnMap();
    void OnSpectroToggle();
    void OnSpectroCheck(bool on);
    void OnAligned();
    void OnSound();
    void OnTextFile();
    void OnBrowse();
    void OnSpeedChanged(int percent, bool entering);
    void OnCommentPlace(int place);
    void OnShowComment(bool on);
    // The Comment check: the comment window moves over the Comment group's area and is shown or hidden.
    void OnCommentCheck(bool on);
    void ShowModelRangeInLayerPane();
    void ResetSynthesisForLesson();

    // Saving: asks for the file, SaveLessonToPath writes it; without a lesson the user is told why
    // nothing is saved.
    void SaveLesson();
    // File > "Save Qv2" and the dialog bar's Save: the Save button's lesson save.
    void SaveLessonCommand() { SaveLesson(); }
    bool SaveLessonToPath(const QString& path);

    // Text lessons.
    void LoadTextLesson();
    bool LoadTextLessonFromPath(const QString& path);
    // The lesson text into rich edit 2169 as loaded and into 2170 without its markup tags, each letter
    // with its colour, italic and underline.
    void ShowLessonTexts(const FORMATTEDTEXT& text);

    // Server exchange.
    LESSONSERVER Server() const;
    void ListServerFiles();
    void GetServerFile();
    void DeleteServerFile();
    void SendUserFile();
    QString UserFileName() const { return m_strFileBase + QString::number(m_nFileCounter); }

    // The control of an id (null when none).
    QWidget* Control(int id) const;

    // How long the count-down waits, replaced by tests (milliseconds).
    static void SetCountDownScaleForTest(double scale);
    // The speech synthesiser of the text lessons, replaced by tests (empty: the platform's).
    static void SetTextLessonSpeakerForTest(TextLessonSpeaker speak);

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    // Entering the page arranges the model and student windows; a refresh of the controls from
    // elsewhere (UpdateData) leaves the windows alone.
    bool OnSetActive() override;
    bool OnKillActive() override;

private:
    CQuavelonDoc* ModelDoc() const;
    CQuavelonDoc* StudentDoc() const;
    void SetRecordLight(int state);
    void UpdateCaptions();
    // Take button i (0..7) and its swatch in the take's colour.
    void PaintTakeColour(int i);
    void Wait(int ms);

    // The active window's document, analysis pane and layer pane (null when none).
    CQuavelonDoc* ActiveDoc() const;
    void BuildPlayControls(class QVBoxLayout* layout, QWidget* body);
    void BuildMorphControls(class QVBoxLayout* layout, QWidget* body);
    void BuildCommentControls(class QVBoxLayout* layout, QWidget* body);

    // The windows as they were before the page arranged them.
    struct SAVEDWINDOW {
        QPointer<CSplitFrame> frame;
        QRect geometry;
        bool maximized = false;
    };
    std::vector<SAVEDWINDOW> m_savedWindows;
    std::vector<QPointer<CSplitFrame>> m_openedFrames;
    QPointer<CSplitFrame> m_pActiveBeforeArrange;
    bool m_bWindowsArranged = false;

    QComboBox* m_comboServerFiles = nullptr;
    QTextEdit* m_editLessonText = nullptr;
    QTextEdit* m_editShownText = nullptr;
    QSlider* m_sliderItem = nullptr;
    QGroupBox* m_groupItem = nullptr;
    QLabel* m_light = nullptr;
    std::array<QAbstractButton*, 8> m_takeButtons{};
    CLinkOffer<ILanguageLabLink> m_labOffer{this};
};
