/*
 * Ties a set of layer names to one particular undo copy of the layer tables. An edit takes
 * ShownLayerTitles before it renames, then passes that to KeepLayerTitlesForUndo, which also
 * records the names and the undo bank as the edit left them. Undo calls
 * RestoreLayerTitlesFromUndo, which compares both records with the present state and applies the
 * old names only when they still match.
 */
#include "app/ui/layer_title_undo.h"

#include <QObject>
#include <algorithm>

#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"

namespace {

// The kept names ride on the pane they belong to (one pane per document window), and go with it.
class CLayerTitleUndo : public QObject {
public:
    explicit CLayerTitleUndo(QObject* parent) : QObject(parent) {}
    LAYERTITLES before;   // the names before the edit
    LAYERTITLES after;    // the names the edit left
    CLayerBank undoCopy;  // the edit's undo copy of the tables
};

// Finds the record among the pane's children, or null. The class has no Q_OBJECT macro, so
// dynamic_cast is used and not qobject_cast.
CLayerTitleUndo* KeptTitles(CWaveView& pane)
{
    for (QObject* child : pane.children())
        if (auto* kept = dynamic_cast<CLayerTitleUndo*>(child))
            return kept;
    return nullptr;
}

// Leaves shownRows out, so showing more or fewer rows after the edit does not stop the names from
// coming back.
bool SameNames(const LAYERTITLES& a, const LAYERTITLES& b)
{
    return a.names == b.names && a.keys == b.keys && a.shortNames == b.shortNames && a.tagNames == b.tagNames;
}

} // namespace

LAYERTITLES ShownLayerTitles(const CWaveView& pane)
{
    LAYERTITLES titles;
    titles.names = pane.m_layerNames;
    titles.keys = pane.m_layerKeys;
    titles.shortNames = pane.m_layerShortNames;
    titles.tagNames = pane.m_tagNames;
    titles.shownRows = pane.GetSplitFrame() ? pane.GetSplitFrame()->m_nNbLayer : pane.ShownRows();
    return titles;
}

void KeepLayerTitlesForUndo(CWaveView& pane, const LAYERTITLES& before)
{
    CQuavelonDoc* doc = pane.GetDocument();
    if (!doc)
        return;
    CLayerTitleUndo* kept = KeptTitles(pane);
    // An existing record is reused and overwritten, so a pane holds one at most and only the
    // latest edit's names can return.
    if (!kept)
        kept = new CLayerTitleUndo(&pane);
    kept->before = before;
    kept->after = ShownLayerTitles(pane);
    kept->undoCopy = doc->m_audio.UndoLayerTables;
}

bool RestoreLayerTitlesFromUndo(CWaveView& pane)
{
    CLayerTitleUndo* kept = KeptTitles(pane);
    CQuavelonDoc* doc = pane.GetDocument();
    if (!kept || !doc)
        return false;
    const bool belongs = doc->m_audio.m_bUndoBankFilled && doc->m_audio.UndoLayerTables == kept->undoCopy &&
                         SameNames(ShownLayerTitles(pane), kept->after);
    // Copied out first, because the record is deleted before the names are applied.
    const LAYERTITLES before = kept->before;
    // Deleted even when it no longer belongs, so a stale record is not tried again; deleting a
    // child also takes it off the pane's list.
    delete kept;
    if (!belongs)
        return false;
    ApplyLayerTitles(pane, before);
    return true;
}

void ApplyLayerTitles(CWaveView& pane, const LAYERTITLES& titles)
{
    pane.m_layerNames = titles.names;
    pane.m_layerKeys = titles.keys;
    pane.m_layerShortNames = titles.shortNames;
    pane.m_tagNames = titles.tagNames;
    // A count of 0, the default, leaves the rows as they are.
    if (CSplitFrame* split = pane.GetSplitFrame(); split && titles.shownRows > 0)
        split->SetNbTextLayer(unsigned(std::clamp(titles.shownRows, 1, CLayerPaneModel::ROW_COUNT)));
    pane.RefreshLayerLists();
    for (int row = 0; row < CLayerPaneModel::ROW_COUNT; ++row)
        pane.UpdateLayerRowButton(row);
}
