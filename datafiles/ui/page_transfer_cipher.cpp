// The Load/Save page's file encipherment: one file into another, in either direction, and every
// file of one type in a folder, in place.
#include "datafiles/ui/page_transfer.h"
#include "platform/ui/wait_cursor.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QProgressBar>

#include "app/ui/quavelon_doc.h"
#include "datafiles/cipher_folder.h"
#include "datafiles/file_cipher.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"

namespace {

// Both directions and the folder run ask for their files here. With save false the dialog picks a
// file to read, with true one to write. An empty result means no file was chosen, and each caller
// then returns without a message.
QString AskPath(bool save, const char* extension, const char* filter)
{
    DocFileDialogRequest request;
    request.save = save;
    request.defaultExtension = QString::fromLatin1(extension);
    request.filter = QString::fromLatin1(filter);
    return CQuavelonDoc::AskFileName(request);
}

// Asks for the source and the destination, then runs the cipher; a failure is reported and leaves
// an existing destination as it was.
void CipherOneFile(bool encipher)
{
    const QString source =
        encipher ? AskPath(false, "qvm",
                           "Source files to encrypt (*.wav, *.mp3) |*.wav; *.mp3|All Files (*.*) |*.*||")
                 : AskPath(false, "qvm", "Source files to decrypt (*.qvm) |*.qvm|All Files (*.*) |*.*||");
    if (source.isEmpty())
        return;
    const QString target =
        encipher ? AskPath(true, "wav", "Destination file to encrypt (*.*) |*.*|All Files (*.*) |*.*||")
                 : AskPath(true, "qvm", "Destination file to decrypt (*.*) |*.*|All Files (*.*) |*.*||");
    if (target.isEmpty())
        return;
    // Set only after both dialogs have given a name, so the wait cursor covers the cipher work and
    // not the user's choosing.
    CWaitCursor wait;
    QString error;
    const QString password = qv::FileCipherPassword();
    const int done = encipher ? qv::EncryptFile(source, target, password, &error)
                              : qv::DecryptFile(source, target, password, &error);
    // A zero result means failure. The two arguments go in with a single arg call, so a percent
    // sign followed by a digit inside the error text is not taken for a placeholder.
    if (!done)
        qv::QvMessageBox(
            QStringLiteral("The file could not be %1:\n%2")
                .arg(encipher ? QStringLiteral("enciphered") : QStringLiteral("deciphered"), error),
            qv::MB_OK | qv::MB_ICONWARNING);
}

} // namespace

void CPageTransfer::OnEncrypt()
{
    if (CtrlHeld())
        EncipherFolderFiles();
    else
        OnEncipherFile();
}

// Ctrl is not looked at here: deciphering works on one file at a time, and only enciphering has a
// folder form.
void CPageTransfer::OnDecrypt()
{
    OnDecipherFile();
}

void CPageTransfer::OnEncipherFile()
{
    CipherOneFile(true);
}

void CPageTransfer::OnDecipherFile()
{
    CipherOneFile(false);
}

// The chosen file only names the folder and the type: picking /data/a.wav selects folder /data and
// the extension taken from that name.
void CPageTransfer::EncipherFolderFiles()
{
    const QString chosen = AskPath(false, "wav", "All Files (*.*) |*.*||");
    if (chosen.isEmpty())
        return;
    const QString folder = QFileInfo(chosen).absolutePath();
    const QString extension = qv::FolderCipherExtension(chosen);
    if (extension.isEmpty()) {
        qv::QvMessageBox(QStringLiteral("The chosen file has no extension.\nChoose a file of the type to "
                                        "encipher in its folder."),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return;
    }
    // Declared outside the block below because the progress callback holds a reference to it. When
    // it does not start, the method returns before a file is touched.
    qv::LongOperation operation;
    if (!operation.Started())
        return;
    qv::FolderCipherResult result;
    {
        CWaitCursor wait;
        // The callback shows the position and returns false to stop the run, which is why Pump's
        // result is negated. At index 3 of 12 the bar stands at a quarter.
        result = qv::EncipherFolder(folder, extension, qv::FileCipherPassword(),
                                    [this, &operation](int index, int total, const QString&) {
                                        if (m_progress) {
                                            m_progress->setRange(0, total);
                                            m_progress->setValue(index);
                                        }
                                        return !operation.Pump();
                                    });
        // The bar was ranged by the file count, so it goes back to 0 to 100 here, ahead of the
        // error return, and is reset after a failed or stopped run too.
        if (m_progress) {
            m_progress->setRange(0, 100);
            m_progress->setValue(0);
        }
    }
    // This error ends the method without a report; failures of single files are gathered in
    // result.failed and listed below instead.
    if (!result.error.isEmpty()) {
        qv::QvMessageBox(result.error, qv::MB_OK | qv::MB_ICONWARNING);
        return;
    }
    // The count is filled in first, then extension and folder together, so a percent sign in the
    // folder name stays as it is.
    QString report = QStringLiteral("%1 file(s) *.%2 enciphered in %3.")
                         .arg(result.enciphered.size())
                         .arg(extension, QDir::toNativeSeparators(folder));
    if (!result.skipped.isEmpty())
        report += QStringLiteral("\n%1 file(s) were already enciphered and were left as they were.")
                      .arg(result.skipped.size());
    if (result.cancelled)
        report += QStringLiteral("\nThe operation was stopped (Escape); the other files are unchanged.");
    if (!result.failed.isEmpty())
        report += QStringLiteral("\nThese files could not be enciphered and are unchanged:\n") +
                  result.failed.join(u'\n');
    // Only failed files turn the icon into a warning; skipped files or a stop by Escape keep the
    // information icon.
    qv::QvMessageBox(report,
                     qv::MB_OK | (result.failed.isEmpty() ? qv::MB_ICONINFORMATION : qv::MB_ICONWARNING));
}

// The buttons take columns 0 and 1 of the given row. Their handlers capture this page, so the
// buttons must not outlive it.
void CPageTransfer::AddCipherControls(QWidget* parent, QGridLayout* layout, int row)
{
    layout->addWidget(
        AddButton(parent, 1663, QStringLiteral("Encrypt"),
                  QStringLiteral("Encipher a file (Ctrl: every file of its type in its folder)"),
                  [this] { OnEncrypt(); }),
        row, 0);
    layout->addWidget(AddButton(parent, 1667, QStringLiteral("Decrypt"), QStringLiteral("Decipher a file"),
                                [this] { OnDecrypt(); }),
                      row, 1);
}
