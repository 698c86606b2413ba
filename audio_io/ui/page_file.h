#pragma once
// The File page: a tree of the user's home folder, the root folder and the mounted volumes with the
// sound, media, alignment and data files the program opens. Double-clicking a file, or dragging it
// onto the main window, opens it. Folders are read when they are expanded.
#include <QString>
#include <QStringList>

#include "app/ui/setup_page.h"

class QTreeWidget;
class QTreeWidgetItem;

class CPageFile : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageFile(QWidget* parent = nullptr);
    ~CPageFile() override;

    // The type of a file by its extension (letter case ignored): 6 ".wav", 7 ".mp3", 8 ".wma" and
    // ".flac", 9 ".xml", 10 ".qv2", 11 ".cda" and ".cue" (a disc image); 12 for ".alg" (counted as content,
    // not listed); -1 for any other file.
    static int FileImage(const QString& name);
    // The roots shown: the home folder, "/" and the mounted volumes.
    static QStringList DefaultRoots();

    // Deletes every item and shows the roots again (tests give their own).
    void FillRoots(const QStringList& roots = DefaultRoots());
    // Expands the tree along the path and selects the file's item (null when it is not shown); the
    // path becomes the current path in any case.
    QTreeWidgetItem* SelectPathInTree(const QString& path);
    void RebuildTree(const QString& path);
    // Opens the file of an item (a double click).
    void OpenItem(QTreeWidgetItem* item);
    // The full path of an item.
    static QString ItemPath(const QTreeWidgetItem* item);

    QTreeWidget* Tree() const { return m_tree; }
    QString m_strCurrentPath;

protected:
    void OnInitDialog() override;

private:
    void OnItemExpanded(QTreeWidgetItem* item);
    void OnItemCollapsed(QTreeWidgetItem* item);
    // Lists a folder's sub-folders and files under item; returns the number of items inserted.
    int FillFolder(QTreeWidgetItem* item);

    QTreeWidget* m_tree = nullptr;
};
