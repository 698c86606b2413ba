#pragma once
// Saving what the analysis display shows as an image file: the picture of both panes, the same
// with the sound range and the data file it shows, and the spectrogram band. Existing files are
// replaced only when the question says so, and a set is written to temporary files first and moved
// into place only once every part of it was written, so a failure never leaves a half set.
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

class CQuavelonView;

// Asked with the files that already exist; true replaces them. The default asks in a message box.
using ReplaceQuestion = std::function<bool(const QStringList& existing)>;
void SetReplaceQuestion(ReplaceQuestion question);

// The name a Save dialog gives (empty: cancelled): its filters (";;" between them), the file name it
// starts from, and the filter shown first (0-based), which the answer replaces by the filter chosen.
// Tests answer without a dialog; null restores the dialog.
using SaveNameChooser = std::function<QString(const QString& filters, const QString& initial, int& filterIndex)>;
void SetSaveNameChooser(SaveNameChooser chooser);

// The image format the Load/Save page chose (0 BMP, 1 PNG, 2 GIF, 3 JPEG; 3 until it chooses).
int& ScreenImageFormat();

// The picture of the analysis pane above the layer pane, as they are shown.
QImage CapturePanesImage(CQuavelonView& view);
// The spectrogram band of the analysis pane (from the scale margin to the curve's right edge).
QImage CaptureSpectroAreaImage(CQuavelonView& view);

// Writes an image, the encoder chosen by the name's extension, through a temporary file. False when
// the encoder failed or the file could not be written; the previous file is then left as it was.
bool WriteImageFile(const QImage& image, const QString& path);

// The pane picture under ScreenImageFileName(name, format). "Error saving image!" on failure.
bool SaveScreenImage(CQuavelonView& view, const QString& name, int format);
// The names of MakeImageExportNames from base and the shown range: with `withSound`, the data file
// and the sound range as well. Nothing is written when the user keeps existing files.
bool SaveImageWithSound(CQuavelonView& view, const QString& base, int format, bool withSound);
// The spectrogram band under name (the format's extension added when the name has none).
bool SaveSpectroAreaImage(CQuavelonView& view, const QString& name, int format);
// An image (the band, or a captured region) under a name asked in a Save dialog offering the four
// image filters, the format's first; a name without an extension gets that of the filter chosen.
bool SaveImageAs(const QImage& image, int format);
// The Annotation page's "Image": the base is the document's sound file (or, with askName, a wave name
// asked in a Save dialog); with the data file and sound of the range when withSound.
bool SaveShownRangeImage(CQuavelonView& view, int format, bool askName, bool withSound);
