#pragma once
// The caption of a file dialog that says what it asks for ("Open the sound of the TextGrid"). A caller
// names the dialogs it opens with a CFileDialogTitle for as long as it lives; the document's file
// dialog, and a chooser installed in its place, read the caption with FileDialogTitle().
#include <QString>

class CFileDialogTitle {
public:
    explicit CFileDialogTitle(const QString& title);
    ~CFileDialogTitle();
    CFileDialogTitle(const CFileDialogTitle&) = delete;
    CFileDialogTitle& operator=(const CFileDialogTitle&) = delete;

private:
    QString m_previous;
};

// The caption of the file dialog opened now; empty: the platform's own ("Open", "Save As").
QString FileDialogTitle();
