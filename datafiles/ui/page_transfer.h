#pragma once
// The Load Save page: the hub of every file transfer. Its buttons load and save sounds, data files,
// alignment files and other tools' formats (Praat TextGrid); its members hold the options that the
// data-file writer and reader, the media import and the document's save dispatcher read (the include
// flags, the transfer mode, the options of the next open, the sound-format choice), and the current
// file names. The page shows seven folding groups; the other controls are created hidden and their
// handlers still run when their command arrives.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "app/ui/link_registry.h"
#include "app/ui/links/transfer_link.h"
#include "app/ui/page_links.h"
#include "app/ui/setup_page.h"
#include "corpus/textgrid_reader.h"
#include "datafiles/alignment_xml.h"
#include "datafiles/data_file_text.h"
#include "platform/wave_format.h"
#include "statistics/workbook_lists.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSlider;
class QToolButton;
class CWaveView;
class QWidget;

// One entry of the sound-format table: {bytes per sample, sampling rate, channels}.
struct SOUNDFORMAT {
    int bytes = 2;
    int rate = 22050;
    int channels = 1;
    bool operator==(const SOUNDFORMAT&) const = default;
};

struct DATAFILECONTENT;

class CPageTransfer : public CSetupPage, public ITransferPageLink, public ITransferPaneLink {
    Q_OBJECT
public:
    explicit CPageTransfer(QWidget* parent = nullptr);
    ~CPageTransfer() override;

    // Transfer buttons: each sets its mode and runs the active document's transfer save.
    enum TransferButton : int {
        IDC_SAVE_WAVE_ASK = 1647,       // mode 0
        IDC_SAVE_WAVE_CURRENT = 1691,   // mode 1
        IDC_SAVE_SELECTION_WAVE = 1660, // mode 2
        IDC_SAVE_DATA = 1616,           // mode 3
        IDC_SAVE_SELECTION_DATA = 1671, // mode 5
        IDC_SAVE_SELECTION_QUICK = 1689 // mode 6
    };
    static int TransferModeForButton(int buttonId);
    // Sets the mode of the button and runs the active document's transfer save.
    void OnTransferButton(int buttonId);
    // Button 1689 and Ctrl+S of the layer pane: mode 6.
    void UpdateDataFileAndSound() { OnTransferButton(IDC_SAVE_SELECTION_QUICK); }

    // The analysis pane on this page (page_transfer_analysis_pane.cpp): a Ctrl drag draws the region
    // an image export copies; Tab, W and Z play between the marks.
    bool AnalysisDrawsRectangle() const override { return true; }
    void OnAnalysisRectangle(CQuavelonView& view, const QRect& rect) override;
    bool OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers modifiers) override;
    // What the pane asks of the page on any page (ITransferPaneLink).
    void UpdateDataFileAndSoundInFront() override;

    // The sound-format table (28 entries) and its caption "%u Hz, %u bits,  %s".
    static const std::array<SOUNDFORMAT, 28>& SoundFormatTable();
    static QString SoundFormatCaption(const SOUNDFORMAT& format);
    // Index of a format in the table, -1 when it is not there.
    static int FindSoundFormat(const SOUNDFORMAT& format);
    // The entry selected in the input-format combo (1089); the current input triple when none is.
    SOUNDFORMAT GetSelectedSoundFormat() const;
    // Pads the sound with silence when m_bAppendSilence is set, then clears it.
    void AppendSilentTail();

    // Folding groups: the frame ids of the seven groups, in order from the top.
    enum GroupFrame : int {
        GROUP_WAV = 2289,
        GROUP_QV2 = 2536,
        GROUP_MULTIMEDIA = 2514,
        GROUP_RIFF = 1951,
        GROUP_OTHER_FORMAT = 2517,
        GROUP_CONCORD = 2527,
        GROUP_CORAL_ROM = 2532,
    };
    // Inverts a group's flag and shows or hides its controls (the toggle button's click).
    void ToggleGroup(int frameId);
    // Applies the seven flags (RIFF, Multimedia, Other formats, Concordancer, C-ORAL-ROM, data file,
    // Sound).
    void ApplyGroupFlags();
    int* GroupFlag(int frameId);

    // Macro controls: "Rec." (1654), "Play" (1655), load (1648) and save (1656) with the file
    // path shown in edit 1687. Loading and saving ask for a ".qvm" file.
    void OnMacroRecord(bool checked);
    void OnMacroPlay();
    bool LoadMacroFile() override;
    bool SaveMacroFile() override;
    // "Select" brings the page to the front.
    void OnMacroStep(const QString& pageKey, const QString& command, const QString& argument) override;

    // The options of the next open, from the page's boxes.
    SoundOpenOptions OpenOptions() const override;
    void SetTitleFlag(int set) override { m_bTitleSet = set; }
    int TransferMode() const override { return m_nTransferMode; }

    // Hands a file name to the File page, which shows it as its current file.
    void PassFileNameToFilePage(const QString& name) override;
    // Derives the sound, alignment, text and data-file names and the folder from path and stores
    // them in the main frame and the active split frame.
    void SetCurrentFileNames(const QString& path) override;
    // Transfer mode 3: the data file with its sound, names asked. FALSE when a write failed.
    BOOL SaveDataFileAndSound();

    // The alignment actions of the page's buttons and menu commands
    // (datafiles/ui/page_transfer_alignment.cpp), through the Tables page with the companion files:
    // load (1632, menu "&Alignment file..."), save of the whole sound (1633, menu command 32901), save
    // of the analysis pane's selection or play range (1658), and the save on request (1690).
    void LoadAlignmentThroughTables();
    void SaveAlignmentFile();
    void SaveSelectionAlignment();
    void SaveAlignmentOnRequest();

    // The step every load of annotations of the page begins with (Praat "Load", "json", Transcriber,
    // TSV, ALG, PFC), before any file is asked for: the Align page, brought forward, goes to Align mode
    // and its concordance window's list of another text's hits is emptied; the File page is then shown
    // while the files are chosen.
    void PrepareAlignPageForImport();
    // After a load of annotations: the media page's video plays without its own sound track, the
    // document's sound being the one the annotations are aligned with.
    static void TurnVideoSoundOff();
    // Praat TextGrid: "Load" (1668, menu command "&TextGrid file...") asks for the sound (or keeps
    // the one loaded), then for the TextGrid, which fills the layers; with Ctrl held each tier is
    // offered for text entry. "Save" (1669) writes the layers as a TextGrid.
    void OnLoadTextGrid();
    int ImportTextGrid(const QString& path, bool askTiers);
    // After an import from the dialog: the File page selects the path (the window keeps naming its
    // sound), the
    // layers are sorted and drawn in the pane's colour setting, the aligned text is made again and
    // the Align page shown.
    void ShowImportedTextGrid(const QString& path);
    // The tier question for the first n layers of pane: Yes keeps a layer for text entry (Rank 1),
    // No does not (Rank 0), both show it; the layers after n are kept and shown. False on Cancel,
    // which leaves the remaining layers as they are.
    static bool AskTiersToRetain(CWaveView& pane, int n);
    // The other-format import buttons (datafiles/ui/page_transfer_imports.cpp): the handler of a
    // button, and the annotation JSON import ("json", 3163) with its file dialog and without it.
    std::function<void()> ImportHandler(int id);
    void OnImportJsonAnnotation();
    int ImportJsonAnnotation(const QString& path, bool askTiers);
    QString m_strCorpusFolder; // folder in which an imported file's sound is looked for
    // Transcriptions of other tools, with their file dialogs (On...) and without them: Transcriber
    // (1670, menu "T&ranscriber file..."), context TSV (2470), context TXT with its ALG alignment
    // (1677, menu "&CRFC file..."), PFC (1678, menu "&PFC file...") and Santa Barbara (2469, menu
    // "&SBC Santa Barbara Corpus file..."). The buttons other than Transcriber first ask for the
    // sound (or keep the one loaded). A refused file gets a message and leaves the layers as they
    // were; each returns the number of layers filled, 0 when nothing was read.
    void OnLoadTranscriber();
    void OnImportContextTsv();
    void OnImportContextAlg();
    void OnImportPfc();
    void OnImportSantaBarbara();
    int ImportTranscriber(const QString& path);
    int ImportContextTsv(const QString& path);
    int ImportContextText(const QString& txtPath, const QString& algPath);
    int ImportPfcText(const QString& path);
    int ImportSantaBarbara(const QString& path);
    // The tier question of the context-text import: earlier answers are kept (m_aTierChoices); Cancel
    // keeps this and every later tier (m_bKeepAllTiers).
    bool AskRetainTier(const QString& name);
    std::vector<std::pair<QString, int>> m_aTierChoices;
    int m_bKeepAllTiers = 0;
    // Asks for the sound of an import; on Cancel offers the sound already loaded. False to stop.
    bool AskSoundForImport(QString& soundPath);
    // Puts layers read by an import into the active document: names of the first `names` layers
    // (an empty Title keeps a layer's names), the tier question, the rows shown, sorting, the
    // aligned text; the layers before the import go to the undo bank.
    void ApplyImportedLayers(CLayerBank&& tables, std::span<const LAYERNAMES> names, int layerCount,
                             bool askTiers, bool resort);
    void OnSaveTextGrid();
    bool ExportTextGrid(const QString& path);

    // The multimedia loader: the media file at path (pathGiven), or one chosen on the media page
    // (1661), decoded into the active document's sound at the output format of this page (the input
    // format unless "Lock fmt"; the input's channel count with "Stereo mode"; the one channel chosen
    // by "Left" or "Right"); the silent tail follows when requested, and the format combos show the
    // file's formats. A file given by path replaces the sound only after its changes were saved or
    // discarded (Cancel changes nothing); "Concat." appends to it instead. FALSE when nothing was
    // loaded (the reason was shown).
    BOOL LoadSoundFile(BOOL pathGiven, const QString& path) override;
    // The same load of a file chosen on the media page, Ctrl's batch conversion given by the caller.
    BOOL LoadMultimediaOrConvert(bool convertBatch) override;
    int SilentTailRequest() const override { return m_bAppendSilence; }
    void SetSilentTailRequest(int on) override { m_bAppendSilence = on ? 1 : 0; }
    BOOL OnLoadSection();
    // The media loader's formats and options on the multimedia controls: combo 1089 the input format
    // of the file opened ("%u Hz, %u bits,  %s", its entry selected, none for a format outside the
    // list), combo 1091 the output format, "Lock fmt", "Stereo mode" and the channel radios.
    void ShowMediaFormats();
    // After a multimedia load: the formats shown, and for a loaded sound the silent tail and the
    // layer pane's waveform strip.
    BOOL FinishMultimediaLoad(bool loaded);

    // The current-file-name control (1876).
    QString CurrentFileNameText() const override { return m_strCurrentFileName; }
    void SetCurrentFileNameText(const QString& text) override;

    // Whether Ctrl counts as held for the tier prompts (tests set it; otherwise the keyboard).
    static void SetCtrlOverride(int held) { s_nCtrlOverride = held; }
    static bool CtrlHeld();
    bool TransferCtrlHeld() const override { return CtrlHeld(); }

    // Options and include flags (control ids in brackets), defaults of the dialog initialisation.
    int m_nSamplingPeriod = 50;        // (1618) 10..1000
    int m_bIncludeSound = 1;           // (1619)
    int m_bConcatenate = 0;            // (1880) "Concat."
    int m_bMakeStereo = 0;             // (1881) "Mk Stereo"
    int m_bForce22k = 0;               // (1709) profile "Enforce22k"
    int m_bIncludeAlignment = 1;       // (1659)
    int m_bIncludeFZero = 1;           // (1621)
    int m_bIncludeIntensity = 1;       // (1620)
    int m_bIncludeSynthesis = 1;       // (1622)
    int m_bIncludeFZeroTracking = 1;   // (1635)
    int m_bIncludeText = 1;            // (1623)
    int m_bIncludeHighlight = 1;       // (1624)
    int m_bIncludeComments = 1;        // (1625)
    int m_bIncludeMarkers = 1;         // (1626) "Seg."
    int m_bIncludeFormants = 0;        // (1627)
    int m_bIncludeAll = 1;             // (1636)
    int m_bCrypted = 0;                // (1657)
    int m_bRtf = 1;                    // (1679)
    int m_bNoMultimedia = 1;           // (1664)
    int m_bAbsoluteTime = 1;           // (1665) "Time abs."
    int m_bTextGridToIpa = 1;          // (1680) "IPA"
    int m_bAddToLayer = 0;             // (1693)
    int m_bOrfeo = 0;                  // (1694) "ORF"
    int m_bUseUnicode = 1;             // (1683) profile "UseUnicode"
    int m_nTransferMode = 0;           // 0 to 6
    int m_nSectionDuration = 30;       // (1872) seconds
    int m_nSectionStart = 0;           // (1874) seconds
    bool Crypted() const override { return m_bCrypted != 0; }
    int SectionStart() const override { return m_nSectionStart; }
    int SectionDuration() const override { return m_nSectionDuration; }
    int m_nImageFormat = 3;            // (1638 group) 0 BMP, 1 PNG, 2 GIF, 3 JPEG
    QString m_strData;                 // the text of the file being read
    int m_nOutRate = 22050, m_nOutChannels = 1, m_nOutBits = 16; // (1091)
    int m_nInRate = 22050, m_nInChannels = 1, m_nInBits = 16;    // (1089)
    int m_nTotalDuration = 100;                                  // (1865) seconds
    int m_bLoadCancelled = 0;
    int m_bInputFormatUnlocked = 0; // (1672)
    int m_bStereoMode = 0;          // (1882)
    int m_nConcordFormat = 0;       // (1470) profile "ExcelFormat"
    int m_nConcordFormatAtStart = 0;
    QString m_strAlignDialogFont = QStringLiteral("Times New Roman"); // profile "AlignDialogFont"
    void SetAlignDialogFont(const QString& face) override { m_strAlignDialogFont = face; }
    int m_bAbort = 0;                                                 // (1666) "Esc"
    int m_bExcel = 0;                                                 // (1695)
    int m_nChannelSelection = 0;                                      // (1696 group) 0 both, 1 left, 2 right
    int m_nSpinValue = 0;                                             // (2125) 0..200
    int m_bTextMode = 0;                                              // (1686) profile "TextMode"
    int m_bAppendSilence = 0;                                         // pad the sound before it is saved
    int m_bOutputFormatLocked = 1;                                    // (1692)
    int m_bImageInverted = 0;                                         // (1643)
    int m_bMultimediaSound = 0;                                       // (1673)
    // Folding groups, 1 unfolded (profile "Group...").
    int m_bGroupRiff = 0, m_bGroupMultimedia = 0, m_bGroupOtherFormat = 0, m_bGroupConcord = 0;
    int m_bGroupCoralRom = 0, m_bGroupQv2 = 0, m_bGroupWav = 1;

    // Data-file and file-name state.
    QString m_strDataFileName;  // the data file being written
    QString m_strDataFolder;    // folder of the data file last opened
    int m_bReadingDataFile = 0; // set while a data file is read
    // Set while a caller that already asked about the sound's changes (the data-file reader) loads
    // media through LoadSoundFile: the question is not asked twice.
    int m_bReplaceAsked = 0;
    QString m_strTextFileName;  // the text file belonging to the data file
    QString m_strCurrentFolder;
    void SetCurrentFolder(const QString& folder) override { m_strCurrentFolder = folder; }
    QString m_strMacroFilePath; // edit 1687
    int m_bTitleSet = 0;        // the main window's title shows the current file

    // The data file (".qv2"), datafiles/ui/page_transfer_datafile.cpp. BuildDataFileText composes the
    // data text of the active document into m_strData; WriteDataFile writes the sound beside path and
    // the data file with the alignment body; OpenDataFile reads a data file into the active document
    // and returns the number of layer rows to show (0 when nothing was read).
    void BuildDataFileText();
    BOOL WriteDataFile(const QString& path);
    // The data file of frames [begin, end) of doc, without its sound: the document's save dispatcher
    // writes the sound itself. False with the reason in error.
    bool WriteDataFileOf(CQuavelonDoc& doc, uint32_t begin, uint32_t end, const QString& path, QString& error);
    int WriteDataFileForDoc(CQuavelonDoc& doc, uint32_t begin, uint32_t end, const QString& name,
                            QString& error) override
    {
        return WriteDataFileOf(doc, begin, end, name, error) ? 1 : 0;
    }
    int OpenDataFile(const QString& path, int keep) override;
    // OpenDataFile, then the current file names, the layer rows and the panes follow the file.
    bool OpenDataFileByPath(const QString& path) override;
    // Shows the document's signal-import rate, data offset and byte order (1699, 1702, 1703).
    void ShowSignalImportSettings() override;
    int OpenDataFileByName() override;
    void SaveDataFileAndSoundQuick() override;
    int SectionStartSeconds() const override;
    int LoadDataFileWithDialog();
    void OnLoadDataFile();
    int ParseDataFileText();
    // The tag lookups of the tagged-text readers, on m_strData: the text between the first "<name>"
    // at or after start and the next "</name>" (empty when start lies outside the text or either tag
    // is missing), and that text as a signed decimal (leading blanks and a sign allowed, reading
    // stops at the first other character, values beyond 32 bits give the nearest 32-bit value, 0
    // when missing). Nothing else bounds the search: callers keep their own positions.
    QString GetTagText(const QString& name, int start) const;
    int GetTagInt(const QString& name, int start) const;
    static QString TagText(QStringView text, QStringView name, qsizetype start);
    static int TagInt(QStringView text, QStringView name, qsizetype start);
    // What ParseDataFileText does with the content it read: the sound, the annotation, the settings and
    // the layers put into the active document; the same result.
    int ApplyDataFileContent(DATAFILECONTENT& c);
    void ShowDataFileReadError(const QString& error) const;
    void RestoreContourTypesFromSegments();
    // The WAVE file written beside a data file: the data file's name with its extension replaced by
    // "wav" (a name without extension gets ".wav" appended; dots in folder names are not extensions).
    static QString SoundPathForDataFile(const QString& path);
    std::vector<DATAFILEUNIT> m_arrMerge; // the layer segments of the last data file written

    // File encipherment (datafiles/ui/page_transfer_cipher.cpp). "Encrypt" (1663): with Ctrl held
    // every file of the chosen file's type in its folder, in place; otherwise one file into another.
    // "Decrypt" (1667): one file into another. Failures are reported; no half file is left.
    void OnEncrypt();
    void OnDecrypt();
    void OnEncipherFile();
    void OnDecipherFile();
    void EncipherFolderFiles();

    // Internet functions (datafiles/ui/page_transfer_internet.cpp). The update check compares the
    // release date on the update server with the installed program's date; the program never
    // replaces or runs itself, it offers to save a download beside the user's files.
    void CheckForUpdate() override;
    void OnDownloadProgram();     // 1676, and the update check when the server is newer
    void OnDownloadInstaller();   // 1674
    void OnCheckForUpdateOld() {} // 1675: no effect
    void OnVideoDownload();       // 1681
    void OnFirewallRule();        // 3161: not available on this system
    void OnUpdateServerSettings();
    // The menu commands of the update check and its server settings.
    static void RegisterInternetCommands();

    // Actions of the page's own buttons, datafiles/ui/page_transfer_actions.cpp: symbol files
    // (load 1786, save 7), RIFF signal channels (1700, 1701, 1705, 1706 for channels 0 to 3), the
    // stereo separation (1707), the silence copy from the second layer into the first (1704), the
    // recording environment file (load 1628, save 1629), and the RIFF import settings (1699, 1702,
    // 1703). Each needs a shown document; the RIFF buttons open one when there is none.
    void OnLoadSymbols();
    void OnSaveSymbols();
    bool LoadSymbolFile(const QString& path);
    bool SaveSymbolFile(const QString& path);
    void OnLoadRiffChannel(int channel);
    void OnSeparateStereoByIca();
    void OnCopySilenceSegments();
    void OnLoadEnvironmentFile();
    void OnSaveEnvironmentFile();

    // Workbook-driven batches (datafiles/ui/page_transfer_workbooks.cpp). The data list ("Excel", 1682) is
    // read once from a workbook of recording codes; each ProcessExcelDataList opens the next row's
    // recording with its context transcription and keeps the key and its neighbouring words. The file
    // list ("QRF", 1685) is a workbook of concordance hits; the row chosen in the list is opened with
    // its sound (a row chooser stands for the active cell of a spreadsheet program).
    void OnExcelDataList();
    int ProcessExcelDataList();
    void OnExcelFileList();
    // Shows the file list's rows and opens the one chosen; 0 when none is chosen or nothing opened.
    int ChooseExcelFileListRow();
    // Opens the annotation file and the sound of array row `row` of the file list (sheet row
    // row + 1); 0 when the row lies outside the list or nothing was opened.
    int ReadExcelFileList(int row);
    // ITransferPaneLink: a row of the file list, the list read first when there is none.
    int OpenFileListRow() override;
    int ProcessDataListLine(int line, int& rows) override;
    bool HasDataList() const override { return m_bNoFileDialog && m_nDataListRows > 0; }
    static void RegisterWorkbookBatchCommands();
    // The chooser of a file-list row (array row from 1, 0 for none); tests install one, an empty
    // one restores the dialog.
    using FileListRowChooser = std::function<int(const FileList&)>;
    static void SetFileListRowChooser(FileListRowChooser chooser);
    std::vector<DataListRow> m_saDataList;
    int m_nDataListRows = 0;
    int m_nDataListRow = 0;
    QString m_strDataListSound;
    // The words of the row last processed, for the text window's left, key and right boxes.
    QString m_strDataListLeft, m_strDataListKey, m_strDataListRight;
    QString m_strListFolder;
    QString m_strListFolderCopy;
    FileList m_saFileList;
    std::array<QString, kFileListCells> m_strListCell;
    int m_bNoFileDialog = 0;

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    struct Group {
        int frameId = 0;
        int toggleId = 0;
        QString caption;
        QGroupBox* frame = nullptr;
        QToolButton* toggle = nullptr;
        QWidget* content = nullptr;
    };
    bool TransferMacroFile(bool save);
    void CreateActionControls();
    void ReadProfile();
    void UpdateMediaSectionControls();
    // A move of the section's start (1874) or duration (1872) track bar.
    void MoveMediaSection(bool start, int position);
    QCheckBox* AddCheck(QWidget* parent, int id, const QString& caption, const QString& tip, int* member,
                        bool hidden = false);
    QAbstractButton* AddButton(QWidget* parent, int id, const QString& caption, const QString& tip,
                               std::function<void()> action, bool hidden = false);
    Group* FindGroup(int frameId);
    void AddCipherControls(QWidget* parent, QGridLayout* layout, int row);
    void AddInternetControls();

    std::vector<Group> m_groups;
    std::vector<std::pair<QCheckBox*, int*>> m_checks;
    QWidget* m_hidden = nullptr; // parent of the hidden controls
    QLineEdit* m_editCurrentFile = nullptr;
    QLineEdit* m_editMacroFile = nullptr;
    QLineEdit* m_editTotalDuration = nullptr;
    QLineEdit* m_editServerUser = nullptr;
    QLineEdit* m_editServerPassword = nullptr;
    QLineEdit* m_editServerFolder = nullptr;
    QLineEdit* m_editSamplingPeriod = nullptr;
    QComboBox* m_comboInputFormat = nullptr;
    QComboBox* m_comboOutputFormat = nullptr;
    QComboBox* m_comboConcordFormat = nullptr;
    QComboBox* m_comboServerFiles = nullptr;
    QSlider* m_sliderSectionStart = nullptr;
    QSlider* m_sliderSectionDuration = nullptr;
    QLabel* m_labelSectionStart = nullptr;
    QLabel* m_labelSectionDuration = nullptr;
    QProgressBar* m_progress = nullptr;
    QCheckBox* m_checkMacroRecord = nullptr;
    QString m_strCurrentFileName;
    static int s_nCtrlOverride;

private:
    // Other pages find this page's services through the link registry.
    CLinkOffer<ITransferPageLink> m_transferLinkOffer{this};
    CLinkOffer<ITransferPaneLink> m_transferPaneLinkOffer{this};
};
