// The Load/Save page's encipherment commands on a running main frame: one file each way, the
// folder in place with Ctrl held, and failures that are reported and leave the files as they were.
#include "tests/app_ui/doc_fixture.h"
#include "tests/datafiles_cipher/file_bytes.h"

#include "datafiles/cipher_folder.h"
#include "datafiles/file_cipher.h"
#include "datafiles/ui/page_transfer.h"

#include <QAbstractButton>

namespace {
using filebytes::ReadAll;
using filebytes::WriteAll;

class CipherPageTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        m_page = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
        ASSERT_NE(m_page, nullptr);
        CQuavelonDoc::SetFileDialogChooser([this](const DocFileDialogRequest& request) {
            m_requests.push_back(request);
            if (m_answers.empty())
                return QString();
            const QString next = m_answers.front();
            m_answers.erase(m_answers.begin());
            return next;
        });
    }
    void TearDown() override
    {
        CPageTransfer::SetCtrlOverride(-1);
        DocTest::TearDown();
    }
    // Clicks a button of the page by its control id.
    void Click(int id)
    {
        auto* button = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    CPageTransfer* m_page = nullptr;
    std::vector<QString> m_answers;
};
} // namespace

// "Encrypt" and "Decrypt" are visible on the page, ask for the source and the destination with the
// page's filters, and give the file back unchanged.
TEST_F(CipherPageTest, OneFileEachWay)
{
    const QString plain = MakeWave(QStringLiteral("talk.wav"), 0.3, 22050);
    const QString enciphered = Path(QStringLiteral("talk.qvm"));
    const QString back = Path(QStringLiteral("back.wav"));
    auto* encrypt = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1663"));
    ASSERT_NE(encrypt, nullptr);
    EXPECT_FALSE(encrypt->isHidden());

    CPageTransfer::SetCtrlOverride(0);
    m_answers = {plain, enciphered};
    Click(1663);
    ASSERT_EQ(m_requests.size(), 2u);
    EXPECT_FALSE(m_requests[0].save);
    EXPECT_EQ(m_requests[0].filter,
              QStringLiteral("Source files to encrypt (*.wav, *.mp3) |*.wav; *.mp3|All Files (*.*) |*.*||"));
    EXPECT_TRUE(m_requests[1].save);
    EXPECT_EQ(ReadAll(enciphered).size(), ReadAll(plain).size());
    EXPECT_NE(ReadAll(enciphered), ReadAll(plain));

    m_requests.clear();
    m_answers = {enciphered, back};
    Click(1667);
    ASSERT_EQ(m_requests.size(), 2u);
    EXPECT_EQ(m_requests[0].filter,
              QStringLiteral("Source files to decrypt (*.qvm) |*.qvm|All Files (*.*) |*.*||"));
    EXPECT_EQ(ReadAll(back), ReadAll(plain));
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());

    // A source that cannot be read is reported; the destination stays as it was.
    m_answers = {Path(QStringLiteral("missing.qvm")), back};
    Click(1667);
    EXPECT_TRUE(Logged(QStringLiteral("The file could not be deciphered")));
    EXPECT_EQ(ReadAll(back), ReadAll(plain));
    for (const QString& m : qv::MessageLog::Messages())
        EXPECT_FALSE(m.contains(qv::FileCipherPassword()));
}

// With Ctrl held, "Encrypt" enciphers every file of the chosen type in its folder under its own
// name; a second run reports the files as already enciphered and leaves them alone.
TEST_F(CipherPageTest, FolderInPlaceWithCtrl)
{
    const QDir folder(Path(QStringLiteral("batch")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    WriteAll(folder.filePath(QStringLiteral("one.wav")), "first sound");
    WriteAll(folder.filePath(QStringLiteral("two.WAV")), "second sound");
    WriteAll(folder.filePath(QStringLiteral("two.wav.txt")), "notes");
    CPageTransfer::SetCtrlOverride(1);
    m_answers = {folder.filePath(QStringLiteral("one.wav"))};
    Click(1663);
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].filter, QStringLiteral("All Files (*.*) |*.*||"));
    EXPECT_TRUE(Logged(QStringLiteral("2 file(s) *.wav enciphered")));
    const QByteArray one = ReadAll(folder.filePath(QStringLiteral("one.wav")));
    EXPECT_NE(one, QByteArray("first sound"));
    EXPECT_EQ(ReadAll(folder.filePath(QStringLiteral("two.wav.txt"))), QByteArray("notes"));

    qv::MessageLog::Clear();
    m_answers = {folder.filePath(QStringLiteral("two.WAV"))};
    Click(1663);
    EXPECT_TRUE(Logged(QStringLiteral("0 file(s) *.WAV enciphered")));
    EXPECT_TRUE(Logged(QStringLiteral("2 file(s) were already enciphered")));
    EXPECT_EQ(ReadAll(folder.filePath(QStringLiteral("one.wav"))), one);
}
