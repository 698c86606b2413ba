// libFuzzer harness: the scan of an EEG recording's folder (one text table per electrode) and the
// reading of the files it lists, as the EEG import does: each table parsed, its trials averaged and
// the display sound made from the averages.
//
// Input layout: the extension of the file the user chose, up to the first byte 0x00; u8 k: the scan
// is cancelled at its k-th entry (0: never); then the folder's entries, each ended by 0x00: a name,
// a byte 0x01 and the file's bytes, or a name ending in "/" for a subfolder. Names that cannot be
// file names ("", ".", "..", with "/" inside, longer than 200 bytes) are skipped, as are entries
// past the 300th.
//
// The scan lists at most kMaxFiles names, each an entry of the folder whose name ends with the
// extension (without regard to case; with no extension, names without a dot), in name order.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "eeg/eeg_folder.h"
#include "harness_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<QByteArray> parts = input.split('\0');
    const QString extension = QString::fromUtf8(parts.isEmpty() ? QByteArray() : parts.takeFirst());
    int cancelAt = 0;
    if (!parts.isEmpty() && !parts.front().isEmpty()) {
        cancelAt = uint8_t(parts.front()[0]);
        parts.front().remove(0, 1);
    }

    const QString folder = qvfuzz::ScratchFolder() + QStringLiteral("/eeg");
    QDir(folder).removeRecursively();
    QVFUZZ_CHECK(QDir().mkpath(folder));
    QSet<QString> made;
    for (qsizetype i = 0; i < parts.size() && i < 300; ++i) {
        const QByteArray& entry = parts[i];
        const qsizetype split = entry.indexOf('\1');
        QByteArray name = split < 0 ? entry : entry.left(split);
        const bool subfolder = split < 0 && name.endsWith('/');
        if (subfolder)
            name.chop(1);
        if (name.isEmpty() || name == "." || name == ".." || name.contains('/') || name.size() > 200)
            continue;
        const QString path = folder + QLatin1Char('/') + QString::fromUtf8(name);
        // Names that are not valid UTF-8 come back changed from the file system: leave them out.
        if (QString::fromUtf8(name).toUtf8() != name || made.contains(QFileInfo(path).fileName()))
            continue;
        if (subfolder) {
            if (!QDir().mkdir(path))
                continue;
        } else {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                continue;
            file.write(split < 0 ? QByteArray() : entry.mid(split + 1));
        }
        made.insert(QFileInfo(path).fileName());
    }

    int seen = 0;
    const eeg::EegFolderScan scan =
        eeg::ScanEegFolder(folder, extension, [&] { return cancelAt != 0 && ++seen >= cancelAt; });
    QVFUZZ_CHECK(scan.names.size() <= eeg::kMaxFiles);
    const QString ending = QLatin1Char('.') + extension.toLower();
    for (qsizetype i = 0; i < scan.names.size(); ++i) {
        const QString& name = scan.names[i];
        QVFUZZ_CHECK(made.contains(name));
        const QString lower = name.toLower();
        QVFUZZ_CHECK(extension.isEmpty() ? !lower.contains(u'.') : lower.endsWith(ending));
        if (i > 0)
            QVFUZZ_CHECK(QString::compare(scan.names[i - 1], name, Qt::CaseInsensitive) <= 0);
    }
    if (scan.cancelled) {
        qvfuzz::EndInput();
        return 0;
    }

    // The files listed, read as the import reads them.
    std::vector<std::vector<double>> channels;
    int samples = 0;
    for (const QString& name : scan.names) {
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly) || file.size() > eeg::kMaxFileBytes)
            continue;
        const eeg::EegTable table = eeg::ParseEegTable(file.readAll());
        channels.push_back(eeg::AverageEegTrials(table, 0));
        samples = std::max(samples, table.samples);
    }
    const std::vector<int16_t> sound = eeg::EegSoundSamples(channels, nullptr, samples);
    QVFUZZ_CHECK(sound.size() == size_t(samples));
    qvfuzz::EndInput();
    return 0;
}
