#pragma once
// The Load Save page: the hub of every file transfer. It holds the options of the next open
// ("Concat.", "Mk Stereo", "Crypted", "Seg."), the transfer mode of the save buttons, the current
// file names and the macro recorder's controls.
#include <QString>
#include <cstdint>
#include <vector>

#include "app/ui/page_links.h"
#include "app/ui/setup_page.h"
#include "datafiles/data_file_text.h"
#include "platform/wave_format.h"

class QCheckBox;
class QLineEdit;

class CPageTransfer : public CSetupPage, public ITransferPageLink {
    Q_OBJECT
public:
    explicit CPageTransfer(QWidget* parent = nullptr);
    ~CPageTransfer() override;

    // Transfer buttons: each sets its mode and runs the document's transfer save.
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

    // Media import of other formats than WAVE (this system has none: reports it and returns FALSE).
    BOOL LoadSoundFile(BOOL pathGiven, const QString& path) override;
    BOOL OnLoadSection();

    // The current-file-name control (1876).
    QString CurrentFileNameText() const override { return m_strCurrentFileName; }
    void SetCurrentFileNameText(const QString& text) override;

    // Options of the next open.
    QString m_strCurrentFolder;
    int m_bConcat = 0;          // "Concat." (1880)
    int m_bMakeStereo = 0;      // "Mk Stereo" (1881)
    int m_bCrypted = 0;         // "Crypted" (1657)
    int m_bSegmentation = 0;    // "Seg." (1626)
    int m_bTimeAbs = 0;         // "Time abs." (1665)
    int m_bLockFormat = 0;      // "Lock fmt" (1692)
    int m_bStereoMode = 0;      // "Stereo mode" (1882)
    int m_bLoadingDataFile = 0; // set while a data file is read
    int m_bTitleSet = 0;        // the main window's title shows the current file
    int m_nTransferMode = 0;    // 0 to 6
    uint32_t m_nSectionStart = 0;
    uint32_t m_nSectionDuration = 0;
    uint32_t m_nTotalDuration = 0;
    QString m_strDataText;
    QString m_strMacroFilePath; // edit 1687

    // Settings written to the profile ("Transfer").
    int m_bUseUnicode = 1;
    int m_nTextMode = 0;
    int m_nExcelFormat = 0;
    QString m_strAlignDialogFont;
    int m_bEnforce22k = 0;
    int m_bGroupRIFF = 0;
    int m_bGroupMultimedia = 0;
    int m_bGroupOtherFormat = 0;
    int m_bGroupConcord = 0;
    int m_bGroupCoralRom = 0;
    int m_bGroupQv2 = 0;
    int m_bGroupWav = 0;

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
    int OpenDataFile(const QString& path, int keep);
    // OpenDataFile, then the current file names, the layer rows and the panes follow the file.
    bool OpenDataFileByPath(const QString& path) override;
    int OpenDataFileByName();
    int LoadDataFileWithDialog();
    void OnLoadDataFile();
    int ParseDataFileText();
    void RestoreContourTypesFromSegments();
    // The WAVE file written beside a data file: the data file's name with its extension replaced by
    // "wav" (a name without extension gets ".wav" appended; dots in folder names are not extensions).
    static QString SoundPathForDataFile(const QString& path);
    QString m_strData;         // the data text being written or read
    QString m_strDataFolder;   // folder of the data file being read, with its trailing separator
    QString m_strDataFileName; // the last data file written
    QString m_strTextFileName; // the text file of the last data file loaded (".rtf")
    int m_bLoadCancelled = 0;  // the Load button's result: 1 cancelled or failed
    std::vector<DATAFILEUNIT> m_arrMerge; // the layer segments of the last data file written
    // The "Include" boxes that govern which parts of a data file are read.
    int m_bIncludeSound = 1;
    int m_bIncludeText = 1;
    int m_bIncludeHighlight = 1;
    int m_bIncludeSynthesis = 1;
    int m_bIncludeMarkers = 1;
    int m_bIncludeFZeroTracking = 1;

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    bool TransferMacroFile(bool save);
    QCheckBox* m_checkConcat = nullptr;
    QCheckBox* m_checkMakeStereo = nullptr;
    QCheckBox* m_checkCrypted = nullptr;
    QCheckBox* m_checkSegmentation = nullptr;
    QCheckBox* m_checkMacroRecord = nullptr;
    QLineEdit* m_editCurrentFile = nullptr;
    QLineEdit* m_editMacroFile = nullptr;
    QString m_strCurrentFileName;
};
