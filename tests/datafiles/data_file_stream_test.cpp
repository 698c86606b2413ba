#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "datafiles/data_file_text.h"

namespace df = qv::datafile;

// Units far denser than the program writes them: the list outgrows the room made for it while parts
// of the block are still being read, and every unit still lands once, in order, with its texts, as
// the whole-text reader gives them. Every third unit's text holds references.
TEST(DataFileStream, DenseUnitsOutgrowTheirRoomAndKeepTheirOrder)
{
    constexpr int kUnits = 300000;
    QString text = QStringLiteral("<Quavelux Output file - Version 1.0/>\r\n<Segmentation>\r\n");
    for (int i = 0; i < kUnits; ++i) {
        text += QStringLiteral("<UNIT layer=\"L%1\" startTime=\"%2\">").arg(i % 7).arg(i);
        text += i % 3 ? QString::number(i) : QStringLiteral("%1&amp;&#x3b1;").arg(i);
        text += QStringLiteral("</UNIT>");
    }
    text += QStringLiteral("\r\n</Segmentation>\r\n");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dense.qv2"));
    QString error;
    ASSERT_TRUE(df::SaveDataFile(path, text, error)) << error.toStdString();
    DATAFILECONTENT streamed;
    ASSERT_EQ(df::ReadDataFile(path, streamed, error), df::DataFileRead::Read) << error.toStdString();
    QString loaded;
    ASSERT_TRUE(df::LoadDataFile(path, loaded, error));
    DATAFILECONTENT whole;
    ASSERT_TRUE(df::ParseDataFileText(loaded, whole, error)) << error.toStdString();

    ASSERT_EQ(streamed.units.size(), size_t(kUnits));
    ASSERT_EQ(whole.units.size(), size_t(kUnits));
    for (int i = 0; i < kUnits; ++i) {
        const DATAFILEUNIT& u = streamed.units[size_t(i)];
        const QString expected = i % 3 ? QString::number(i) : QStringLiteral("%1&\u03B1").arg(i);
        ASSERT_EQ(u.text, expected) << i;
        ASSERT_EQ(u.layerTitle, QStringLiteral("L%1").arg(i % 7)) << i;
        ASSERT_EQ(u.startSeconds, double(i)) << i;
        ASSERT_EQ(u, whole.units[size_t(i)]) << i;
    }
}
