#include "app/ui/main_frame_macro.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "audio_io/ui/page_play.h"
#include "datafiles/ui/page_transfer.h"
#include "platform/message_box.h"
#include "platform/rtf_store.h"

namespace {

// Characters a field may not hold as they are: they would end the field or the step.
bool IsEscapedChar(QChar c)
{
    return c == u'"' || c == u';' || c == u'\\';
}

QString EscapeField(const QString& field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c == u'"' || c == u';') {
            out += u'\\';
            out += c;
        } else if (c == u'\\') {
            // A backslash is doubled only where it could be read as an escape (before a quote, a
            // semicolon, another backslash or at the end), so ordinary paths are written as they are.
            const bool ambiguous = i + 1 >= field.size() || IsEscapedChar(field[i + 1]);
            out += ambiguous ? QStringLiteral("\\\\") : QStringLiteral("\\");
        } else {
            out += c;
        }
    }
    return out;
}

QString UnescapeField(QStringView field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == u'\\' && i + 1 < field.size() && IsEscapedChar(field[i + 1]))
            ++i;
        out += field[i];
    }
    return out;
}

// Marks the characters of the text that are part of an escape sequence, so that the player finds
// only the quotes that delimit steps and fields.
std::vector<bool> EscapedPositions(const QString& text)
{
    std::vector<bool> escaped(static_cast<size_t>(text.size()), false);
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'\\' && IsEscapedChar(text[i + 1])) {
            escaped[static_cast<size_t>(i)] = true;
            escaped[static_cast<size_t>(i + 1)] = true;
            ++i;
        }
    }
    return escaped;
}

// First position at or after from where pattern starts on an unescaped quote; -1 when none.
qsizetype FindDelimiter(const QString& text, const std::vector<bool>& escaped, const QString& pattern,
                        qsizetype from)
{
    qsizetype pos = text.indexOf(pattern, from);
    while (pos >= 0 && escaped[static_cast<size_t>(pos)])
        pos = text.indexOf(pattern, pos + 1);
    return pos;
}

} // namespace

QString CMainFrameMacro::FormatMacroStep(const QString& page, const QString& command, const QString& argument)
{
    QString line = u'"' + EscapeField(page) + QStringLiteral("\"+\"") + EscapeField(command);
    if (!argument.isEmpty())
        line += QStringLiteral("\":\"") + EscapeField(argument);
    line += QStringLiteral("\";\r\n");
    return line;
}

void CMainFrameMacro::RecordMacroStep(QString page, QString command, QString argument)
{
    if (m_bMacroRecording != 1)
        return;
    m_macroText += FormatMacroStep(page, command, argument);
}

std::vector<MacroStep> CMainFrameMacro::ParseMacroText(const QString& text)
{
    std::vector<MacroStep> steps;
    const std::vector<bool> escaped = EscapedPositions(text);
    const QString quote = QStringLiteral("\"");
    const QString stepEnd = QStringLiteral("\";");
    const QString plus = QStringLiteral("\"+\"");
    const QString colon = QStringLiteral("\":\"");
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype q = FindDelimiter(text, escaped, quote, pos);
        if (q < 0)
            break;
        const qsizetype e = FindDelimiter(text, escaped, stepEnd, q);
        if (e < 0)
            break;
        const qsizetype p = FindDelimiter(text, escaped, plus, q);
        const qsizetype c = FindDelimiter(text, escaped, colon, q);
        const QStringView view(text);
        if (p >= 0 && c >= 0 && p < e && c < e && p < c) {
            steps.push_back({UnescapeField(view.mid(q + 1, p - q - 1)),
                             UnescapeField(view.mid(p + 3, c - p - 3)),
                             UnescapeField(view.mid(c + 3, e - c - 3))});
        } else if (p >= 0 && p < e) {
            steps.push_back({UnescapeField(view.mid(q + 1, p - q - 1)),
                             UnescapeField(view.mid(p + 3, e - p - 3)), QString()});
        }
        pos = e + 1;
    }
    return steps;
}

void CMainFrameMacro::OnStartMacroRecording()
{
    m_bMacroRecording = 1;
    m_macroText.clear();
    UpdateMacroMenuItems(true);
}

void CMainFrameMacro::OnStopMacroRecording()
{
    m_bMacroRecording = 0;
    UpdateMacroMenuItems(false);
}

void CMainFrameMacro::OnPlayMacro()
{
    // A replayed macro must not record itself, even though the operations it runs record steps.
    m_bMacroRecording = 0;
    // Steps are taken from a copy: a step may load another macro or record into the text.
    const std::vector<MacroStep> steps = ParseMacroText(m_macroText);
    for (const MacroStep& step : steps)
        DispatchMacroStep(step.page, step.command, step.argument);
}

void CMainFrameMacro::DispatchMacroStep(const QString& page, const QString& command, const QString& argument)
{
    static const QStringList recordingGroup = {
        QStringLiteral("PageSpectro"),    QStringLiteral("PageFile"),      QStringLiteral("PageSynthe"),
        QStringLiteral("PageTable"),      QStringLiteral("PageAlign"),     QStringLiteral("PageText"),
        QStringLiteral("PageBookmark"),   QStringLiteral("PageMarker"),    QStringLiteral("PageGrooming"),
        QStringLiteral("PageFzero"),      QStringLiteral("PageSmoothing"), QStringLiteral("PageColor"),
        QStringLiteral("PageStatistics"), QStringLiteral("PageAnalysis")};

    const auto recordingCommand = [this, &command] {
        if (command == u"Record" || command == u"Pause" || command == u"Stop" || command == u"Play")
            MacroRecordPageCommand(command);
    };

    if (page == u"PageRecord") {
        if (command == u"Select")
            MacroShowPage(0);
        else
            recordingCommand();
    } else if (page == u"PageDoc") {
        if (command == u"LoadWavFile") {
            CQuavelonDoc* doc = MacroDocument();
            QString path = argument;
            if (doc == nullptr || !doc->OpenSoundByPath(path))
                qv::QvMessageBox(QStringLiteral("Audio file could not be loaded!"));
        }
    } else if (page == u"PagePlay") {
        if (command == u"Select")
            MacroShowPage(1);
        if (command == u"BlockPlay")
            MacroPlayBlock();
    } else if (page == u"PageTransfer") {
        if (command == u"Select")
            MacroShowPage(4);
    } else if (recordingGroup.contains(page)) {
        recordingCommand();
    }
}

bool CMainFrameMacro::LoadMacroFile(const QString& path)
{
    QString text;
    QString error;
    if (!ReadMacroText(path, text, error)) {
        qv::QvMessageBox(QStringLiteral("Macro file could not be loaded:\n%1\n%2").arg(path, error),
                         qv::MB_OK | qv::MB_ICONERROR);
        return false;
    }
    m_macroText = text;
    return true;
}

bool CMainFrameMacro::SaveMacroFile(const QString& path) const
{
    QString error;
    if (!WriteMacroText(path, m_macroText, error)) {
        qv::QvMessageBox(QStringLiteral("Macro file could not be saved:\n%1\n%2").arg(path, error),
                         qv::MB_OK | qv::MB_ICONERROR);
        return false;
    }
    return true;
}

bool CMainFrameMacro::ReadMacroText(const QString& path, QString& text, QString& error)
{
    QString read;
    if (!qv::RtfStore::Load(path, read, &error))
        return false;
    // Text that is not RTF counts up to its first zero character, as 8-bit text files do.
    const qsizetype zero = read.indexOf(QChar(0));
    if (zero >= 0)
        read.truncate(zero);
    text = read;
    return true;
}

bool CMainFrameMacro::WriteMacroText(const QString& path, const QString& text, QString& error)
{
    QString stored = text;
    const qsizetype zero = stored.indexOf(QChar(0));
    if (zero >= 0)
        stored.truncate(zero);
    return qv::RtfStore::Save(path, stored, &error);
}

void CMainFrameMacro::OnLoadMacro()
{
    if (CMainFrame* frame = GetMainFrame())
        if (CPageTransfer* page = frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER))
            page->LoadMacroFile();
}

void CMainFrameMacro::OnSaveMacro()
{
    if (CMainFrame* frame = GetMainFrame())
        if (CPageTransfer* page = frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER))
            page->SaveMacroFile();
}

CQuavelonDoc* CMainFrameMacro::MacroDocument() const
{
    return GetActiveQuavelonDoc();
}

void CMainFrameMacro::MacroShowPage(int index)
{
    if (CMainFrame* frame = GetMainFrame())
        frame->SetActivePage(index);
}

void CMainFrameMacro::MacroRecordPageCommand(const QString& command)
{
    // The Record page has no recorder yet: these steps replay as nothing.
}

void CMainFrameMacro::MacroPlayBlock()
{
    if (CMainFrame* frame = GetMainFrame())
        if (CPagePlay* page = frame->GetPageAs<CPagePlay>(PAGE_PLAY))
            page->PlayCommand();
}

QString CopyStringRange(const QString& source, int start, int count)
{
    if (start < 0 || start > source.size())
        throw std::invalid_argument("CopyStringRange: index out of range");
    return source.mid(start, count);
}
