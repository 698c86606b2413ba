#pragma once
// The EEG tracks drawn over the analysis pane in place of the waveform.
class CQuavelonView;
class QPainter;

// The tracks of an EEG document over the analysis pane, while they are shown: the trials of a single
// channel, or the channels (or components) of group 1 and the channels of group 2, each labelled,
// from the channel fields on; inverted over the power map's spectrogram. Each track's row, label and
// column values are kept for the pointer's readouts.
void PaintEegTracks(CQuavelonView& view, QPainter& painter);
