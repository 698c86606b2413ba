#pragma once
// The File page: a tree of the user's home folder, the root folder and the mounted volumes with the
// sound, media, alignment and data files the program opens. Double-clicking a file, or dragging it
// onto the main window, opens it. Folders are read when they are expanded.
#include <QIcon>
#include <QString>
#include <QStringList>

#include "app/ui/link_registry.h"
#include "app/ui/links/file_link.h"
#include "app/ui/setup_page.h"

class QTreeWidget;
class QTreeWidgetItem;

class CPageFile : public CSetupPage, public IFilePageLink {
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
    // The image of a volume: 0 fixed disk, 1 removable drive, 2 CD-ROM, 3 network share.
    static int DriveImage(const QByteArray& fileSystemType, const QByteArray& device, bool removable);
    // The image of a root: 12 the home folder, else its volume's DriveImage.
    static int RootImage(const QString& root);
    // The icon of an image index (0..12, see FileImage and DriveImage; 4 a folder, shown open when
    // selected, 12 the home folder); a null icon outside that range.
    static QIcon ItemIcon(int image);
    // The image index an item is shown with (-1 for a placeholder).
    static int ItemImage(const QTreeWidgetItem* item);

    // Deletes every item and shows the roots again (tests give their own).
    void FillRoots(const QStringList& roots = DefaultRoots());
    // Expands the tree along the path and selects the file's item (null when it is not shown); the
    // path becomes the current path in any case.
    QTreeWidgetItem* SelectPathInTree(const QString& path);
    // Deletes every item, shows the roots again, selects the path and keeps it as the current path.
    void RebuildTree(const QString& path) override;
    bool FileTreeCreated() const override { return IsCreated(); }
    void SelectFileInTree(const QString& path) override { SelectPathInTree(path); }
    // The tree keeps its left, top and width; its height becomes pageHeight - top - 120.
    void LayoutTree(int pageHeight);
    void OnFrameResized(int height) override;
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
    QStringList m_roots; // the roots the tree shows (RebuildTree shows them again)
    CLinkOffer<IFilePageLink> m_fileLinkOffer{this};
};
