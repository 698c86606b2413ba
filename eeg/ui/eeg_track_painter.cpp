/*
 * Draws EEG blocks as labelled polylines, one value per pixel column, stacked downwards over the
 * pane. The painting function chooses which blocks belong to each group, and its draw lambda maps
 * columns to samples, moves a shared row down and stores a readout in the document's EEG state.
 * Those readouts are rebuilt while painting, so they follow the tracks drawn last.
 */
#include "eeg/ui/eeg_track_painter.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>

#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "eeg/eeg_tracks.h"
#include "eeg/ui/eeg_document.h"

void PaintEegTracks(CQuavelonView& view, QPainter& painter)
{
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc || !doc->m_bEegLoaded)
        return;
    CEegDocState& state = EegStateOf(*doc);
    // Cleared ahead of the checks below, so hidden tracks or an empty set leave no old readouts
    // behind.
    state.readouts = {};
    if (!state.tracksShown || state.samples <= 0)
        return;
    const PaneGeometry& g = view.Geometry();
    const int columns = g.CurveWidth, left = g.LeftMargin, height = g.CurveHeight;
    // The curve starts at column 1, so a width of 1 would give no point.
    if (columns < 2 || height <= 0)
        return;
    painter.setClipRect(QRect(left, 0, columns, g.CurveBottom()));
    // Over the palette spectrogram the pens are inverted.
    const bool inverted = view.SpectroMode == 3;
    const auto pen = [&](int colour) {
        // Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
        const uint32_t c = state.trackColours[size_t(colour)];
        QColor q(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        if (inverted)
            q = QColor(255 - q.red(), 255 - q.green(), 255 - q.blue());
        painter.setPen(QPen(q, 1));
    };
    uint32_t begin = 0, end = 0;
    view.GetDisplayRange(begin, end);
    // EEG samples per sound sample: 500 Hz against 8000 Hz gives 0.0625. An unset sound rate falls
    // back to 1.0, which avoids dividing by zero.
    const double ratio =
        doc->m_audio.m_nSampleRate > 0 ? double(doc->m_nFreqSamplingEEG) / doc->m_audio.m_nSampleRate : 1.0;
    int y = eeg::kFirstTrackY;
    const auto draw = [&](const std::vector<double>& block, const QString& label,
                          eeg::EegTrackSpacing spacing, int labelWidth) {
        // The row is captured by reference and moves before drawing, so the first track lies one
        // advance below kFirstTrackY and later groups continue under earlier ones.
        y += spacing.advance;
        QPolygon line;
        // Values are indexed by column from the left margin; column 0 is not visited by the loop
        // and stays 0.0.
        eeg::EegTrackReadout readout{y, label.trimmed(), std::vector<double>(size_t(columns), 0.0)};
        for (int i = 1; i < columns; ++i) {
            const int n = eeg::EegTrackSample(i, columns, begin, end, ratio,
                                              std::min(state.samples, int(block.size())));
            // An index past the end of the block, as with an empty one, reads as zero and draws a
            // flat line.
            const double v = n < int(block.size()) ? block[size_t(n)] : 0.0;
            readout.values[size_t(i)] = v;
            line << QPoint(left + i, eeg::EegTrackRow(y, v, spacing.unit));
        }
        // The readout is moved away here, so the label below is drawn from y and label instead.
        state.readouts.tracks.push_back(std::move(readout));
        painter.drawPolyline(line);
        painter.drawText(QRect(left, y - 24, label.size() * labelWidth, 24), Qt::AlignLeft | Qt::AlignTop,
                         label);
    };

    // The channels read for each group (a single channel of group 1 brings its trials).
    const int c1 =
        state.componentsShown ? static_cast<int>(state.components.size()) : state.sides[0].selected;
    const int c2 = state.sides[1].selected;
    const EegSide& one = state.sides[0];
    const EegSide& two = state.sides[1];
    if (c1 == 1 && !state.componentsShown) {
        // The trials of the single channel.
        pen(kTrial1Colour);
        const eeg::EegTrackSpacing spacing = eeg::EegTrackSpacingFor(height, true);
        for (int t = std::max(one.channel, 0); t < static_cast<int>(state.traces1.size()); ++t)
            draw(state.traces1[size_t(t)], doc->m_eegTrialNames.value(t), spacing, 27);
        // With a second group chosen, its channels follow the trials.
        if (c2 <= 0)
            return;
    } else if (c1 <= 1 && c2 <= 0) {
        // Reached with nothing selected in either group, or with a single component and no group
        // 2.
        return;
    }
    const eeg::EegTrackSpacing spacing1 = eeg::EegTrackSpacingFor(height, one.trial != 0);
    pen(state.componentsShown ? kIca1Colour : kChannel1Colour);
    for (int i = std::max(one.channel, 0); i < c1; ++i) {
        const std::vector<std::vector<double>>& blocks =
            state.componentsShown ? state.components : state.traces1;
        // The selected count may exceed the blocks held, so the loop ends at the first missing
        // one.
        if (size_t(i) >= blocks.size())
            break;
        QString label;
        if (state.componentsShown)
            label = QStringLiteral("  ICA ") + QString::number(i + 1);
        else {
            // A position without a selection looks up -1, for which value() returns an empty name
            // instead of failing.
            label = QLatin1Char(' ') +
                    doc->m_eegChannelNames.value(one.selection.size() > size_t(i) ? one.selection[size_t(i)]
                                                                                  : -1) +
                    QLatin1Char(' ');
            // The trial field counts from 0; the label gives the trial's own number, as its name does.
            if (one.trial != 0)
                label += QStringLiteral(" Trial ") + QString::number(one.trial + 1);
        }
        draw(blocks[size_t(i)], label, spacing1, 18);
    }
    // Group 2: its channels, or while components are shown the components beside its names.
    pen(state.componentsShown ? kIca2Colour : kChannel2Colour);
    const std::vector<std::vector<double>>& blocks2 = state.componentsShown ? state.components : two.means;
    // Both limits apply: starting at channel 1 with 4 selected and 3 blocks, indexes 1 and 2 are
    // drawn.
    for (int i = std::max(two.channel, 0); i < c2 && size_t(i) < blocks2.size(); ++i) {
        QString label =
            QLatin1Char(' ') +
            doc->m_eegChannelNames.value(two.selection.size() > size_t(i) ? two.selection[size_t(i)] : -1) +
            QLatin1Char(' ');
        if (state.componentsShown)
            label += QStringLiteral(" ICA ") + QString::number(i + 1);
        else if (two.trial != 0)
            label += QStringLiteral(" Trial ") + QString::number(two.trial + 1);
        draw(blocks2[size_t(i)], label, spacing1, 18);
    }
}
