// The Align page's speech commands and the settings of its outside tools: the text aligned with the
// recording through speech synthesis, the text layer spoken through the speech script and its sound
// saved, and the dialog that sets the recogniser command and the scripts folder and says how to
// install the tools (nothing is downloaded or installed by the program).
#include <algorithm>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "alignment/aligned_text.h"
#include "alignment/transcription_batch.h"
#include "alignment/tool_runner.h"
#include "alignment/ui/page_align.h"
#include "alignment/ui/text_window.h"
#include "alignment/ui/tts_align_command.h"
#include "analysis/pause_classification.h"
#include "app/audio_buffer.h"
#include "app/ui/active_panes.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/ui/wait_cursor.h"

using namespace qv::tools;

namespace {

const char* const kInstallGuidance = R"(<p><b>Speech recognition.</b> The program runs the recogniser named
below with the arguments of the Whisper command-line tool (the sound, <tt>--model</tt>,
<tt>--output_dir</tt>, and <tt>--language=</tt>, <tt>--word_timestamps=True</tt>, <tt>--task translate</tt>
as chosen) and reads the files it writes: <tt>audio.txt</tt>, <tt>audio.tsv</tt> and, for words,
<tt>audio.json</tt>.</p>
<ul>
<li>Offline, from the system's packages: <tt>sudo apt install pocketsphinx pocketsphinx-en-us</tt>, then
press "pocketsphinx" below (English only).</li>
<li>Whisper or WhisperX: install them with your system's or Python's package manager in an environment
of your own (for example a virtual environment), then enter the command (e.g. <tt>whisper</tt> or its
full path) below.</li>
</ul>
<p><b>Translation and speech.</b> The scripts <tt>TranslateGoogle.py</tt>, <tt>TranslateDeepL.py</tt>,
<tt>ConvertToPinyin.py</tt> and <tt>SpeechTTSGoogle.py</tt> are taken from the scripts folder below only,
run by <tt>python3</tt>. A DeepL key is read from <tt>%1</tt> (make it readable by you only) and given to the
script in the environment variable <tt>DEEPL_AUTH_KEY</tt>.</p>
<p>The program never downloads or installs anything itself.</p>)";

} // namespace

void CPageAlign::ShowToolSettings()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Outside tools"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    auto* command = new QLineEdit(m_strRecogniserCommand, &dialog);
    command->setObjectName(QStringLiteral("RecogniserCommand"));
    command->setPlaceholderText(QStringLiteral("whisper"));
    auto* adapter = new QPushButton(QStringLiteral("pocketsphinx"), &dialog);
    adapter->setToolTip(QStringLiteral("Use the offline recogniser of the system's packages"));
    auto* folder = new QLineEdit(m_strToolsFolder, &dialog);
    // The adapter of the scripts folder typed below (the folder found beside the program when none
    // is typed); a folder without it leaves the command as it was and says so.
    connect(adapter, &QPushButton::clicked, &dialog, [this, command, folder] {
        const QString typed = folder->text().trimmed();
        const QString scripts = typed.isEmpty() ? ToolsFolder() : typed;
        const QString script = QDir(scripts).absoluteFilePath(QStringLiteral("pocketsphinx_words.py"));
        if (scripts.isEmpty() || !QFileInfo(script).isFile()) {
            qv::QvMessageBox(QStringLiteral("The adapter pocketsphinx_words.py is not in the scripts folder %1.\n"
                                            "Choose the folder that holds it.")
                                 .arg(scripts.isEmpty() ? QStringLiteral("(none found)") : QDir::toNativeSeparators(scripts)),
                             qv::MB_OK | qv::MB_ICONWARNING);
            return;
        }
        command->setText(QStringLiteral("python3 \"%1\"").arg(script));
    });
    auto* row = new QHBoxLayout;
    row->addWidget(command, 1);
    row->addWidget(adapter);
    form->addRow(QStringLiteral("Recogniser"), row);
    folder->setObjectName(QStringLiteral("ToolsFolder"));
    folder->setPlaceholderText(ToolsFolder());
    auto* browse = new QPushButton(QStringLiteral("..."), &dialog);
    connect(browse, &QPushButton::clicked, &dialog, [&dialog, folder] {
        const QString chosen = QFileDialog::getExistingDirectory(&dialog, QString(), folder->text());
        if (!chosen.isEmpty())
            folder->setText(chosen);
    });
    auto* row2 = new QHBoxLayout;
    row2->addWidget(folder, 1);
    row2->addWidget(browse);
    form->addRow(QStringLiteral("Scripts folder"), row2);
    layout->addLayout(form);
    auto* guidance = new QTextBrowser(&dialog);
    guidance->setHtml(QString::fromUtf8(kInstallGuidance).arg(DeepLKeyFile().toHtmlEscaped()));
    guidance->setMinimumSize(520, 260);
    layout->addWidget(guidance);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_strRecogniserCommand = command->text().trimmed();
    m_strToolsFolder = folder->text().trimmed();
    // The offline recogniser knows English only: choosing it chooses English to transcribe.
    const QString language = m_strWhisperLanguage.trimmed().toLower();
    if (OfflineRecogniserInUse() && !(language == u"en" || language == u"xx")) {
        if (auto* combo = findChild<QComboBox*>(QStringLiteral("IDC_%1").arg(IDC_WHISPER_LANGUAGE))) {
            const int en = combo->findText(QStringLiteral("en"));
            if (en >= 0)
                combo->setCurrentIndex(en);
        }
        m_strWhisperLanguage = QStringLiteral("EN");
    }
}

void CPageAlign::OnAlignTextBySynthesis()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !doc->m_audio.HasSound())
        return;
    TTSALIGNREQUEST request;
    // A typed text in the text window is cut into the speech segments lying in the selection (or the
    // whole sound): one line, or one sentence of a one-line text, per segment, in order. The segments
    // are those of the text layer; without any, the stretches of speech between the pauses, found as
    // Auto segment finds them. A one-line text that fits no segment is aligned whole with a range of
    // at most 10 s. Without a text the segments of the text layer are aligned with their own texts.
    const QString text = m_pTextWindow ? CAlignedText::WithoutSeparators(m_pTextWindow->Text()) : QString();
    if (!text.simplified().isEmpty()) {
        CAudioBuffer& audio = doc->m_audio;
        const uint32_t rate = audio.m_nSampleRate;
        uint32_t begin = 0, end = audio.m_nValidFrames;
        CQuavelonView* view = GetActiveAnalysisView();
        const bool selection = view && view->HasPaneSelection();
        if (selection)
            audio.GetViewSelection(begin, end);
        const int layer = std::clamp(m_nTranslateLayer, 0, kLayerCount - 1);
        std::vector<std::pair<uint32_t, uint32_t>> speech =
            SpeechSegmentsOfLayer(audio.LayerTables[layer], rate, begin, end);
        const bool fromLayer = !speech.empty();
        // The stretches of speech around the pauses of at least pauseMs, as Auto segment finds them,
        // from one classification of the range.
        CPauseData steps;
        bool classified = false;
        const auto stretchesAt = [&](int pauseMs) {
            if (!classified && end > begin) {
                ClassifyPauseFrames(steps, audio, nullptr, 20, int(begin), int(end), m_nPauseSigma, m_nPauseIntensity);
                classified = true;
            }
            std::vector<std::pair<uint32_t, uint32_t>> found;
            for (const auto& [s, e] : FindSpeechStretches(steps.frameTypes, rate, uint32_t(std::max(steps.step, 0)),
                                                          pauseMs, m_nPausePercentage))
                found.push_back({begin + uint32_t(uint64_t(s) * rate / 1000),
                                 std::min(end, begin + uint32_t(uint64_t(e) * rate / 1000))});
            return found;
        };
        if (!fromLayer && end > begin)
            speech = stretchesAt(m_nPauseDurationMs);
        const double longest = TTSALIGNSETTINGS().maxSegmentSeconds;
        // Each span is aligned on its own and none may last longer than the alignment takes: a text
        // whose spans would stop the run at a long one is refused before anything is touched.
        const auto fits = [&](const std::vector<TTSTEXTSPAN>& spans) {
            if (spans.empty())
                return false;
            for (const TTSTEXTSPAN& span : spans)
                if (span.end > span.begin && double(span.end - span.begin) > longest * rate)
                    return false;
            return true;
        };
        request.spans = SpansForTypedText(text, speech, begin, end, rate, longest);
        if (!fits(request.spans)) {
            // Refused before anything is asked or a layer is touched, with the reason and a way that
            // works on this sound: the Pause (ms) value, when one exists, that cuts the sound into one
            // stretch of speech per line, none longer than the limit.
            const qsizetype lines = TypedTextSegments(text, 0).size();
            int pauseThatFits = 0;
            for (int ms = 100; ms <= 3000 && pauseThatFits == 0; ms += 50)
                if (fits(SpansForTypedText(text, stretchesAt(ms), begin, end, rate, longest)))
                    pauseThatFits = ms;
            const QString where =
                fromLayer ? QStringLiteral("layer %1, the text layer, holds %2 speech segments")
                                .arg(layer + 1)
                                .arg(speech.size())
                          : QStringLiteral("the sound holds %1 stretches of speech between pauses of at least %2 ms "
                                           "(Pause (ms))")
                                .arg(speech.size())
                                .arg(m_nPauseDurationMs);
            QString way;
            if (pauseThatFits > 0)
                way = (fromLayer ? QStringLiteral("Choose an empty layer as the text layer, so that the text is "
                                                  "cut at the pauses of the sound, and set ")
                                 : QStringLiteral("Set "))
                      + QStringLiteral("Pause (ms) to %1: the sound then holds one stretch of speech per line. "
                                       "Then run Align text again.")
                            .arg(pauseThatFits);
            else
                way = QStringLiteral("Type one line per speech segment, or put one speech segment per line on a "
                                     "layer and choose it as the text layer (Auto segment cuts the sound at the "
                                     "same pauses).");
            qv::QvMessageBox(
                QStringLiteral("The text cannot be aligned: it has %1 lines and %2%3.\n"
                               "Each line of the text is aligned with one speech segment, in order, and a text "
                               "with at most %4 s of speech at a time. %5 The layers are unchanged.")
                    .arg(lines)
                    .arg(where, selection ? QStringLiteral(" in the selection") : QString())
                    .arg(longest)
                    .arg(way),
                qv::MB_OK | qv::MB_ICONWARNING);
            return;
        }
    } else {
        request.spans = ActiveLayerSpans(m_nTranslateLayer);
    }
    // A typed text stays in the window as the user typed it: the layers made from it have rank 0 and
    // would give an empty text in its place.
    if (AlignTextOnActiveDocument(request) && text.simplified().isEmpty())
        RegenerateAlignedText();
}

void CPageAlign::OnSpeakTextLayer()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || m_nTranslateLayer < 0 || m_nTranslateLayer >= kLayerCount)
        return;
    const QString script = QDir(ToolsFolder()).filePath(QStringLiteral("SpeechTTSGoogle.py"));
    if (!QFileInfo(script).isFile()) {
        qv::QvMessageBox(
            QStringLiteral("The speech script SpeechTTSGoogle.py was not found in the scripts folder:\n%1\n"
                           "(Tools button: scripts folder and installation.)")
                .arg(ToolsFolder()),
            qv::MB_OK | qv::MB_ICONWARNING);
        return;
    }
    // The text layer's language, when its name carries one, is the language spoken.
    OnTextLayer();
    ToolRunFolder folder;
    if (!folder.IsValid() ||
        !folder.WriteFile(QStringLiteral("targetlang.txt"), m_strSourceLanguageCopy.toUtf8()))
        return;
    uint32_t selBegin = 0, selEnd = doc->m_audio.m_nValidFrames;
    doc->m_audio.GetViewSelection(selBegin, selEnd);
    const ToolCommand command{QStringLiteral("python3"), {script}};
    qv::LongOperation operation;
    const CWaitCursor wait;
    int spoken = 0;
    for (const TABLEITEM& item : doc->m_audio.LayerTables[m_nTranslateLayer]) {
        if (operation.Started() && operation.Pump())
            break;
        if (!SegmentSpokenInSelection(*doc, item, selBegin, selEnd))
            continue;
        const QByteArray u = item.text.toUtf8();
        if (u.isEmpty())
            break;
        folder.WriteFile(QStringLiteral("audio.txt"), u);
        folder.Expect(QStringLiteral("ttsaudio.mp3"));
        const ToolRunResult run = RunTool(command, folder.Path(), {}, 120000);
        bool ok = false;
        const QByteArray audio = folder.ReadFresh(QStringLiteral("ttsaudio.mp3"), &ok);
        if (!run.Succeeded() || !ok) {
            qv::QvMessageBox(QStringLiteral("The segment \"%1\" could not be spoken.\n%2")
                                 .arg(item.text, run.Succeeded()
                                                     ? QStringLiteral("The script wrote no sound.")
                                                     : run.Describe(command)),
                             qv::MB_OK | qv::MB_ICONWARNING);
            break;
        }
        m_lastSpokenAudio = audio;
        ++spoken;
    }
}

void CPageAlign::OnSaveSpokenText()
{
    if (m_lastSpokenAudio.isEmpty())
        return;
    const QString filter = QStringLiteral("mp3 Files (*.mp3);;All Files (*.*)");
    QString path =
        m_chooseFile
            ? m_chooseFile(true, filter)
            : QFileDialog::getSaveFileName(this, QString(),
                                           m_strSourceLanguageCopy + QStringLiteral("_ttsaudio.mp3"), filter);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".mp3");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_lastSpokenAudio) != m_lastSpokenAudio.size() ||
        !file.commit())
        qv::QvMessageBox(QStringLiteral("The file could not be saved:\n%1").arg(path),
                         qv::MB_OK | qv::MB_ICONERROR);
}
