#include "statistics/ui/contour_batches.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <algorithm>

#include "annotation/contour_training.h"
#include "annotation/contour_types.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/annotation_link.h"
#include "app/ui/links/marker_link.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/show_workbook.h"
#include "app/ui/wave_view.h"
#include "platform/excel_dispatch.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/ui/wait_cursor.h"
#include "statistics/contour_pattern_scoring.h"
#include "statistics/folder_transfer.h"

namespace {

const QString kDataFileFilter = QStringLiteral("Quavelon files (*.qv2) |*.qv2|All Files (*.*) |*.*||");

void ShowStatus(QLineEdit* status, const QString& text)
{
    if (!status)
        return;
    status->setText(text);
    status->repaint();
}

// The data files of the folder of a chosen data file; empty (after a message) when the choice names
// no data file.
QStringList ChosenFolderFiles(QString& folder)
{
    const QString chosen = CQuavelonDoc::AskOpenName(QStringLiteral("qv2"), kDataFileFilter);
    if (chosen.isEmpty())
        return {};
    if (ChosenExtension(chosen) != QStringLiteral(".qv2")) {
        qv::QvMessageBox(QStringLiteral("Please choose a data file (.qv2) of the folder."),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return {};
    }
    folder = QFileInfo(chosen).absolutePath();
    const QStringList files = ListFolderFilesByExtension(folder, QStringLiteral(".qv2"));
    if (files.isEmpty())
        qv::QvMessageBox(QStringLiteral("No data file in %1").arg(folder), qv::MB_OK | qv::MB_ICONWARNING);
    return files;
}

} // namespace

void RunContourFolderTransfer(QLineEdit* status)
{
    QString folder;
    const QStringList files = ChosenFolderFiles(folder);
    if (files.isEmpty())
        return;
    FolderTransferSettings settings;
    if (CWaveView* pane = GetActiveLayerView()) {
        for (int k = 0; k < kMeasurementLayers; ++k) {
            settings.layerShort[size_t(k)] = pane->m_layerShortNames[size_t(k)];
            settings.layerColor[size_t(k)] = pane->Layer(k).Color;
        }
    }
    auto* annotation = Link<IAnnotationPageLink>();
    if (annotation) {
        const CONTOURTYPESETTINGS& types = annotation->ContourTypes();
        settings.roleEmphatic = types.ContourName[CONTOUR_CINS];
        settings.roleHesitation = types.ContourName[CONTOUR_EUH];
    }
    qv::CExcelDispatch excel;
    excel.SetStandardFont(QStringLiteral("Arial Unicode MS"), 12);
    FolderTransferResult result;
    {
        CWaitCursor wait;
        qv::LongOperation op;
        if (!op.Started())
            return;
        result = TransferFolderToWorkbook(
            excel, files, settings, ReadContourDataFile, [&](int done, int total, const QString&) {
                ShowStatus(
                    status,
                    QStringLiteral("Transferring %1/%2 data file(s) to Excel").arg(done + 1).arg(total));
                return !op.Pump();
            });
    }
    if (annotation)
        annotation->SheetRowCounts() = result.rowCounts;
    ShowStatus(status, QStringLiteral("Data of %1 files transferred in Excel").arg(result.transferred));
    if (!result.failed.isEmpty() || result.cancelled || result.capped)
        qv::QvMessageBox(
            FolderTransferMessage(result) +
                (result.capped ? QStringLiteral("\nNumber of items will be set to 16000") : QString()),
            qv::MB_OK | qv::MB_ICONWARNING);
    if (result.transferred > 0)
        ShowWorkbook(excel, QDir(folder).filePath(QDir(folder).dirName() + QStringLiteral("_contours.xlsx")));
}

void RunContourTrainingBatch(QLineEdit* status)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    ITransferPageLink* transfer = TransferPageLink();
    if (!doc || !transfer)
        return;
    QString folder;
    const QStringList files = ChosenFolderFiles(folder);
    if (files.isEmpty())
        return;
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    const ContourPatternParams params = ComputeContourPatternParams(rate);
    if (params.horSize <= 0)
        return;
    ContourTrainingRun run;
    QStringList failed;
    {
        CWaitCursor wait;
        qv::LongOperation op;
        if (!op.Started())
            return;
        for (int i = 0; i < files.size(); ++i) {
            if (op.Pump())
                break;
            const QString& path = files[i];
            ShowStatus(status, QStringLiteral("N %1: %2").arg(i + 1).arg(QFileInfo(path).fileName()));
            CQuavelonDoc* active = GetActiveQuavelonDoc();
            if (!active || transfer->OpenDataFile(path, TRUE) == 0) {
                failed << QFileInfo(path).fileName();
                continue;
            }
            CAudioBuffer& audio = active->m_audio;
            if (audio.m_nSampleRate != rate) {
                failed << QStringLiteral("%1 (%2 Hz, not %3 Hz)")
                              .arg(QFileInfo(path).fileName())
                              .arg(audio.m_nSampleRate)
                              .arg(rate);
                continue;
            }
            // The patterns use a 2048-sample short window; the user's setting comes back afterwards.
            const uint32_t savedShort = audio.m_nSpectrumSize, savedLog2 = audio.m_nSpectrumSizeLog2;
            audio.m_nSpectrumSize = kShortWindow;
            audio.m_nSpectrumSizeLog2 = 11;
            ContourPatternSource source;
            source.path = path;
            source.items = audio.m_contours;
            source.sentenceText = audio.LayerTables[2].IsEmpty() ? QString() : audio.LayerTables[2][0].text;
            source.rate = rate;
            std::vector<int16_t> buffer(kShortWindow, 0);
            source.spectrumAt = [&audio, &buffer](uint32_t position) {
                std::fill(buffer.begin(), buffer.end(), int16_t(0));
                audio.GetFrameSpectrum(position, buffer.data(), nullptr);
                return std::vector<int>(buffer.begin(), buffer.begin() + kShortWindow / 2);
            };
            source.foAt = [&audio](uint32_t position) {
                int intensity = 0, zc = 0, method = 0;
                return std::max(0, audio.ComputeFZeroAtPosition(int(position), intensity, zc,
                                                                audio.m_globalSettings, method));
            };
            BuildContourPatterns(source, params, run);
            audio.m_nSpectrumSize = savedShort;
            audio.m_nSpectrumSizeLog2 = savedLog2;
            audio.ReleaseAnalysisWindows();
        }
    }
    ShowStatus(status, QStringLiteral("To Excel..."));
    if (!failed.isEmpty())
        qv::QvMessageBox(QStringLiteral("These data files were not used:\n%1").arg(failed.join(u'\n')),
                         qv::MB_OK | qv::MB_ICONWARNING);
    if (run.sentences.empty()) {
        ShowStatus(status, QString());
        return;
    }
    qv::CExcelDispatch summary;
    summary.SetStandardFont(QStringLiteral("Arial Unicode MS"), 12);
    summary.AddWorkbook();
    WriteContourSummary(*summary.Worksheet(1), run);
    ShowWorkbook(summary, QDir(folder).filePath(QStringLiteral("contour_summary.xlsx")));

    const struct {
        const char* name;
        const char* filter;
    } outputs[3] = {{"XTrain.bin", "XTrain/XTest Files (*.bin) |*.bin;|All Files (*.*) |*.*||"},
                    {"YTrain.bin", "YTrain/YTest Files (*.bin) |*.bin;|All Files (*.*) |*.*||"},
                    {"FZero.bin", "XTrain/XTest FZero File (*.bin) |*.bin;|All Files (*.*) |*.*||"}};
    bool fzeroWritten = false;
    for (int k = 0; k < 3; ++k) {
        QString error;
        const QByteArray bytes = k == 0   ? BuildPatternFileBytes(run.items, params, &error)
                                 : k == 1 ? BuildClassFileBytes(run.items, &error)
                                          : BuildFZeroFileBytes(run.items, rate, &error);
        if (!error.isEmpty()) {
            qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
            continue;
        }
        const QString path =
            CQuavelonDoc::AskSaveName(QStringLiteral("bin"), QString::fromLatin1(outputs[k].filter),
                                      QDir(folder).filePath(QString::fromLatin1(outputs[k].name)));
        if (path.isEmpty())
            continue;
        if (!WriteTrainingFile(path, bytes, error))
            qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
        else if (k == 2)
            fzeroWritten = true;
    }
    if (!fzeroWritten) {
        qv::CExcelDispatch table;
        table.SetStandardFont(QStringLiteral("Arial Unicode MS"), 12);
        table.AddWorkbook();
        if (WritePatternTable(*table.Worksheet(1), run.items, params, rate))
            ShowWorkbook(table, QDir(folder).filePath(QStringLiteral("contour_patterns.xlsx")));
        else
            qv::QvMessageBox(QStringLiteral("The pattern table does not fit one sheet."),
                             qv::MB_OK | qv::MB_ICONWARNING);
    }
    ShowStatus(status, QString());
}

bool ScoreSampledPatterns(QWidget* page, const std::vector<STATVALUE>& rows, int samplesPerItem,
                          const PatternScoreWeights& weights)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return false;
    const std::vector<FZEROPATTERN> patterns = ScoreContourPatterns(rows, samplesPerItem, weights);
    CAudioBuffer& audio = doc->m_audio;
    const PatternScoringResult result = ApplyPatternScores(patterns, audio.LayerTables, audio.m_nSampleRate);
    audio.m_highlights.clear();
    for (const PatternHighlight& h : result.highlights) {
        HIGHLIGHT mark;
        mark.Name = h.name;
        mark.StartIndex = h.start;
        mark.EndIndex = h.end;
        mark.BackgroundColor = 0x00FF00; // pure green
        mark.BackgroundOn = 1;
        mark.WaveColor = 0x00FF00;
        mark.WaveOn = 1;
        audio.m_highlights.push_back(mark);
    }
    if (auto* marker = Link<IMarkerPageLink>())
        marker->HighlightsLoaded();
    if (CWaveView* layers = GetActiveLayerView())
        layers->RefreshLayerLists();
    doc->SetModifiedFlag();
    const std::pair<int, int> readouts[] = {
        {1229, 0}, {1248, 0}, {1230, int(result.highlights.size())}, {1234, 0}, {1245, result.syllables}};
    for (const auto& [id, value] : readouts) {
        if (auto* edit = page ? page->findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(id)) : nullptr)
            edit->setText(QString::number(value));
    }
    return true;
}
