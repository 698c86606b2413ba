#pragma once
// The Align page: aligning a written text with the recording. It owns the aligned-text window and
// keeps the aligned text (alignment/aligned_text.h) in step with it: snapshots around the writers
// that pass through the window, the text rebuilt from the layers, the text re-read from the window,
// and the text files loaded into and saved from it.
#include <QRect>
#include <QString>
#include <cstdint>

#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/setup_page.h"

#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "alignment/recogniser_bridge.h"
#include "alignment/tools_install_link.h"
#include "corpus/corpus_dialect.h"
#include "search/search_align_link.h"

class CAlignDialog;
class CAlignedTextModel;
class CLexicon;
class CQueryFileDialog;
class QTextEdit;
class CQuavelonDoc;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;
class CLayerTable;

class CPageAlign : public CSetupPage, public IAlignPageLink, public ISearchAlignLink, public IToolInstallLink {
    Q_OBJECT
public:
    explicit CPageAlign(QWidget* parent = nullptr);
    ~CPageAlign() override;

    // The page's folding groups: how many, each one's profile key in "Align" and whether it is open.
    static constexpr int kFoldGroups = 8;
    static QString FoldGroupKey(int group);
    int FoldGroupOpen(int group) const { return m_bGroupExpanded[group]; }

    // The aligned-text window; null until the page is entered or EnsureTextWindow runs.
    CAlignDialog* m_pTextWindow = nullptr;
    // Creates the text window when there is none (over the upper half of the analysis pane).
    void EnsureTextWindow() override;
    // Shows (true) or hides the text window; the Show/Hide button (1507) shows the state.
    void ShowTextWindow(bool show) override;
    int m_bTextWindowShown = 0;
    // The resynthesis method: 1 period-based, 2 phase vocoder, other values overlap-add.
    int m_nResynthesisMethod = 0;
    // Thresholds of the speech/pause labelling by spectral spread ("Screen"/"PauseSigma" and
    // "PauseIntensity"): a step is a pause when its spread and its intensity are both at most these.
    int m_nPauseSigma = 12;
    int m_nPauseIntensity = 12;

    // Snapshot of the aligned text and of the window's text around the writers; restoring puts both
    // back.
    void SaveTextSnapshot() override;
    void RestoreTextSnapshot() override;
    QString m_strTextSnapshot;
    QString m_strWindowSnapshot;

    // The text built from the active document's layers put into the window and re-read from it.
    void RegenerateAlignedText() override;
    void ShowHitInTextWindow(const QString& left, const QString& item, const QString& right) override;
    void ShowExcelListLine(int line, int count) override;
    void RegenerateShownAlignedText() override;
    void ResetTextCaret() override;
    // Empties the aligned text, then RegenerateAlignedText.
    void ClearAndRegenerateText() override;
    QString m_strRegeneratedText;
    // The window is the source: the aligned text takes its text (the five punctuation marks blanked)
    // and blank attributes. Nothing happens when the window is empty.
    void RereadAlignedText() override;

    // Writes the window's text without separators to path, as RTF ("rtf") or plain UTF-8 text
    // ("txt"); the window keeps its text. False, after a message, when the file could not be written.
    bool SaveTextQuiet(const QString& path) override;
    // Loads a text file ("txt" or "rtf", case ignored) into the text window, deciphering it first into
    // a private temporary copy when the Load/Save page's "Crypted" box is on. path receives the path
    // read. True when the file was read (an empty file gives an empty text).
    bool LoadTextFileMaybeEnciphered(QString& path) override;
    // The main frame moved: the text window moves by the same distance. Nothing happens while Ctrl is
    // held or without a main frame.
    void FollowFrameMove(bool ctrlHeld) override;
    void OnFrameMoved(bool ctrlHeld) override { FollowFrameMove(ctrlHeld); }
    // The main frame's new height: the message area (1950) follows it.
    void OnFrameResized(int height) override;
    // The character height of the whole aligned text in twips ("Align"/"CurrectCharHeight"): given to
    // the text window when it is made, and written back as the window has it.
    int m_nCharHeight = 300;
    int CurrentCharHeight() const;
    // The layers take their names from the group headers of the aligned text: group i names layer i
    // (Name, ID and Short name), the other layers get their default names, and the lower pane shows
    // one row per group (at least one).
    void NameLayersFromGroupHeaders();
    // Segmentation marks placed with the mouse in the analysis pane (Ctrl held on this page and the
    // Tables, Synthesis and Bandpass intensity pages). AddMarker adds a mark at `sample` (layer -1:
    // a free mark), keeping the marks sorted, and returns its index. DeleteMarker removes a free mark
    // (a mark bound to a layer stays; -1 does nothing). DragMarker moves a mark to the pane's cursor
    // sample between its neighbours and carries the boundaries the Tables page found near it.
    int AddMarker(uint32_t sample, int start, int end, int layer);
    // A segment [a, b] on the layer pane's current layer (through the Tables page) and its two marks
    // bound to that layer; nothing while the analysis pane hides its marks.
    void AddMarkerPair(uint32_t a, uint32_t b) override;
    // The text window's "Rank" state: the aligned segments carry their numbers.
    bool SegmentNumbersShown() const override { return m_bRank != 0; }
    int m_bRank = 0;
    void DeleteMarker(int mark) override;
    void DragMarker(int mark);
    // Plays the sound between the two marks around the pane's cursor sample, the shown range's ends
    // as outer limits.
    void PlayMarkerInterval() override;
    // The same stretch again and again (at the Play page's speed when the sound plays slow) until
    // Stop or Escape; its bounds are the document's loop bounds.
    void PlayMarkerIntervalLoop();

    // The analysis pane on this page (page_align_analysis_pane.cpp): Ctrl places, drags and
    // deletes free marks, the wheel and Tab play between the marks, the selection plays slow.
    bool OnAnalysisCtrlPress(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool OnAnalysisRightPress(CQuavelonView& view, bool ctrl) override;
    void OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool OnAnalysisWheel(CQuavelonView& view, int delta, Qt::KeyboardModifiers modifiers) override;
    bool OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers modifiers) override;
    bool AnalysisPlaysSlow() const override { return true; }
    // A new sound in the window in front (File > Open, the media page's load): the text window shows
    // that sound's alignment, not the old sound's.
    void OnPaneSoundLoaded() override;
    bool AnalysisKeepsFront() const override { return true; }
    // The marks on the pane for the other mark pages (IAlignPageLink).
    bool PlacePaneMark(CQuavelonView& view, const PaneMouseEvent& event, bool synthesis) override;
    void TrackPaneMark(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool PlayIntervalKey(CQuavelonView& view, int key) override;
    // The rest of the page's link (alignment/ui/page_align_link.cpp).
    void EnsurePageCreated() override { EnsureCreated(); }
    // Set when the Highlight page creates or deletes highlights.
    void MarkTextChanged() override { m_bTextChanged = 1; }
    int m_bTextChanged = 0;
    bool HasTextWindow() const override { return m_pTextWindow != nullptr; }
    void HideTextWindowOnly() override;
    void ChangeTextWindowFontHeight(int delta) override;
    QString TextWindowText() const override;
    void SetTextWindowText(const QString& text) override;
    bool TextWindowEmpty() const override;
    void SetTextWindowCaret(int position) override;
    int TextWindowScrollPosition() const override;
    void SetTextWindowScrollPosition(int value) override;
    QString TextWindowTitle() const override;
    void SetTextWindowTitle(const QString& title) override;
    QTextEdit* TextWindowEdit() const override;
    bool TextWindowShown() const override { return m_bTextWindowShown != 0; }
    void SetResynthesisMethod(int method) override { m_nResynthesisMethod = method; }
    int MarkerStepMs() const override { return m_nMarkerStepMs; }
    int PauseSigma() const override { return m_nPauseSigma; }
    void SetPauseSigma(int value) override { m_nPauseSigma = value; }
    int PauseIntensity() const override { return m_nPauseIntensity; }
    void SetPauseIntensity(int value) override { m_nPauseIntensity = value; }

    // The page's commands (page_align_commands.cpp).
    // The concordance result window; null until the first page entry creates it.
    CQueryFileDialog* m_pConcordanceWindow = nullptr;
    int m_bConcordanceShown = 0;
    void EnsureConcordanceWindow();
    // Shows (true) or hides the concordance window; the Show/Hide button (1508) shows the state.
    void ShowConcordancerList(bool show);
    // "Right to left": the analysis pane's text direction takes the state, and the text window is
    // made again for that direction with the same text.
    void ApplyTextDirection(bool rightToLeft);
    // The main frame's new height: the message area (1950) keeps its top and gets height - top - 120.
    void ResizeControls(int newHeight);
    // Combo 1298: the Short names of all layers; combo 2510: the layers the layer pane shows.
    void FillLayerCombos();
    // The page's timers: 1 the alignment autosave (every 180 s, kept running after the page is left),
    // 6 a delayed re-read of the aligned text, 8 the page's refresh while it is shown.
    void OnTimer(int id);
    void StartRereadTimer(int ms = 500);
    int m_nTimerId = 0;
    // The text window's scroll position when the page was entered; leaving the page puts it back.
    int m_nFirstVisibleLine = 0;
    // The text built from the layers (plain: without headers, for the writers); without a text
    // window the text is empty. Pause segments ("_") stay in their layers.
    QString BuildTextFromLayers(bool plain);
    // Rebuilds the text and appends the part of a loaded text file that is not aligned yet.
    void RegenerateTextKeepingTail(int mode);
    // "Text": after a Yes when the text holds comments that a rebuild erases.
    void OnGenerateText();
    void ShowTextWindowAndRegenerate();
    // "Synchronize": the text window's segment numbers follow the layers.
    void OnSynchronize();
    void SynchronizeNow() { OnSynchronize(); }
    // "Generate intertext": the text becomes two empty lines.
    void OnGenerateIntertext();
    // Appends one segment [start, end) (samples) to a layer table, unsorted.
    void AddLayerSegment(int layer, const QString& text, uint32_t start, uint32_t end, const QString& tag);
    // The conventions of the corpus the layers were last imported from (by the file's name).
    CCorpusDialect m_corpusDialect;
    void SetCorpusDialectFromName(const QString& path) override { m_corpusDialect.SetCorpusFlavourFromName(path); }
    int m_bRegenerateInPlace = 1;
    int m_bLexicalAnnotated = 0;
    int m_bTextEditable = 1; // "Lock" shows the negation
    // Modes (buttons 1939, 1940) and the message area that explains them.
    void OnTranscribeMode();
    void OnAlignMode();
    void ShowModeRadio(int mode);
    // "Segment" (2501): both selections cleared, the layer pane back at the start, the whole sound
    // segmented and transcribed, then the text window shown in Align mode.
    void OnAutoSegmentWholeSound();
    // Before Play: a blank before every line break that lacks one (once, until the text changes).
    void PrepareTextForPlay();
    int m_bTextPrepared = 0;
    // Shift+F2..F9 with on-the-fly on: the segment after the caret moves to the layer of that row.
    bool MoveCaretSegmentToRow(int row);
    // The middle button's next action: play (1) or stop (0).
    int m_bMiddleButtonPlays = 1;
    // Concordancer key words: "QRF" (Ctrl held: empties the box), "Paste", "X".
    void OnGenerateConcordancerList(bool ctrlHeld);
    // "Set offset": the analysis pane's selection start becomes the transcription offset (ms).
    void OnSetOffset();
    // Outside tools (page_align_tools.cpp). "Transcribe" (3167): the folder batch with Ctrl, else the
    // stretch-by-stretch run when "Segment" (1515) is ticked, else TranscribeRange: the pane's
    // selection, the shown range of a zoomed sound, or the whole sound goes through the configured
    // recogniser into layers. With failure set, a failure is written there instead of shown. True
    // when the layers received the results.
    void OnTranscribe(bool ctrlHeld);
    bool TranscribeRange(QString* failure = nullptr);
    // Stretch by stretch (the segments of layer 1, else the speech between pauses). Nothing is asked
    // or changed when the recogniser cannot run; when no stretch is transcribed layer 1 is given
    // back. True when at least one stretch was transcribed.
    bool SegmentAndTranscribe();
    void TranscribeFolder();
    // The recogniser settings of the page. Without a configured command and without Whisper on the
    // search path, the offline adapter of the scripts folder (pocketsphinx) is the recogniser.
    qv::tools::RecogniserSettings CurrentRecogniserSettings() const;
    // True when the recogniser can run; otherwise the missing component is written to missing, or,
    // without it, shown in a message saying that nothing was changed.
    bool RecogniserReady(QString* missing = nullptr) const;
    // "Translate" (3169): layer m_nTranslateLayer through the translation script into a new layer
    // after it; the layers are changed only when every segment was translated.
    void OnTranslate();
    // The engine buttons "G" (2511) and "D" (2512): the Translate button's caption, the flag, and the
    // engine's language lists in the source (3170) and target (3171) combos, each showing the
    // remembered language (no selection when the list lacks it).
    void OnEngineGoogle();
    void OnEngineDeepL();
    // Combo 2510: the text layer to translate or speak (the layer shown in that row); when the last
    // two characters of its name are a code of the source list, that language becomes the source.
    void OnTextLayer();
    // The layer chosen in the translation list becomes the translated layer, and the language code
    // its name carries (names shorter than minNameLength carry none) the source language when the
    // engine's list has it.
    void TakeTranslateLayerLanguage(int minNameLength);
    // Combos 3170 and 3171: the chosen code and its copy. Without a source chosen, the text layer's
    // code is taken when its name is longer than two characters.
    void OnSourceLanguage();
    void OnTargetLanguage();
    // "G-TTS" (3173) speaks the text layer's segments inside the selection through the speech
    // script; "Save TTS" (3175) saves the last sound it made.
    void OnSpeakTextLayer();
    void OnSaveSpokenText();
    QByteArray m_lastSpokenAudio;
    // "Align text" (3176): the text window's text (or the text layer's segments) aligned with the
    // recording through speech synthesis and DTW.
    void OnAlignTextBySynthesis();
    // "Tools" (3177): the settings of the outside tools and how to install them.
    void ShowToolSettings();
    // The Screen page's "(Re)Install": the same settings and installation guidance; nothing is
    // downloaded, installed or copied by the program.
    void InstallPythonTools() override { ShowToolSettings(); }
    // The refresh after the layers changed.
    void FinishLayerChange();
    // The program's scripts folder: the setting "ToolsFolder", else the first folder of
    // ToolsFolderCandidates that exists.
    QString ToolsFolder() const;
    // Where the program's own scripts are looked for, in order: beside the program ("tools",
    // "../share/quavelon/tools"), the folder they were installed to, the user's and the system's
    // data folders ("quavelon/tools"), and the source tree of a build folder.
    static QStringList ToolsFolderCandidates();
    // The recogniser that runs is the offline adapter of the scripts folder (pocketsphinx).
    bool OfflineRecogniserInUse() const;
    static QString DeepLKeyFile();
    QString m_strRecogniserCommand; // "Align"/"RecogniserCommand"; empty: whisper
    QString m_strToolsFolder;       // "Align"/"ToolsFolder"; empty: found beside the program
    QString m_strLastTranscription; // the plain text of the last transcription
    uint32_t m_nTranscribeStart = 0, m_nTranscribeEnd = 0;
    // The layers a stretch-by-stretch run writes every stretch into, chosen once for the run.
    std::optional<qv::tools::RecogniserLayers> m_runLayers;
    int m_nTranslationCount = 0;
    // The commands whose tool is not part of this program yet say so.
    void ReportNotAvailable(const QString& what);
    // "Auto" (1596): the spectral change curve of the selection (the whole sound without one), drawn
    // over the curves, with a free segmentation mark at each end of the range. The curve's points.
    int OnSpectralChangeCurve();
    // "Load"/"Save" of the text file (1257, 1264) and of the data file (1960, 1951); the dialogs can
    // be replaced (tests).
    void OnLoadTextFile();
    void OnSaveTextFile();
    // "Save" (1951): the data file with its sound (the alignment counts as saved); with Shift the
    // alignment and its companion files through the Tables page.
    void OnSaveAlignmentDataFile(bool shiftHeld);
    // "Load" (1276): a media file chosen on the media page through the Load/Save page (with Ctrl: a
    // folder of media files converted), without a silent tail; the playback speed is kept, the page
    // stays in front, and a labelling run ends.
    void OnLoadMedia(bool ctrlHeld = false);
    // The text window's Save (Ctrl+S): back to the file the text came from, through the dialog when
    // it has none or its source is enciphered.
    void SaveTextToItsFile();
    // "Lock" (1480): the text becomes read-only; locking a modified text asks whether to save it.
    void OnLockText(bool locked);
    std::function<QString(bool save, const QString& filter)> m_chooseFile;
    // The name the text save dialog proposed last.
    QString m_strSuggestedTextFile;

    // "Annotate" (2037): the layers holding segments get one category layer per ticked column, from
    // the page's lexicon (a file dialog asks for one when none is held, or with Ctrl). "List" (2039):
    // the text rebuilt from the layers with their annotations. "Segment" (2116): free marks at the
    // band-level minima of the whole sound. "from layer" (2118): one layer of every data file of a
    // folder gathered into a text saved as RTF. Page_align_lexicon.cpp.
    void OnAnnotate(bool ctrlHeld);
    void OnListAnnotations();
    void MarkBandMinima();
    void OnGatherLayer();
    std::shared_ptr<CLexicon> m_lexicon;

    // Settings shown by the page's controls.
    int m_nProfileResynthesisMethod = 0;
    int m_nSegmentScope = 2;  // 0 Block, 1 Screen, 2 Buffer
    int m_nSyllableUnit = 1;  // 0 InterSyll., 1 Syllabic
    int m_nPauseDurationMs = 250;
    int m_nPausePercentage = 50;
    int m_bUnicodeCodes = 1;
    QString m_strDelimiterPairs = QStringLiteral("[]");
    QString m_strDialogicGroups;
    QStringList m_arrDialogicGroups;
    // The pieces of a ';'-separated list before each ';' (text after the last one is ignored).
    static QStringList SplitDialogicGroups(const QString& list);
    int m_bIncludeComments = 0;
    int m_bIncludeTags = 0;
    int m_bLexiqueColumn[8] = {};
    int m_bBlue = 1;
    // Settings of the outside transcription and translation tools.
    int m_nWhisperModel = 3;
    // The name label 2508 shows for a model number: "Tiny model" (1) to "Large model" (5), "Base
    // model" for any other number.
    static QString WhisperModelLabel(int number);
    int m_bWhisperX = 0;
    int m_bWhisperWord = 0;
    int m_bWhisperInEnglish = 0;
    int m_bUseLanguage = 1;
    int m_bUseFP32 = 1;
    int m_bUseDeepL = 1;
    QString m_strSourceLanguage = QStringLiteral("FR");
    QString m_strTargetLanguage = QStringLiteral("NL");
    // The copies follow the combos; Google's lists select them, text to speech speaks in the source
    // copy and the translated layer is named after the target copy.
    QString m_strSourceLanguageCopy = QStringLiteral("FR");
    QString m_strTargetLanguageCopy = QStringLiteral("NL");
    QString m_strWhisperLanguage = QStringLiteral("FR");
    QString m_strWhisperModelName = QStringLiteral("medium");
    int m_nCharactersThisMonth = 0;
    int m_nCurrentMonth = 0;
    int m_bPinyin = 0;
    int m_bSegmentBySegment = 0;
    int m_nTranslateLayer = 1;
    int m_nWhisperOffsetMs = 0;
    int m_nInLayerIndex = 0; // combo 2206: the layer "in layer" scans
    // The monthly count of translated characters starts again in a new month (month 1..12).
    static void RestartMonthlyCount(int& characters, int& storedMonth, int currentMonth);

    QString m_strTimeStamp; // the "<TimeStamp>" value of the text file last loaded
    int m_bTextLoaded = 0;  // a text file has been loaded into the window
    // The window holds a loaded text whose rest is not aligned yet. Unlike m_bTextLoaded, which every
    // page entry clears, it lasts until the text is built from the layers with nothing left over,
    // or another document or sound takes the window: the rest of the user's text then survives a
    // visit to another page.
    int m_bLoadedTextRest = 0;
    // The text in the window was read from an enciphered file: a quiet save never writes plain text
    // back over that file, whatever "Crypted" says by then.
    int m_bTextFromEnciphered = 0;
    // The text made again from the layers; with a loaded text whose rest is not aligned yet, that
    // rest (what follows the window's last separator) stays after it.
    void RegenerateKeepingLoadedRest();

    // Control ids of the page (objects named "IDC_<id>").
    enum : int {
        IDC_FIRST_TIME = 1258,
        IDC_SPEED = 1255,
        IDC_SPEED_LABEL = 1263,
        IDC_SPEED_100 = 3137,
        IDC_KARAOKE = 1479,
        IDC_PLAY = 1261,
        IDC_STOP = 1260,
        IDC_CLEAR = 1265,
        IDC_ON_THE_FLY = 1493,
        IDC_ERASE_SEPARATOR = 1268,
        IDC_LAYER = 1298,
        IDC_LAYER_NAME = 1490,
        IDC_RANK = 1491,
        IDC_SECTION = 1492,
        IDC_MODE_TRANSCRIBE = 1939,
        IDC_MODE_ALIGN = 1940,
        IDC_SCREEN_ADJUST = 1601,
        IDC_SCREEN_ADJUST_LABEL = 1602,
        IDC_CLEAR_SCREEN_MARKS = 1598,
        IDC_CLEAR_ALL_MARKS = 1599,
        IDC_MARKER_STEP = 1703,
        IDC_SET_MARKERS = 1270,
        IDC_SHOW_TEXT = 1507,
        IDC_HIDE_TEXT = 1937,
        IDC_ENSURE_TEXT = 1466,
        IDC_PLACE_LEFT = 1932, // 1932..1936: Left, Up, Down, Under, Free
        IDC_SHOW_ALWAYS = 1710,
        IDC_SHOW_CONCORDANCE = 1508,
        IDC_RIGHT_TO_LEFT = 1495,
        IDC_CHINESE = 1494,
        IDC_UNICODE = 1496,
        IDC_MESSAGES = 1950,
        IDC_KEY_WORDS = 2493,
        IDC_QRF = 2494,
        IDC_KEY_CLEAR = 2495,
        IDC_KEY_PASTE = 2496,
        IDC_SYNCHRONIZE = 1269,
        IDC_GENERATE_TEXT = 1272,
        IDC_INTERTEXT = 1274,
        IDC_DELIMITERS = 1488,
        IDC_DIALOGIC = 1489,
        IDC_CHANNEL_LEFT = 1485,
        IDC_CHANNEL_RIGHT = 1486,
        IDC_LOCK = 1480,
        IDC_WHISPER_LANGUAGE = 3172,
        IDC_WHISPER_MODEL = 3174,
        IDC_WHISPER_MODEL_NUMBER = 2506,
        IDC_WHISPER_MODEL_SPIN = 2507,
        IDC_WHISPER_MODEL_LABEL = 2508,
        IDC_TRANSCRIBE = 3167,
        IDC_TRANSLATE_LAYER = 2510,
        IDC_IN_LAYER_COMBO = 2206,
        IDC_WHISPER_OFFSET = 2509,
        IDC_PAUSE_DURATION = 1956,
    };

    // Text-window placement (radios 1932 to 1936): 0 Left of the main frame, 1 Up (over the analysis
    // pane), 2 Down (over the layer pane), 3 Under the main frame, 4 Free (left where it is).
    enum Placement : int { PLACE_LEFT, PLACE_UP, PLACE_DOWN, PLACE_UNDER, PLACE_FREE };
    void SetTextWindowPlacement(int placement);
    void SetTextWindowDown() { SetTextWindowPlacement(PLACE_DOWN); }
    void SetTextWindowFree() { SetTextWindowPlacement(PLACE_FREE); }
    // The rectangle (screen coordinates) of a placement; a null rectangle for Free or without panes.
    QRect PlacementRect(int placement) const;
    int m_nTextWindowPlacement = PLACE_UP;
    int m_nLastPlacement = PLACE_UP;
    int m_bShowAlways = 1;
    int m_bFirstEntry = 1;
    // The layer pane's "show the selected segment in the analysis pane" state and its saved copy,
    // which the placements exchange.
    int m_bShowSegmentInUpper = 1;
    int m_bSavedShowSegmentInUpper = 1;
    // Field 1258: the time of the layer pane's first shown sample.
    void ShowFirstShownTime();

    // Playback speed (percent, 15..200) of the page's playback and the KaraOK display.
    void ChangePlaybackSpeed(int delta);
    void SetPlaybackSpeed(int percent);
    int m_nPlaybackSpeed = 100;
    int m_nSavedPlaybackSpeed = 100;
    int m_bKaraoke = 0;
    void SetKaraoke(bool on);
    // The Stop command: the sound stops; a labelling run ends.
    void OnStop();

    // Playback following the text (page_align_play.cpp).
    void OnPlay();
    // The segment heard at playback position `position` (samples) is selected in the text window;
    // each segment once: positions up to the end of the segment last selected select nothing new.
    // True when a segment was selected.
    bool TrackPlaybackInText(int64_t position);
    double m_dLastShownEnd = 0.0;
    int m_nKaraokeTextEnd = 0;
    int m_nKaraokeRow = 0;
    int m_nKaraokeNext[8] = {};
    void ResetKaraokeTracking();
    // Labelling: the segments of the current layer are played one by one; a click on the word that
    // ends one labels it (m_nLabelCounter counts the labelled segments). The run ends with Escape,
    // Stop, a key or click outside the text window, another page, or a segment that was not heard
    // to its end.
    int m_bLabelExisting = 0;
    int m_nLabelCounter = 0;
    bool m_bStopRequested = false;
    bool m_bLabelling = false;
    // The information fields: layer name, rank ("----" for 0) and section + 1 ("----" for -1).
    void ShowSegmentInfo(int layer, int rank, int section);
    void ClearLayerInfo();
    int m_nLastSeparator = 0;
    int m_nPrevLastSeparator = 0;

    // Transcription on the fly (page_align_on_the_fly.cpp).
    // Check 1493. Ticking it clears the layers and the text for a new transcription: when a layer
    // holds segments, the user is asked first (No leaves everything and the box unticked), and the
    // layers are kept in the undo bank (the layer pane's Undo brings them back).
    void OnTranscribeOnTheFly(bool on);
    void OnClear();
    void RestartTranscription();
    void ClearLayerTables();
    void ResetTextFromWindow();
    // 0 empties the text; 1 closes a segment at the playback position on the pane's current layer
    // (its header first when the row changed), 2 on the layer of the last one. True when a segment
    // was written; a refused one changes neither the text nor the layers.
    bool OnTheFlyStep(int type);
    // Appends segment k of n closed at the playback position to `layer`; false when none was made.
    bool AppendTimedSegment(const QString& text, int layer, int k, int n);
    // A click at text position p while the sound plays closes the words since the last separator.
    void InsertSeparatorDuringPlayback(int p);
    void OnEraseLastSeparator();
    // Before a Play without KaraOK: the transcription goes on after the last separator, the next
    // segment starting where the last segment of its group ends.
    void ResumeAfterLastSegment();
    // The playback position (samples) the on-the-fly segments end at: the analysis pane's play
    // cursor; -1 when none.
    int64_t PlaybackPosition() const;
    int m_bOnTheFly = 0;
    int m_nOnTheFlyLayer = -1;
    int m_nOnTheFlyCount = 0;
    int64_t m_nSegmentStart = 0;
    int64_t m_nPrevSegmentStart = 0;
    int64_t m_nViewStart = 0;
    int m_nOnTheFlyGroup = 0;
    int m_bChineseInput = 0;
    bool ChineseInput() const override { return m_bChineseInput != 0; }
    // The lexicon and query pages' result click: the segment's text selected in the text window.
    void SelectSegmentText(int layer, int segment) override;
    // The layer pane's release on a segment: its text selected and scrolled near the top of the text
    // window, and its group chosen in the layer list.
    void ShowSegmentInText(int group, int segment);
    bool FindWindowSegmentText(int group, int segment, int& start, int& end) override;
    void ShowConcordanceFileList() override;
    int m_nTextMode = 0; // 0 Transcribe, 1 Align
    QString m_strTextBackup;
    // The model of the text shown: the window's, or the global one without a window. Its group list
    // (the layers' Short names) tells which headers open which layer's text.
    CAlignedTextModel& TextModel() const;
    // The group (layer) whose header is the last to start before p; -1 none.
    int GroupBeforePosition(int p) const;

    // Segmentation marks: clearing, and the regular segmentation of the current layer.
    void ClearScreenMarkers();
    void ClearAllMarkers(bool ctrlHeld);
    void ClearFreeMarkers();
    void ResetSegmentationMarkers();
    // Repaints the layer pane at once, so a boundary a mark moved shows while the drag goes on.
    void RepaintCurrentLayerStrip();
    // The pause share, in whole percent, of `count` analysis frames from `first` in the document's
    // frame classification (0 when there is no document or classification).
    int GetPausePercentage(int first, int count) const;
    // "Set markers every": boundaries every m_nMarkerStepMs over the whole sound in the layer pane's
    // current layer. A step outside 5..1000 ms is refused with a message. Returns the number of
    // boundaries inserted (-1 refused).
    int OnSetRegularMarkers();
    int m_nMarkerStepMs = 100;

    // Data files and folders from the page (page_align_files.cpp).
    // "Selec": the selection of the sound saved as a data file with its sound (a name is asked).
    void OnSaveSelectionDataFile();
    // "Link Excel": the files named on the chosen row of the Load/Save page's file list.
    void OnLinkExcel();
    // "Select text layer": the colour page's Layer tab, the layers counting as seen.
    void OnSelectTextLayer();
    // The layers changed since the page last showed them (or since "Select text layer"): the text
    // is built again when the page is entered.
    static uint64_t LayersFingerprint(const CQuavelonDoc& doc);
    void RememberLayers();
    bool LayersChangedSinceSeen() const;
    uint64_t m_nSeenLayers = 0;
    bool m_bLayersSeen = false;
    // The page's segment-highlight state (button 1481): three positions and the flag; Play resets it.
    int m_nSegmentHighlight[3] = {-1, -1, -1};
    int m_bSegmentHighlight = 0;
    void ToggleSegmentHighlight();
    void ResetSegmentHighlight();
    // Checks 1483 ("Sound": the layer pane plays a segment chosen in it) and 1482 (the layer pane
    // redraws the analysis pane with it) show the layer pane's flags.
    void ShowLayerPaneFlags();
    // The page's rich edit (1262): the target of the folder gathering.
    QTextEdit* m_pageEdit = nullptr;

    // The folder of the files exchanged with outside scripts: the user's private temporary folder
    // (mode 0700), never a folder shared with other users.
    QString m_strTempFolder;

    // What the page keeps for each document (page_align_documents.cpp): the text window's text, the
    // state of a transcription on the fly or a labelling run, the layers last seen, and whether the
    // alignment changed since the document's data file was saved. When another window comes to the
    // front, or another sound is opened into the window in front, the page parks the state of the
    // document it served and shows the other's (built from its layers the first time).
    struct ALIGNDOCUMENT {
        QString soundKey;
        bool parked = false;
        QString windowText;
        bool windowModified = false;
        int alignmentModified = 0;
        int lastSeparator = 0, prevLastSeparator = 0;
        int onTheFlyLayer = -1, onTheFlyCount = 0, onTheFlyGroup = 0;
        int64_t segmentStart = 0, prevSegmentStart = 0;
        int labelExisting = 0, labelCounter = 0;
        uint64_t seenLayers = 0;
        bool layersSeen = false;
        QString timeStamp;
        int loadedTextRest = 0;
        int textFromEnciphered = 0;
    };
    void FollowActiveDocument();
    // The alignment of the document in front changed since its data file was saved: set by the
    // transcription on the fly, the labelling clicks and the layer edits made in the text window;
    // cleared by "Save" (1951). A text load asks first when it is set.
    bool IsAlignmentModified() const override;
    void SetAlignmentModified(bool modified) override;
    // The text built from the layers into the window, whether the text is locked or not (the
    // document switch; RegenerateAlignedText leaves a locked text alone).
    void ShowTextBuiltFromLayers();
    // The text in the window belongs to the document in front with its present sound.
    void AdoptActiveDocumentSound();

protected:
    void OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    bool DoDataExchange(bool save) override;

private:
    void BuildControls();
    void UpdateSpeedControls();
    void WatchTextWindow();
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Waits up to `ms` for the labelling counter to pass `index`; false when the run must end.
    bool WaitForLabel(int index, int ms);
    QPushButton* m_showButton = nullptr;
    QSlider* m_speedSlider = nullptr;
    QLabel* m_speedLabel = nullptr;
    QSlider* m_adjustSlider = nullptr;
    QLabel* m_adjustLabel = nullptr;
    QCheckBox* m_karaokeCheck = nullptr;
    QCheckBox* m_onTheFlyCheck = nullptr;
    QComboBox* m_layerCombo = nullptr;
    QLineEdit* m_firstTimeEdit = nullptr;
    QLineEdit* m_stepEdit = nullptr;
    QButtonGroup* m_placementGroup = nullptr;
    QButtonGroup* m_modeGroup = nullptr;
    QTimer* m_karaokeTimer = nullptr;
    QObject* m_watchedEdit = nullptr;
    // The pane the text window was placed over (at entry, Up, Down), the kind of that placement
    // (PLACE_UP, PLACE_DOWN, or -1 for the top band of the analysis pane) and the rectangle it was
    // given: while the user leaves the window there, it follows the pane's size and place.
    QPointer<QWidget> m_placedOver;
    int m_nPlacedKind = -1;
    QRect m_placedRect;
    void PlaceTextWindowOver(QWidget* pane, int kind);
    QRect PlacedRect(const QWidget& pane, int kind) const;
    void FollowPlacedPane();
    int m_nLastFirstShownMs = -1;
    int m_bGroupExpanded[8] = {};
    QCheckBox* m_autoSaveCheck = nullptr;
    QPushButton* m_concordanceButton = nullptr;
    QCheckBox* m_rtlCheck = nullptr;
    QCheckBox* m_chineseCheck = nullptr;
    QTextEdit* m_messageEdit = nullptr;
    QTextEdit* m_keyWordEdit = nullptr;
    QComboBox* m_translateCombo = nullptr;
    QComboBox* m_sourceCombo = nullptr;
    QComboBox* m_targetCombo = nullptr;
    QPushButton* m_translateButton = nullptr;
    class QAbstractButton* m_engineButton[2] = {}; // Google, DeepL
    void ApplyEngine(bool deepL);
    QComboBox* m_inLayerCombo = nullptr;
    QButtonGroup* m_channelGroup = nullptr;
    QTimer* m_rereadTimer = nullptr;
    QTimer* m_refreshTimer = nullptr;
    void ConnectTextWindow();
    void ShowModeMessage(int mode);
    void ReadProfileSettings();
    CLinkOffer<IAlignPageLink> m_alignLinkOffer{this};
    CLinkOffer<IToolInstallLink> m_toolInstallOffer{this};
    CLinkOffer<ISearchAlignLink> m_searchAlignLinkOffer{this};
    ALIGNDOCUMENT* DocumentState(const CQuavelonDoc* doc);
    void ParkDocumentState(const CQuavelonDoc* doc);
    void RestoreDocumentState(const ALIGNDOCUMENT& state);
    void StartDocumentState(CQuavelonDoc* doc);
    std::map<const CQuavelonDoc*, ALIGNDOCUMENT> m_documents;
    QPointer<CQuavelonDoc> m_pTextDocument;
    // Once a document was served, a text whose document is gone (its window closed) is never
    // taken for another's.
    bool m_bServedDocument = false;
};
