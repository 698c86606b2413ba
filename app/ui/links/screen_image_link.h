#pragma once
// What the analysis display offers other pages: saving the picture of the panes as an image file,
// alone or with the sound range and data file it shows (the Annotation page's "Image", the MIDI page,
// the query results), and the image of the spectrogram band (the Load/Save page).
#include <QString>

class IScreenImageLink {
public:
    virtual ~IScreenImageLink() = default;
    // Saves the active panes' picture under name (".wav" dropped, the format's extension added;
    // format 0 BMP, 1 PNG, 2 GIF, 3 JPEG). False, after "Error saving image!", when it failed.
    virtual bool SaveScreenImage(const QString& name, int format) = 0;
    // Saves the image named after base and the shown range; with the sound, also the range's data
    // file and sound. True when everything asked for was written.
    virtual bool SaveImageWithSound(const QString& base, int format, bool withSound) = 0;
    // Saves the spectrogram band under a chosen name (its extension chooses the encoder; without one,
    // that of the format is added).
    virtual bool SaveSpectroAreaImage(const QString& name, int format) = 0;
    // The Annotation page's "Image" (and the query results' dump): the image named after the sound and
    // the shown range, in the image format; with `askName` (Ctrl held) the name comes from a Save
    // dialog. While the Annotation page is the active page the range's data file and sound are saved
    // with it. True when everything asked for was written.
    virtual bool SaveShownRangeImage(bool askName) = 0;
    // The Load/Save page's image save: asks for a name, then saves the spectrogram band, or with
    // `region` the rectangle the pane last captured (a Ctrl drag on that page).
    virtual bool SaveSpectroAreaImageAs(bool region) = 0;
    // The image format the Load/Save page's radios choose (0 BMP, 1 PNG, 2 GIF, 3 JPEG).
    virtual void SetImageFormat(int format) = 0;
    virtual int ImageFormat() const = 0;
};
