// The Tables page's crop of a document's annotations to the alignment save range, used when the data
// file of a range is written.
#include "app/ui/quavelon_doc.h"
#include "datafiles/annotation_crop.h"
#include "layers/ui/page_table.h"

void CPageTable::CropAnnotationsToSelection(CQuavelonDoc* doc)
{
    if (!doc)
        doc = Document();
    if (!doc)
        return;
    CAudioBuffer& audio = doc->m_audio;
    qv::datafile::CropAnnotationsToRange(audio.m_contours, audio.m_textItems, audio.m_highlights,
                                         m_nSaveRangeStart, m_nSaveRangeEnd);
}
