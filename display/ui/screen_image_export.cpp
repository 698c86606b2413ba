/*
 * Saves pictures of the panes as image files, alone or together with the range's sound and data
 * file. The save functions settle the final names, ask through MayReplace before writing, grab the
 * picture if they were not given one, and hand it to WriteImageFile, which encodes in memory and
 * then commits to disk. SaveShownRangeImage feeds SaveImageWithSound, which either falls back to
 * the plain picture or builds three files in a temporary folder and renames them into place. The
 * replace question and the name chooser are process-wide hooks: while one is set, its answer
 * stands in for the message box or the dialog.
 */
#include "display/ui/screen_image_export.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <algorithm>
#include <QTemporaryDir>
#include <filesystem>
#include <vector>

#include "app/ui/active_panes.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "display/gif_writer.h"
#include "display/image_export_names.h"
#include "platform/message_box.h"

namespace {

// A function-local static is created on first use, so the hook can be set at any time, even during
// static initialisation. The returned reference lets the setter assign it; while it is empty,
// MayReplace asks in the message box.
ReplaceQuestion& Question()
{
    static ReplaceQuestion question;
    return question;
}

// True when none of the names exists or the user agrees to replace those that do.
bool MayReplace(const QStringList& names)
{
    QStringList existing;
    for (const QString& n : names)
        if (QFileInfo::exists(n))
            existing << n;
    if (existing.isEmpty())
        return true;
    if (Question())
        return Question()(existing);
    QStringList files;
    for (const QString& n : existing)
        files << QFileInfo(n).fileName();
    return qv::QvMessageBox(files.join(QLatin1Char('\n')) + QStringLiteral("\nalready exists. Replace?"),
                            qv::MB_YESNO | qv::MB_ICONWARNING) == qv::IDYES;
}

SaveNameChooser& Chooser()
{
    static SaveNameChooser chooser;
    return chooser;
}

// The Save dialog (or the test's answer). filterIndex: in, the filter shown first; out, the one chosen.
QString AskSaveName(const QString& filters, const QString& initial, int& filterIndex, bool overwritePrompt)
{
    if (Chooser())
        return Chooser()(filters, initial, filterIndex);
    const QStringList list = filters.split(QStringLiteral(";;"));
    QString selected = list.value(filterIndex);
    QFileDialog::Options options;
    if (!overwritePrompt)
        options |= QFileDialog::DontConfirmOverwrite;
    const QString name = QFileDialog::getSaveFileName(GetActiveAnalysisView(), QString(), initial, filters,
                                                      &selected, options);
    // The dialog reports the chosen filter as text, so its index is looked up in the list. Text
    // that is not there gives -1, which is raised to 0.
    filterIndex = std::max<qsizetype>(0, list.indexOf(selected));
    return name;
}

void ReportImageError()
{
    qv::QvMessageBox(QStringLiteral("Error saving image!"), qv::MB_OK);
}

} // namespace

void SetReplaceQuestion(ReplaceQuestion question)
{
    Question() = std::move(question);
}

void SetSaveNameChooser(SaveNameChooser chooser)
{
    Chooser() = std::move(chooser);
}

int& ScreenImageFormat()
{
    static int format = 3;
    return format;
}

QImage CapturePanesImage(CQuavelonView& view)
{
    const QImage upper = view.grab().toImage();
    QImage lower;
    if (CWaveView* layers = view.GetLayerView())
        lower = layers->grab().toImage();
    if (lower.isNull())
        return upper;
    // Panes of 800 x 300 and 780 x 200 give a picture of 800 x 500; the white fill remains visible
    // beside the narrower one.
    QImage both(std::max(upper.width(), lower.width()), upper.height() + lower.height(), QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter p(&both);
    p.drawImage(0, 0, upper);
    p.drawImage(0, upper.height(), lower);
    return both;
}

QImage CaptureSpectroAreaImage(CQuavelonView& view)
{
    int left = 0, right = 0, top = 0, bottom = 0;
    view.GetSpectroArea(left, right, top, bottom);
    // A QRect built from two points includes both corners, so the pixels at right and bottom
    // belong to the picture. If clipping to the view leaves nothing, the null image returned makes
    // WriteImageFile fail.
    const QRect area = QRect(QPoint(view.LeftMargin(), top), QPoint(right, bottom)).intersected(view.rect());
    return area.isEmpty() ? QImage() : view.grab(area).toImage();
}

bool WriteImageFile(const QImage& image, const QString& path)
{
    const QByteArray format = ImageEncoderForName(path);
    if (image.isNull() || format.isEmpty())
        return false;
    // Encoded in memory first: an encoder that fails leaves no file behind.
    QByteArray bytes;
    if (format == "GIF") {
        // Qt reads GIF but writes none: our own encoder.
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        // The encoder takes the line length in pixels. RGB32 has four bytes per pixel, so a line
        // of 3200 bytes is passed as 800.
        bytes = EncodeGif(rgb.width(), rgb.height(), reinterpret_cast<const uint32_t*>(rgb.constBits()),
                          size_t(rgb.bytesPerLine() / 4));
        if (bytes.isEmpty())
            return false;
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, format.constData()))
            return false;
    }
    // QSaveFile collects the bytes in a temporary file and replaces the target only in commit(),
    // so the early return below leaves path untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

bool SaveScreenImage(CQuavelonView& view, const QString& name, int format)
{
    const QString path = ScreenImageFileName(name, format);
    if (!MayReplace({path}))
        return false;
    if (!WriteImageFile(CapturePanesImage(view), path)) {
        ReportImageError();
        return false;
    }
    return true;
}

bool SaveImageWithSound(CQuavelonView& view, const QString& base, int format, bool withSound)
{
    CQuavelonDoc* doc = view.GetDocument();
    int first = 0, last = 0;
    if (!doc || !view.GetDisplayRange(first, last))
        return false;
    const ImageExportNames names = MakeImageExportNames(base, uint32_t(std::max(0, first)), uint32_t(std::max(0, last)),
                                                        doc->m_audio.m_nSampleRate, format);
    // SaveScreenImage asks about replacing its own single file, so this branch comes before the
    // question about the three names.
    if (!withSound)
        return SaveScreenImage(view, names.sound, format);
    if (!MayReplace({names.data, names.sound, names.image}))
        return false;

    // The three files are written under their own names into a temporary folder beside them (the data
    // file records its sound by file name), then moved into place together.
    const QString folder = QFileInfo(names.image).absolutePath();
    // A folder beside the targets is on the same file system, which rename needs. QTemporaryDir
    // removes itself and whatever is left in it when it goes out of scope, whichever return is
    // taken.
    QTemporaryDir temp(folder + QStringLiteral("/.quavelon-export-XXXXXX"));
    if (!temp.isValid()) {
        ReportImageError();
        return false;
    }
    const auto inTemp = [&temp](const QString& n) { return temp.filePath(QFileInfo(n).fileName()); };
    // Noted before the saves so that a failure in them or in the picture can put the document's
    // sound name and modified flag back.
    const QString savedWave = doc->m_strWaveFile;
    const bool modified = doc->IsModified();
    bool ok = doc->SaveRangeDataFile(uint32_t(first), uint32_t(last), inTemp(names.data)) &&
              doc->SaveSampleRangeAsWave(uint32_t(first), uint32_t(last), inTemp(names.sound));
    // The name set on success is the final path, not the one in the temporary folder, which is
    // gone once this function returns.
    doc->m_strWaveFile = ok ? QFileInfo(names.sound).absoluteFilePath() : savedWave;
    if (!ok) {
        doc->SetModifiedFlag(modified);
        return false;
    }
    if (!WriteImageFile(CapturePanesImage(view), inTemp(names.image))) {
        doc->m_strWaveFile = savedWave;
        doc->SetModifiedFlag(modified);
        ReportImageError();
        return false;
    }
    std::error_code error;
    for (const QString& n : {names.data, names.sound, names.image}) {
        // Rename replaces an existing target, which MayReplace has already cleared with the user.
        // The error_code overload reports a failure through error instead of throwing.
        std::filesystem::rename(inTemp(n).toStdString(), QFileInfo(n).absoluteFilePath().toStdString(), error);
        if (error) {
            qv::QvMessageBox(QStringLiteral("The file could not be written:\n") + n, qv::MB_OK | qv::MB_ICONWARNING);
            return false;
        }
    }
    return true;
}

bool SaveSpectroAreaImage(CQuavelonView& view, const QString& name, int format)
{
    if (name.isEmpty())
        return false;
    QString path = name;
    // Anything after the last dot counts as an extension: "vowel" gets one added, while "vowel.a"
    // is kept as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += ImageFormatExtension(format);
    if (!MayReplace({path}))
        return false;
    if (!WriteImageFile(CaptureSpectroAreaImage(view), path)) {
        ReportImageError();
        return false;
    }
    return true;
}

bool SaveImageAs(const QImage& image, int format)
{
    if (image.isNull())
        return false;
    const QString filters = QStringLiteral("Bitmap image (*.bmp);;PNG image (*.png);;GIF image (*.gif);;JPEG image (*.jpg)");
    // The filters stand in the order of the format numbers, so format serves as the starting
    // filter index and the index chosen serves as the format. Starting at 1 (PNG) and switching to
    // the GIF filter gives 2, and a bare name then gets the extension of format 2.
    int chosen = std::clamp(format, 0, 3);
    QString path = AskSaveName(filters, QString(), chosen, false);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += ImageFormatExtension(std::clamp(chosen, 0, 3));
    // The question comes from here (once), whether the name came from a dialog or not.
    if (!MayReplace({path}))
        return false;
    if (!WriteImageFile(image, path)) {
        ReportImageError();
        return false;
    }
    return true;
}

bool SaveShownRangeImage(CQuavelonView& view, int format, bool askName, bool withSound)
{
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc)
        return false;
    QString base = doc->m_strWaveFile;
    if (askName) {
        int filter = 0;
        base = AskSaveName(QStringLiteral("Wave Files (*.wav);;All Files (*)"), base, filter, true);
        if (base.isEmpty())
            return false;
        if (QFileInfo(base).suffix().isEmpty())
            base += QStringLiteral(".wav");
    }
    // Reached with an empty base only when no name was asked for, since a cancelled dialog has
    // already returned.
    if (base.isEmpty()) {
        qv::QvMessageBox(QStringLiteral("The sound has no file name yet: save it first."), qv::MB_OK);
        return false;
    }
    return SaveImageWithSound(view, base, format, withSound);
}
