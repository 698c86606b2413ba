// The Highlight page's operations on highlights: creating from the selection, marking during
// playback, restyling, deleting, exporting their sounds, the table file, the selection measures and
// the label list window.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>

#include "annotation/highlight_measures.h"
#include "annotation/highlight_sounds.h"
#include "annotation/highlight_table_file.h"
#include "annotation/ui/highlight_table_window.h"
#include "annotation/ui/page_marker.h"
#include "app/audio_buffer.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "app/time_format.h"
#include "display/screen_columns.h"
#include "platform/message_box.h"

namespace {
QString IdName(int id)
{
    return QStringLiteral("IDC_%1").arg(id);
}
} // namespace

// Gives the channel column's text and, for a two-channel sound, also records the side in
// m_WorkingDefinition, so calling it changes the working look. CreateHighlightFromSelection relies
// on this when it carries StereoSide over to the definition's look.
QString CPageMarker::ChannelText(CQuavelonDoc& doc)
{
    const CAudioBuffer& audio = doc.m_audio;
    // Any channel count other than 2 gives "M" and leaves StereoSide as it was.
    if (audio.m_nChannels != 2)
        return QStringLiteral("M");
    // Channels 0 and 1 set the side. Any other analysis channel leaves the side chosen earlier,
    // and that one decides between "1" and "2".
    if (audio.m_nAnalysisChannel == 0)
        m_WorkingDefinition.StereoSide = 0;
    else if (audio.m_nAnalysisChannel == 1)
        m_WorkingDefinition.StereoSide = 1;
    return m_WorkingDefinition.StereoSide == 0 ? QStringLiteral("1") : QStringLiteral("2");
}

int CPageMarker::FindOrAddRow(const QString& start, const QString& end, const QString& channel, bool& added)
{
    added = false;
    std::vector<std::pair<QString, QString>> spans;
    for (int r = 0; r < RowCount(); ++r) {
        QTreeWidgetItem* item = m_list->topLevelItem(r);
        spans.emplace_back(item->text(HL_START), item->text(HL_END));
    }
    // The spans are collected in row order, so the index found is also the row number in the list.
    // A negative result means that a new row is needed.
    const int found = FindEnclosingRow(spans, ReadHighlightSeconds(start), ReadHighlightSeconds(end));
    if (found >= 0) {
        // A re-timed row keeps its name, look and carried extra fields; only the times and the
        // channel are replaced.
        QTreeWidgetItem* item = m_list->topLevelItem(found);
        item->setText(HL_START, start);
        item->setText(HL_END, end);
        item->setText(HL_CHANNEL, channel);
        return found;
    }
    // Set only on the way to a new row. CreateHighlightFromSelection looks up the definition by
    // this name afterwards.
    m_strName = m_cbNames->currentText();
    if (RowCount() >= 100000) {
        qv::QvMessageBox(QStringLiteral("Highlight list is full!"));
        return -1;
    }
    HighlightColumns c;
    c[HL_NAME] = m_strName;
    c[HL_START] = start;
    c[HL_END] = end;
    c[HL_CHANNEL] = channel;
    c[HL_WIDTH] = QString::number(m_WorkingDefinition.FZeroWidth);
    // The new row goes to the top, which is why 0 is returned. That index holds only until
    // FillHighlightList rebuilds the list.
    m_list->insertTopLevelItem(0, NewRow(c, HIGHLIGHTEXTRA()));
    added = true;
    return 0;
}

// Copies the working definition's features into the row's columns. Name, times, channel and width
// are left to the caller, and without withStyle the style column keeps its text.
void CPageMarker::WriteLookColumns(int row, bool withStyle)
{
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (!item)
        return;
    const HIGHLIGHT& w = m_WorkingDefinition;
    item->setText(HL_FZERO, FeatureColumnText(w.FZeroOn, w.FZeroColor));
    item->setText(HL_INTENSITY, FeatureColumnText(w.IntensityOn, w.IntensityColor));
    item->setText(HL_WAVE, FeatureColumnText(w.WaveOn, w.WaveColor));
    item->setText(HL_SPECTRO, FeatureColumnText(w.SpectroOn, w.SpectroColor));
    item->setText(HL_BACKGROUND, FeatureColumnText(w.BackgroundOn, w.BackgroundColor));
    if (withStyle)
        item->setText(HL_STYLE, w.DottedOn ? QStringLiteral("Dotted") : QStringLiteral("Solid"));
}

// Turns the analysis pane's selection into a row, gives it the look defined for its name, then
// stores and refills the list so that the document and the page agree.
void CPageMarker::CreateHighlightFromSelection()
{
    const HIGHLIGHT& w = m_WorkingDefinition;
    // A look with no feature switched on makes no highlight. The reference follows
    // m_WorkingDefinition, but it is read only here, before that definition is replaced below.
    if (!(w.FZeroOn || w.IntensityOn || w.WaveOn || w.SpectroOn || w.BackgroundOn))
        return;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    CWaveView* layers = GetActiveLayerView();
    if (!doc || !view || !layers || !m_list)
        return;
    // Runs before the selection is tested and read, as in ShowSelectionDeltas, because the sample
    // bounds used below come from it.
    layers->UpdateSelectionSamples();
    if (!view->HasPaneSelection())
        return;
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    const QString channel = ChannelText(*doc);
    const QString start = FormatHighlightTimeNoUnit(view->m_nSelectionBegin, rate);
    const QString end = FormatHighlightTimeNoUnit(view->m_nSelectionEnd, rate);
    // The indexes are read back from the formatted texts, not taken from the raw selection, so
    // that they agree with the times the row carries.
    m_WorkingDefinition.StartIndex = HighlightSecondsToIndex(ReadHighlightSeconds(start), rate);
    m_WorkingDefinition.EndIndex = HighlightSecondsToIndex(ReadHighlightSeconds(end), rate);
    bool added = false;
    const int row = FindOrAddRow(start, end, channel, added);
    if (row < 0 || !added)
        return;
    // A name without a definition leaves the row with the working look as it stands.
    const int d = FindDefinition(m_Definitions, m_strName);
    if (d >= 0) {
        // The definition's look, with the span just taken.
        const HIGHLIGHT keep = m_WorkingDefinition;
        // The whole structure is overwritten here, so the span and the stereo side just taken have
        // to be put back afterwards.
        m_WorkingDefinition = m_Definitions[size_t(d)];
        m_WorkingDefinition.StartIndex = keep.StartIndex;
        m_WorkingDefinition.EndIndex = keep.EndIndex;
        m_WorkingDefinition.StereoSide = keep.StereoSide;
        // FindOrAddRow wrote the width of the earlier working look; the definition's width
        // replaces it.
        m_list->topLevelItem(row)->setText(HL_WIDTH, QString::number(m_WorkingDefinition.FZeroWidth));
    }
    // Must follow the change of working definition above, since the columns are filled from it.
    WriteLookColumns(row, true);
    // Storing sorts by start and filling rebuilds the rows, so the row number must not be used
    // after this pair.
    StoreHighlightList();
    FillHighlightList();
    if (RowCount() > 0)
        m_list->scrollToItem(m_list->topLevelItem(RowCount() - 1));
    FillSectionCombo();
    if (auto* align = Link<IAlignPageLink>())
        align->MarkTextChanged();
    view->ClearSelection();
    view->RefreshPane();
    doc->SetModifiedFlag();
}

// Follows the marking keys from one reported position to the next. A start of -1 means that no
// mark is open; the first call with the keys down opens it, and the first call with them up closes
// it. With calls at 1000 (down), 1500 (down) and 2000 (up), the mark runs from 1000 to 2000.
void CPageMarker::MarkHighlightDuringPlayback(int position)
{
    // Kept on every call, before the keys are looked at, so that EndHighlightMark has an end to
    // use when no release was reported.
    m_nLastMarkPosition = position;
    if (MarkKeysDown()) {
        // Only the first call with the keys down sets the start and beeps; later ones while they
        // are held change just the last position.
        if (m_nMarkStart == -1) {
            m_nMarkStart = position;
            CQuavelonView* view = GetActiveAnalysisView();
            if (view && view->Beep)
                QApplication::beep();
        }
        return;
    }
    if (m_nMarkStart == -1)
        return;
    m_nMarkEnd = position;
    EndHighlightMark();
}

// Closes an open mark and turns it into a row. It may be called at any time: without an open mark
// it does nothing.
void CPageMarker::EndHighlightMark()
{
    if (m_nMarkStart == -1)
        return;
    // No release was reported, so the last position seen serves as the end, but never one before
    // the start. In the example of 1000, 1500 and no release, the end is 1500.
    if (m_nMarkEnd == -1)
        m_nMarkEnd = std::max(m_nLastMarkPosition, m_nMarkStart);
    const int markStart = m_nMarkStart, markEnd = m_nMarkEnd;
    // Cleared before the checks below can return, so that a mark cannot stay open when there is no
    // document, and a second call finds nothing to close.
    m_nMarkStart = m_nMarkEnd = -1;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !m_list)
        return;
    CQuavelonView* view = GetActiveAnalysisView();
    if (view && view->Beep)
        QApplication::beep();
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    // A mark made while the sound plays backwards or jumps still spans from its earlier end.
    const int first = std::min(markStart, markEnd), last = std::max(markStart, markEnd);
    const QString channel = ChannelText(*doc);
    // Negative positions are raised to 0 before the cast, since -1 would otherwise become
    // 4294967295.
    const QString start = FormatHighlightTime(uint32_t(std::max(0, first)), rate);
    const QString end = FormatHighlightTime(uint32_t(std::max(0, last)), rate);
    m_WorkingDefinition.StartIndex = HighlightSecondsToIndex(ReadHighlightSeconds(start), rate);
    m_WorkingDefinition.EndIndex = HighlightSecondsToIndex(ReadHighlightSeconds(end), rate);
    bool added = false;
    const int row = FindOrAddRow(start, end, channel, added);
    if (row < 0)
        return;
    // Only a new row takes the working look; a re-timed one keeps its own. The style column is not
    // written here.
    if (added)
        WriteLookColumns(row, false);
    StoreHighlightList();
    FillHighlightList();
    doc->SetModifiedFlag();
}

// Writes the working width and colours into the row being edited and stores the list. Name, times,
// channel and style stay as they are.
void CPageMarker::EditSelectedHighlight()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    // m_nEditItem is a plain row number kept between calls, so it is checked against the present
    // length of the list.
    if (!doc || !m_list || m_nEditItem < 0 || m_nEditItem >= RowCount())
        return;
    QTreeWidgetItem* item = m_list->topLevelItem(m_nEditItem);
    const HIGHLIGHT& w = m_WorkingDefinition;
    item->setText(HL_WIDTH, QString::number(w.FZeroWidth));
    // The fixed true writes each feature as switched on, whatever the working definition's own
    // switches say.
    item->setText(HL_FZERO, FeatureColumnText(true, w.FZeroColor));
    item->setText(HL_INTENSITY, FeatureColumnText(true, w.IntensityColor));
    item->setText(HL_WAVE, FeatureColumnText(true, w.WaveColor));
    item->setText(HL_SPECTRO, FeatureColumnText(true, w.SpectroColor));
    item->setText(HL_BACKGROUND, FeatureColumnText(true, w.BackgroundColor));
    StoreHighlightList();
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshCurveArea();
    doc->SetModifiedFlag();
}

// Removes the highlights that lie wholly within the selection, working on the document's vector
// and not on the rows.
void CPageMarker::DeleteHighlightsInSelection()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    CWaveView* layers = GetActiveLayerView();
    if (!doc || !view || !layers || !m_list)
        return;
    // A rate of 0 is replaced by 1 to avoid dividing by zero. The type is double so that sample /
    // rate keeps its fraction.
    const double rate = doc->m_audio.m_nSampleRate ? doc->m_audio.m_nSampleRate : 1;
    double a = 0, b = 0;
    // The analysis pane's selection comes first; without one, the layer pane's bounds are used.
    if (view->HasPaneSelection()) {
        a = view->m_nSelectionBegin / rate;
        b = view->m_nSelectionEnd / rate;
    } else {
        a = layers->m_nSelectionBegin / rate;
        b = layers->m_nSelectionEnd / rate;
    }
    // The list is brought in step with the document first, so that row j is highlight j.
    StoreHighlightList();
    FillHighlightList();
    std::vector<HIGHLIGHT>& highlights = doc->m_audio.m_highlights;
    std::vector<HIGHLIGHT> kept;
    for (const HIGHLIGHT& h : highlights) {
        // Highlights without time texts have them made from their indexes, so both kinds are
        // compared as seconds read from text.
        const double s = ReadHighlightSeconds(h.StartTime.isEmpty() ? FormatHighlightTime(uint32_t(h.StartIndex), uint32_t(rate)) : h.StartTime);
        const double e = ReadHighlightSeconds(h.EndTime.isEmpty() ? FormatHighlightTime(uint32_t(h.EndIndex), uint32_t(rate)) : h.EndTime);
        // Both ends must be inside, limits included. For a selection of 1.0 to 2.0 s, a highlight
        // at 1.2 to 1.8 goes, while one at 0.9 to 1.5 stays.
        if (!(s >= a && e <= b))
            kept.push_back(h);
    }
    highlights = std::move(kept);
    // The list has to be refilled before it is stored again below, or its old rows would bring the
    // deleted highlights back.
    FillHighlightList();
    if (auto* align = Link<IAlignPageLink>())
        align->MarkTextChanged();
    StoreHighlightList();
    view->RefreshPane();
    doc->SetModifiedFlag();
}

void CPageMarker::SaveHighlightSounds()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !m_list || RowCount() == 0)
        return;
    const QString chosen = CQuavelonDoc::AskSaveName(
        QStringLiteral("wav"), QStringLiteral("Wave Files (*.wav) |*.wav|All Files (*.*) |*.*||"));
    if (chosen.isEmpty())
        return;
    std::vector<HIGHLIGHTSOUND> spans;
    const int selected = SelectedRow();
    // With a selected row only that one is exported; with none, all rows are.
    for (int r = 0; r < RowCount(); ++r) {
        if (selected >= 0 && r != selected)
            continue;
        const HighlightColumns c = RowColumns(r);
        // Each file is numbered by its row, so a single selected row keeps its own number.
        spans.push_back({c[HL_NAME], ReadHighlightSeconds(c[HL_START]), ReadHighlightSeconds(c[HL_END]), r});
    }
    QString error;
    const auto ask = [] {
        return qv::QvMessageBox(QStringLiteral("One file name is already used. Do you want to replace it?"),
                                qv::MB_YESNO | qv::MB_ICONQUESTION) == qv::IDYES;
    };
    // Only an outright failure is reported; any other result ends without a message.
    if (WriteHighlightSounds(doc->m_audio, spans, chosen, m_bOneSoundFile, ask, error) ==
        HighlightSoundResult::Failed)
        qv::QvMessageBox(QStringLiteral("The highlight sounds could not be saved: %1").arg(error),
                         qv::MB_OK | qv::MB_ICONERROR);
}

// ---------------------------------------------------------------------------------------------
// The table file

void CPageMarker::SaveHighlightFile()
{
    const QString path = CQuavelonDoc::AskSaveName(
        QStringLiteral("ght"), QStringLiteral("Highlight files (*.ght) |*.ght|All Files (*.*) |*.*||"));
    if (path.isEmpty())
        return;
    QString error;
    // The file takes the definition table, meaning names and their looks, and not the highlights
    // in the list.
    if (!SaveHighlightTableFile(path, m_Definitions, QDateTime::currentDateTime(), error))
        qv::QvMessageBox(QStringLiteral("The highlight table %1 could not be written: %2")
                             .arg(QDir::toNativeSeparators(path), error),
                         qv::MB_OK | qv::MB_ICONERROR);
}

void CPageMarker::LoadHighlightFile()
{
    const QString path = CQuavelonDoc::AskOpenName(
        QStringLiteral("ght"), QStringLiteral("Highlight files (*.ght) |*.ght|All Files (*.*) |*.*||"));
    if (path.isEmpty() || !m_cbNames)
        return;
    // Read into a local vector first, so that a failed read leaves the present definitions and
    // names untouched.
    std::vector<HIGHLIGHT> definitions;
    QString error;
    if (!LoadHighlightTableFile(path, definitions, error)) {
        qv::QvMessageBox(QStringLiteral("The highlight table %1 could not be read: %2")
                             .arg(QDir::toNativeSeparators(path), error),
                         qv::MB_OK | qv::MB_ICONERROR);
        return;
    }
    m_Definitions = std::move(definitions);
    m_cbNames->clear();
    // MatchFixedString ignores case, so "Limit" after "LIMIT" adds no second entry and the first
    // spelling is shown. m_Definitions still holds both.
    for (const HIGHLIGHT& d : m_Definitions)
        if (m_cbNames->findText(d.Name, Qt::MatchFixedString) < 0)
            m_cbNames->addItem(d.Name);
    // Comes after the combo is filled, because the window copies its entries from there.
    ShowLabelList();
    if (m_cbNames->count())
        m_cbNames->setCurrentIndex(0);
}

// ---------------------------------------------------------------------------------------------
// Measures

namespace {
// The Fo and intensity of the pane's columns at two samples; false when the pane shows nothing.
bool SpanFromColumns(CQuavelonView& view, CWaveView* layers, int64_t a, int64_t b, GLISSANDOSPAN& span)
{
    // The samples are mapped to screen columns, so the values depend on what the pane currently
    // displays and at what width.
    uint32_t first = 0, last = 0;
    if (!view.GetDisplayRange(first, last))
        return false;
    // The count is held to both the curve width and the columns present, which keeps the indexing
    // below in range. The inner limit is applied before size_t is narrowed to int.
    const int columns = std::min<int>(view.CurveWidth(), int(std::min<size_t>(view.ScreenColumns().size(), INT32_MAX)));
    // A negative column means that the sample has none on the screen.
    const int A = HighlightColumnOfSample(a, first, last, columns);
    const int B = HighlightColumnOfSample(b, first, last, columns);
    if (A < 0 || B < 0)
        return false;
    const SCREENCOLUMN& ca = view.ScreenColumns()[size_t(A)];
    const SCREENCOLUMN& cb = view.ScreenColumns()[size_t(B)];
    span.foA = ca.ColumnFZero;
    span.foB = cb.ColumnFZero;
    span.intensityA = ca.ColumnIntensity;
    span.intensityB = cb.ColumnIntensity;
    span.a = a;
    span.b = b;
    // Without a layer view the semitone scale counts as off.
    span.semitones = layers && layers->m_bScaleSemitone;
    return true;
}
} // namespace

void CPageMarker::ShowSelectionDeltas()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    CWaveView* layers = GetActiveLayerView();
    if (!doc || !view || !m_list)
        return;
    if (layers)
        layers->UpdateSelectionSamples();
    if (!view->HasPaneSelection())
        return;
    const int64_t a = view->m_nSelectionBegin, b = view->m_nSelectionEnd;
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    // Written before the column lookups, so the duration is shown even when they fail; the other
    // three boxes then keep their earlier text. The absolute value makes the order of the two ends
    // irrelevant.
    Edit(IDC_DELTA_TIME)->setText(CQuavelonDocFormats::ShowCursorTime(uint32_t(std::llabs(b - a)), rate, 0, false));
    uint32_t first = 0, last = 0;
    view->GetDisplayRange(first, last);
    // A selection that begins left of the displayed range has no column for its start.
    if (a < int64_t(first))
        return;
    GLISSANDOSPAN span;
    span.rate = rate;
    if (!SpanFromColumns(*view, layers, a, b, span))
        return;
    const SELECTIONDELTAS d = MeasureSelectionDeltas(span, m_nGlissandoConstant, m_nIntensityCoefficient);
    Edit(IDC_DELTA_FZERO)->setText(d.deltaFo);
    Edit(IDC_DELTA_INTENSITY)->setText(d.deltaIntensity);
    Edit(IDC_GLISSANDO)->setText(d.glissando);
    Edit(IDC_THRESHOLD)->setText(d.threshold);
}

int CPageMarker::ComputeGlissando(int posA, int posB, int& glissando, int& threshold)
{
    // Zeroed before anything can return, so a caller that gets 0 for lack of a document, view or
    // column finds both values at 0.
    glissando = threshold = 0;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    if (!doc || !view)
        return 0;
    GLISSANDOSPAN span;
    span.rate = doc->m_audio.m_nSampleRate;
    if (!SpanFromColumns(*view, GetActiveLayerView(), posA, posB, span))
        return 0;
    return ComputeGlissandoValues(span, m_nGlissandoConstant, m_nIntensityCoefficient, glissando, threshold) ? 1 : 0;
}

// With Ctrl held, brings the name of the highlight under the pointer into the combo, or the blank
// name when there is none.
void CPageMarker::SelectHighlightAtMouse(int position, bool ctrl)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!ctrl || !m_cbNames || !doc)
        return;
    const double rate = doc->m_audio.m_nSampleRate ? doc->m_audio.m_nSampleRate : 1;
    // At a rate of 16000, position 24000 gives 1.5 s.
    const double t = position / rate;
    for (const HIGHLIGHT& h : doc->m_audio.m_highlights) {
        // Highlights made by the analyses carry no time texts: their indexes give the span.
        const double s = h.StartTime.isEmpty() ? uint32_t(h.StartIndex) / rate : ReadHighlightSeconds(h.StartTime);
        const double e = h.EndTime.isEmpty() ? uint32_t(h.EndIndex) / rate : ReadHighlightSeconds(h.EndTime);
        // Both ends count as inside. Where highlights overlap, the first in the document's order
        // is taken.
        if (s <= t && t <= e) {
            const int i = m_cbNames->findText(h.Name, Qt::MatchFixedString);
            if (i >= 0)
                m_cbNames->setCurrentIndex(i);
            SelectHighlightName();
            return;
        }
    }
    // findText gives -1 when the blank name is absent, and max turns that into the first entry.
    m_cbNames->setCurrentIndex(std::max(0, m_cbNames->findText(kBlankName, Qt::MatchFixedString)));
    // This path does not go through SelectHighlightName, so the page's name state is set here.
    m_nNameIndex = m_cbNames->currentIndex();
    m_strName = m_cbNames->currentText();
}

void CPageMarker::OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event)
{
    // The name changes only with Ctrl, but the measures below are refreshed on every pointer event
    // passed here.
    SelectHighlightAtMouse(int(view.PixelToSample(event.pos.x())), event.ctrl());
    ShowSelectionDeltas();
}

// ---------------------------------------------------------------------------------------------
// The label list window

void CPageMarker::RefreshLabelListIfShown()
{
    // The visibility test matters because ShowLabelList creates and shows the window, which a mere
    // refresh must not do.
    if (m_pLabelList && m_pLabelList->isVisible())
        ShowLabelList();
}

// Fills the window from the name combo, sizes and places it, and records the positions from which
// MoveLabelListWithFrame later works. The window is created on the first call and reused after
// that.
void CPageMarker::ShowLabelList()
{
    if (!m_cbNames)
        return;
    if (!m_pLabelList) {
        m_pLabelList = new CHighlightTable(this);
        if (!m_pLabelList) {
            qv::QvMessageBox(QStringLiteral("Error creating Dialog"));
            return;
        }
    }
    {
        // Keeps the list from signalling while it is emptied and refilled. The block ends with the
        // braces, before the combo's index is set.
        const QSignalBlocker block(m_pLabelList->m_pList);
        m_pLabelList->m_pList->clear();
        for (int i = 0; i < m_cbNames->count(); ++i)
            m_pLabelList->m_pList->addItem(m_cbNames->itemText(i));
    }
    m_cbNames->setCurrentIndex(m_cbNames->count() ? 0 : -1);
    // Each name gets 13 pixels, plus 5 in all: 10 names make a list of 135 and a window of 190.
    const int height = 13 * m_cbNames->count() + 5;
    m_pLabelList->m_pList->setFixedHeight(height);
    QPoint corner;
    // Without an analysis view the corner stays at (0, 0).
    if (CQuavelonView* view = GetActiveAnalysisView())
        corner = view->mapToGlobal(QPoint(0, 0));
    m_pLabelList->setGeometry(QRect(corner, QSize(m_pLabelList->m_pList->width() + 8, height + 55)));
    if (CMainFrame* frame = GetMainFrame())
        m_rcMainWindow = frame->frameGeometry();
    m_rcLabelList = m_pLabelList->frameGeometry();
    m_pLabelList->show();
}

void CPageMarker::SaveLabelListPosition()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame || !m_pLabelList)
        return;
    // The two rectangles are taken together, because a later move is worked out from the frame's
    // old position and applied to the list's.
    m_rcMainWindow = frame->frameGeometry();
    m_rcLabelList = m_pLabelList->frameGeometry();
}

// Shifts the window by as much as the frame has moved since the last record. With Ctrl held the
// record is left alone, so the next call without Ctrl makes up the whole distance unless the
// positions were saved in between.
void CPageMarker::MoveLabelListWithFrame(bool ctrlHeld)
{
    if (ctrlHeld)
        return;
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    const QRect now = frame->frameGeometry();
    if (m_pLabelList) {
        // A frame that went from left 100 to 130 moves a list at 400 to 430.
        m_rcLabelList.translate(now.left() - m_rcMainWindow.left(), now.top() - m_rcMainWindow.top());
        m_pLabelList->move(m_rcLabelList.topLeft());
        m_pLabelList->update();
    }
    // Renewed even without a label list, so that the next difference starts from here.
    m_rcMainWindow = now;
}
