#pragma once
// The language-lab page: a teacher's model recording cut into lesson items, shown in a model frame
// above a student frame; the student listens to an item, records takes with a count-down light,
// plays them back, and exchanges lessons and takes with the teacher's FTP server.
#include <QPointer>
#include <array>

#include "app/ui/setup_page.h"
#include "lessons/lesson_records.h"
#include "lessons/lesson_server.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class CQuavelonDoc;
class CSplitFrame;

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
};

class CPageLanguageLab : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageLanguageLab(QWidget* parent = nullptr);
    ~CPageLanguageLab() override;

    // On the analysis pane a click without a drag plays nothing, and the page stays in front after
    // a drag begun on another page.
    bool AnalysisPlaysSelection(bool empty) const override { return !empty; }
    bool AnalysisKeepsFront() const override { return true; }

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

    // --- Page settings ---
    std::array<uint32_t, 8> m_crPlayColor{};
    int m_nPlayMode = 0;
    int m_bMorphing = 0;
    int m_bCombForTakes = 0;
    double m_dRecordExtent = 1.6;
    int m_nExtent = 100;
    int m_nDelay = 2;
    int m_nRecordLight = 0;
    int m_nFileCounter = 1;
    QString m_strFileBase = QStringLiteral("MyFile");
    QString m_strLessonSoundPath;
    QString m_strLessonText;
    QString m_strServerAddress;
    QString m_strLocalDirectory;

    // Arranges the model frame above the student frame (page entry).
    void ArrangeLessonFrames();
    void ActivateLessonFrame();
    void ActivateStudentFrame();

    // Asks for a lesson data file and loads it; LoadLessonFromPath does the work.
    void LoadLesson();
    bool LoadLessonFromPath(const QString& path);
    int ShowItem(int item, int take);
    int ShowPreviousItem();
    int ShowNextItem();
    void ReshowCurrentItem();
    void RefreshItemDisplay();
    void SetItemCount(int n);
    void EnableTakeButtons(int n);

    // Takes.
    void RecordTake();
    bool PlayCurrentItem();
    void PlayTake();
    void DeleteSelectedTake();

    // Saving: asks for the file, SaveLessonToPath writes it.
    void SaveLesson();
    bool SaveLessonToPath(const QString& path);

    // Text lessons.
    void LoadTextLesson();
    bool LoadTextLessonFromPath(const QString& path);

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

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    // Entering the page arranges the model and student windows; a refresh of the controls from
    // elsewhere (UpdateData) leaves the windows alone.
    bool OnSetActive() override;

private:
    CQuavelonDoc* ModelDoc() const;
    CQuavelonDoc* StudentDoc() const;
    void SetRecordLight(int state);
    void UpdateCaptions();
    void Wait(int ms);

    QComboBox* m_comboServerFiles = nullptr;
    QSlider* m_sliderItem = nullptr;
    QGroupBox* m_groupItem = nullptr;
    QLabel* m_light = nullptr;
    std::array<QAbstractButton*, 8> m_takeButtons{};
};
