#pragma once
// The interface's side of the platform services: a real QMessageBox for qv::QvMessageBox and the
// application-wide key filter that signals Escape to long operations. The application installs
// both once its QApplication exists; engine code never shows a dialog or watches keys itself.
#include <QString>

namespace qv {

// Installs the message-box presenter and the Escape filter on the running QApplication. Calling it
// again does nothing.
void InstallInterfaceServices();

// The presenter's box, shown modally: caption, text, buttons and icon from the message flags;
// returns IDOK, IDCANCEL, IDYES or IDNO.
int ShowMessageBox(const QString& text, unsigned flags, const QString& caption);

} // namespace qv
