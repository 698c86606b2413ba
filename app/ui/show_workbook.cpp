/*
 * Asks for a file name, has the workbook written there and hands the path reported by SaveAs to
 * the opening step, which is the installed function if there is one and the desktop otherwise.
 */
#include "app/ui/show_workbook.h"

#include <QDesktopServices>
#include <QUrl>

#include "app/ui/quavelon_doc.h"
#include "platform/excel_dispatch.h"
#include "platform/message_box.h"

namespace {

// The function is held in a local static, built on first use, so SetWorkbookOpener finds it ready
// even during static initialisation.
std::function<void(const QString&)>& Opener()
{
    static std::function<void(const QString&)> opener;
    return opener;
}

} // namespace

void SetWorkbookOpener(std::function<void(const QString&)> opener)
{
    Opener() = std::move(opener);
}

QString ShowWorkbook(const qv::CExcelDispatch& excel, const QString& suggestedName)
{
    const QString chosen = CQuavelonDoc::AskSaveName(
        QStringLiteral("xlsx"), QStringLiteral("Excel workbooks (*.xlsx) |*.xlsx|All Files (*.*) |*.*||"),
        suggestedName);
    if (chosen.isEmpty())
        return {};
    QString written, error;
    if (!excel.SaveAs(chosen, &written, &error)) {
        qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
        return {};
    }
    OpenWrittenWorkbook(written);
    return written;
}

void OpenWrittenWorkbook(const QString& path)
{
    if (path.isEmpty())
        return;
    if (Opener())
        Opener()(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
