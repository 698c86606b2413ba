/*
 * Turns sampled rows into contour patterns, scores them on the active document's layer tables and
 * shows the outcome. Data runs one way: rows become patterns, patterns become a result, and the
 * result's highlights replace those of the audio buffer. The marker page, the layer view and the
 * page's readouts are then brought up to date, each skipped if absent.
 */
#include "statistics/ui/contour_batches.h"

#include <QLineEdit>

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/marker_link.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/wave_view.h"
#include "statistics/contour_pattern_scoring.h"

bool ScoreSampledPatterns(QWidget* page, const std::vector<STATVALUE>& rows, int samplesPerItem,
                          const PatternScoreWeights& weights)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return false;
    const std::vector<FZEROPATTERN> patterns = ScoreContourPatterns(rows, samplesPerItem, weights);
    CAudioBuffer& audio = doc->m_audio;
    const PatternScoringResult result = ApplyPatternScores(patterns, audio.LayerTables, audio.m_nSampleRate);
    // Old highlights go first, so scoring twice leaves one set.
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
    // 1230 gets the highlight count and 1245 the syllable count; the other three go to 0.
    const std::pair<int, int> readouts[] = {
        {1229, 0}, {1248, 0}, {1230, int(result.highlights.size())}, {1234, 0}, {1245, result.syllables}};
    for (const auto& [id, value] : readouts) {
        if (auto* edit = page ? page->findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(id)) : nullptr)
            edit->setText(QString::number(value));
    }
    return true;
}
