/*
 * Carries an edit of the aligned text over to the layer tables, so that separator n of a group
 * keeps standing for segment n of that layer. The model translates a text position into a group
 * and segment number, the group number serves as the index into the bank, and the tables are then
 * changed to match. Merging and splitting change the table first and the model only after that has
 * succeeded; moving a separator changes the model first and then reads the new labels from it.
 */
#include "alignment/aligned_text_edit.h"

#include <stdexcept>

#include "layers/segment_time.h"
#include "layers/segment_edit.h"

namespace {

bool ValidLayer(int layer)
{
    return layer >= 0 && layer < kLayerCount;
}

bool SegmentExists(const CLayerBank& bank, int layer, int segment)
{
    return ValidLayer(layer) && segment >= 0 && segment < bank[layer].GetSize();
}

// The clamp matters when a separator directly follows a header's colon: the range then starts one
// past its end, and mid() with a length of -1 would return the whole rest of the text.
QString RangeText(const CAlignedTextModel& model, std::pair<int, int> range)
{
    return model.Text().mid(range.first, std::max(0, range.second - range.first));
}

} // namespace

CAlignedTextEdit::MergeOutcome CAlignedTextEdit::MergeAtSeparator(CAlignedTextModel& model, CLayerBank& bank,
                                                                  int p, StripFunction strip, int* layer,
                                                                  int* segment)
{
    if (!model.IsSeparator(p) || model.IsComment(p))
        return MergeOutcome::NotSeparator;
    // The position lookup counts separators before p, not the one at p, so s is the segment which
    // that separator closes. Both numbers are handed out before the later checks and are therefore
    // filled in on refusals too.
    const auto [s, g] = model.SegmentAtTextPosition(p);
    if (layer)
        *layer = g;
    if (segment)
        *segment = s;
    if (s < 0 || !SegmentExists(bank, g, s))
        return MergeOutcome::NoSegment;
    // The last segment of its layer has nothing to merge with, and its separator stays.
    if (!SegmentExists(bank, g, s + 1) || !model.HasSegment(g, s + 1))
        return MergeOutcome::Gapped;
    CLayerTable& table = bank[g];
    int64_t endMs = 0, startMs = 0;
    // A time that cannot be read counts as a gap, just like times that differ.
    if (!ReadSegmentTimeMs(table[s].end, endMs) || !ReadSegmentTimeMs(table[s + 1].start, startMs) || endMs != startMs)
        return MergeOutcome::Gapped;
    // Both texts are read while the separator is still in place, since removing it would renumber
    // the segments behind it. simplified() then reduces each run of white space to one blank.
    const QString left = RangeText(model, model.FindSegmentTextRange(g, s));
    const QString right = RangeText(model, model.FindSegmentTextRange(g, s + 1));
    const QString joined =
        CAlignedTextModel::CleanSegmentText(left + u' ' + right, strip).simplified();
    // The merge keeps the pair's channel rule; a refusal leaves text and layers as they were.
    if (CSegmentEdit::Merge(table, s, CSegmentEdit::MergeDirection::Right, joined.isEmpty() ? QStringLiteral(" ") : joined,
                            strip) < 0)
        return MergeOutcome::Gapped;
    // An empty label went into the merge as one blank; clearing it here leaves the merged segment
    // without text.
    if (joined.isEmpty())
        table[s].text.clear();
    model.Remove(p, 1);
    return MergeOutcome::Merged;
}

bool CAlignedTextEdit::SplitAtPosition(CAlignedTextModel& model, CLayerBank& bank, int p, StripFunction strip,
                                       int* layer, int* segment)
{
    if (p < 0 || p > model.Length())
        return false;
    const auto [s, g] = model.SegmentAtTextPosition(p);
    if (s < 0 || !SegmentExists(bank, g, s) || !model.HasSegment(g, s))
        return false;
    const auto range = model.FindSegmentTextRange(g, s);
    // Keeps the cut out of the header, which lies before range.first. In "*A: abcd$" the range is
    // 4 to 8, so p = 6 labels the halves "ab" and "cd" and the text becomes "*A: ab$cd$". At p = 8
    // the second half gets an empty label.
    if (p < range.first || p > range.second)
        return false;
    const QString left = CAlignedTextModel::CleanSegmentText(model.Text().mid(range.first, p - range.first), strip);
    const QString right = CAlignedTextModel::CleanSegmentText(model.Text().mid(p, range.second - p), strip);
    if (!CSegmentEdit::SplitAtMidpoint(bank[g], s, left, right, 0))
        return false;
    model.Insert(p, QString(model.m_chSeparator));
    if (layer)
        *layer = g;
    if (segment)
        *segment = s;
    return true;
}

bool CAlignedTextEdit::MoveSeparator(CAlignedTextModel& model, CLayerBank& bank, int caret, int which,
                                     int direction, int* from, int* to)
{
    const auto [left, right] = model.FindSeparatorsAroundCaret(caret);
    const int e = which == 1 ? right : left;
    if (e < 0 || !model.IsSeparator(e))
        return false;
    const int d = direction == 1 ? 1 : -1;
    const int m = e + d;
    if (m < 0 || m >= model.Length())
        return false;
    // The separator closes the last segment before another group's header: its right neighbour is
    // in another layer.
    const int next = int(model.Text().indexOf(model.m_chSeparator, e + 1));
    const int star = int(model.Text().indexOf(u'*', e + 1));
    // Applies to moves in both directions. Without a group list a '*' has no meaning as a header
    // and does not block the move.
    if (!model.GroupList().isEmpty() && star >= 0 && (next < 0 || star < next))
        return false;
    const QChar taken = model.Text()[m];
    // Taking one of these characters would damage a header, carry the separator over a line break
    // or merely exchange two separators.
    if (taken == model.m_chSeparator || taken == u'\n' || taken == u'\r' || taken == u'*' || taken == u':')
        return false;
    model.Swap(e, m);
    if (from)
        *from = e;
    if (to)
        *to = m;
    const auto [s, g] = model.SegmentAtTextPosition(m);
    if (s >= 0 && ValidLayer(g)) {
        // After the swap s is the segment that ends at m. Moving the first separator of "ab$ cd$"
        // left gives "a$b cd$", so s becomes "a" and s + 1 becomes "b cd".
        for (int k : {s, s + 1}) {
            if (!SegmentExists(bank, g, k) || !model.HasSegment(g, k))
                continue;
            bank[g][k].text = CAlignedTextModel::CleanSegmentText(RangeText(model, model.FindSegmentTextRange(g, k)));
        }
    }
    return true;
}

bool CAlignedTextEdit::RelabelAtCaret(CAlignedTextModel& model, CLayerBank& bank, int p, int* layer, int* segment)
{
    const CAlignedTextModel::CARETSEGMENT caret = model.SegmentTextAtCaret(p);
    if (layer)
        *layer = caret.group;
    if (segment)
        *segment = caret.segment;
    // The numbers are passed on unchecked because SetSegmentText refuses a layer or segment the
    // bank does not hold.
    return SetSegmentText(bank, caret.group, caret.segment, CAlignedTextModel::CleanSegmentText(caret.text));
}

bool CAlignedTextEdit::SetSegmentText(CLayerBank& bank, int layer, int segment, const QString& text)
{
    if (!SegmentExists(bank, layer, segment))
        return false;
    bank[layer][segment].text = text;
    return true;
}

QString CAlignedTextEdit::PastedText(const QString& clipboard)
{
    // The added blank and the one-for-one replacement turn "5%" into "5p ".
    QString text = clipboard + u' ';
    text.replace(u'%', u'p');
    return text;
}
