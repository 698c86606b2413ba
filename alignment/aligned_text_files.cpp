/*
 * Moves the aligned text between the window and text files, and collects the text of one layer
 * across a folder of data files. Reading decodes the bytes, takes off the time stamp and then
 * spaces the line breaks; writing converts to the file form first and picks the output format from
 * the path. Gathering is separate from both and loads each data file into its own temporary bank.
 */
#include "alignment/aligned_text_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "alignment/aligned_text.h"
#include "datafiles/data_file_text.h"
#include "platform/rtf_store.h"

AlignedTextFormat AlignedTextFormatOf(const QString& path)
{
    // The dot is not part of the test, so a name that merely ends in "txt" counts as plain text. A
    // path shorter than three characters matches neither ending.
    const QString ending = path.right(3);
    if (ending.compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0)
        return AlignedTextFormat::Plain;
    if (ending.compare(QStringLiteral("rtf"), Qt::CaseInsensitive) == 0)
        return AlignedTextFormat::Rtf;
    return AlignedTextFormat::Unknown;
}

AlignedTextRead ReadAlignedText(const QByteArray& bytes, AlignedTextFormat format)
{
    AlignedTextRead read;
    // The format serves only as a gate here; the decoder is given the bytes alone. On refusal ok
    // stays false and the text empty.
    if (format == AlignedTextFormat::Unknown)
        return read;
    // A ".txt" file that holds RTF is read as what it holds, as the rich edit would show it.
    QString text = qv::RtfStore::DecodeFileBytes(bytes);
    // The stamp comes off before blanks are inserted, so its value cannot pick up any of them.
    text = CAlignedText::RemoveTimeStamp(text, read.timeStamp);
    read.text = CAlignedText::BlankBeforeLineBreaks(text);
    read.ok = true;
    return read;
}

bool WriteAlignedText(const QString& path, const QString& windowText, QString* error)
{
    const QString text = CAlignedText::FileForm(windowText);
    switch (AlignedTextFormatOf(path)) {
    case AlignedTextFormat::Rtf:
        return qv::RtfStore::Save(path, text, error);
    case AlignedTextFormat::Plain: {
        QSaveFile file(path);
        // The first three bytes are the UTF-8 byte order mark. They are part of bytes.size(), so a
        // short write is noticed before commit() replaces the target.
        const QByteArray bytes = "\xEF\xBB\xBF" + text.toUtf8();
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
            return true;
        if (error)
            *error = file.errorString();
        return false;
    }
    case AlignedTextFormat::Unknown:
        break;
    }
    if (error)
        *error = QStringLiteral("Only .rtf and .txt text files are written.");
    return false;
}

QString GatherLayerText(const QString& folder, int layer, int* unreadable)
{
    if (unreadable)
        *unreadable = 0;
    QString gathered;
    if (layer < 0 || layer >= kLayerCount)
        return gathered;
    const QDir dir(folder);
    // The Readable filter leaves out files without read permission, so those never reach the
    // unreadable count.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.suffix().compare(QStringLiteral("qv2"), Qt::CaseInsensitive) != 0)
            continue;
        DATAFILECONTENT content;
        QString error;
        if (qv::datafile::ReadDataFile(entry.filePath(), content, error) != qv::datafile::DataFileRead::Read) {
            if (unreadable)
                ++*unreadable;
            continue;
        }
        CLayerBank layers;
        qv::datafile::UnitsToLayers(content.units, layers);
        // Segments "a" and "b" give "a b " and then the line end. A file whose layer is empty
        // still adds its line end.
        for (const TABLEITEM& segment : layers[layer])
            gathered += segment.text + u' ';
        gathered += QStringLiteral("\r\n");
    }
    return gathered;
}
