/*
 * Shows folders as a tree that is read from disk one level at a time, and hands a chosen file to
 * the main window by double click or drag. FillRoots makes the top items; an item that can be
 * expanded holds one blank child, which the first expansion swaps for the real entries through
 * FillFolder. Collapsing deletes those entries again, so pointers to them end with a collapse or a
 * rebuild. SelectPathInTree walks down by the same expansion signal, so the roots must be filled
 * and the signals connected before it runs. FileImage decides by extension what is listed, dragged
 * and opened.
 */
#include "audio_io/ui/page_file.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QStorageInfo>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/links/table_link.h"
#include "app/ui/main_frame.h"
#include "platform/profile.h"

namespace {

// An empty value in this role marks a placeholder, so each real item needs its path set.
constexpr int kPathRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kFolderImage = 4;
// FileImage gives the same number to ".alg" files. The two do not meet in the tree, because
// FillFolder leaves those files out.
constexpr int kHomeImage = 12;

// The number is stored beside the icon because it cannot be read back from a QIcon; ItemImage
// returns it.
void SetImage(QTreeWidgetItem* item, int image)
{
    item->setData(0, kImageRole, image);
    item->setIcon(0, CPageFile::ItemIcon(image));
}

// A 16-pixel file badge: a page of the type's colour with the type's letter.
QPixmap FileBadge(const QColor& colour, QChar letter)
{
    QPixmap pixmap(16, 16);
    // A new pixmap starts with undefined contents, so it is cleared before the badge is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(160));
    painter.setBrush(colour);
    // The half-pixel offsets centre the one-pixel outline on whole pixels, which keeps it sharp
    // under antialiasing.
    painter.drawRoundedRect(QRectF(2.5, 0.5, 11, 15), 2, 2);
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(2, 0, 12, 16), Qt::AlignCenter, QString(letter));
    return pixmap;
}

bool IsPlaceholder(const QTreeWidgetItem* item)
{
    return item->data(0, kPathRole).toString().isEmpty();
}

// The parent given to the constructor attaches the blank child and owns it. Having a child is what
// makes the tree draw the expansion mark.
void AddPlaceholder(QTreeWidgetItem* item)
{
    new QTreeWidgetItem(item, QStringList{QString()});
}

// A folder shows an expansion mark when it holds a sub-folder or a file of a known type.
bool HasFolderContent(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.isReadable())
        return false;
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // The first match ends the search. An ".alg" file counts here (12 >= 0) although
        // FillFolder skips it, so a folder holding nothing else shows a mark but refuses to
        // expand.
        if (info.isDir() || CPageFile::FileImage(info.fileName()) >= 0)
            return true;
    }
    return false;
}

// Sort key: files group by type, then by name; folders by name. Letter case is ignored.
QString SortKey(const QTreeWidgetItem* item)
{
    // Folders are not kept apart from files: "c.mp3" gives "MP3C.MP3", a folder "Music" gives
    // "MUSIC" and "b.wav" gives "WAVB.WAV", and they are listed in that order.
    const QString text = item->text(0).toUpper();
    // The folder test comes first because a folder may be named like a sound file, such as
    // "x.wav", and must still sort by its plain name.
    if (QFileInfo(item->data(0, kPathRole).toString()).isDir() || CPageFile::FileImage(text) < 0)
        return text;
    return QFileInfo(text).suffix() + text;
}

// The tree hands the paths of the dragged files as URLs, which the main window opens when they are
// dropped on it.
class CFileTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        QList<QUrl> urls;
        for (const QTreeWidgetItem* item : items)
            if (CPageFile::FileImage(item->text(0)) >= 0 && !QFileInfo(CPageFile::ItemPath(item)).isDir())
                urls << QUrl::fromLocalFile(CPageFile::ItemPath(item));
        // With no data the base class starts no drag. Otherwise the new object belongs to the
        // caller.
        if (urls.isEmpty())
            return nullptr;
        auto* data = new QMimeData;
        data->setUrls(urls);
        return data;
    }
    // The drop opens the file while the drag runs: with the Tables page's batch flag set, so that the
    // current file names stay those of the open document; the File page stays in front.
    void startDrag(Qt::DropActions actions) override
    {
        CMainFrame* frame = GetMainFrame();
        auto* table = frame ? Link<ITablePageLink>() : nullptr;
        if (table)
            table->SetBatchOpen(1);
        // This call returns only when the drag has ended, so the batch flag is set for the whole
        // drop and cleared right after it.
        QTreeWidget::startDrag(actions);
        if (table)
            table->SetBatchOpen(0);
        if (frame)
            frame->SetActivePage(PAGE_FILE);
    }
};

} // namespace

CPageFile::CPageFile(QWidget* parent)
    : CSetupPage(PAGE_FILE, QStringLiteral("File"), QStringLiteral("file"), QStringLiteral(""), parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Dbl click or drag *.wav, *.mp3, *.qv2, *.xml, *.cda"), this));
    m_tree = new CFileTree(this);
    m_tree->setHeaderHidden(true);
    m_tree->setToolTip(QStringLiteral("File directory"));
    m_tree->setDragEnabled(true);
    m_tree->setDragDropMode(QAbstractItemView::DragOnly);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_tree);
    // These two connections do the reading and forgetting of folders. Without the first,
    // SelectPathInTree would find only placeholders below the roots.
    connect(m_tree, &QTreeWidget::itemExpanded, this, &CPageFile::OnItemExpanded);
    connect(m_tree, &QTreeWidget::itemCollapsed, this, &CPageFile::OnItemCollapsed);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OpenItem(item); });
}

// When no path was ever set, the stored entry is left as it is.
CPageFile::~CPageFile()
{
    // The current file comes back at the next start.
    if (!m_strCurrentPath.isEmpty())
        qv::Profile::WriteString(QStringLiteral("Screen"), QStringLiteral("LastFileName"), m_strCurrentPath);
}

void CPageFile::OnInitDialog()
{
    // The roots come first because SelectPathInTree searches the top items. With nothing stored,
    // the home folder becomes the current path, but no item is selected, as it is itself a root.
    FillRoots();
    const QString last =
        qv::Profile::GetString(QStringLiteral("Screen"), QStringLiteral("LastFileName"), QDir::homePath());
    SelectPathInTree(last);
}

int CPageFile::FileImage(const QString& name)
{
    // Only the part after the last dot counts: "take.1.WAV" gives "wav" and 6, while "take" and
    // "take." both give -1.
    const int dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return -1;
    const QString ext = name.mid(dot + 1).toLower();
    if (ext == u"wav")
        return 6;
    if (ext == u"mp3")
        return 7;
    if (ext == u"wma" || ext == u"flac")
        return 8;
    if (ext == u"xml")
        return 9;
    if (ext == u"qv2")
        return 10;
    if (ext == u"cda" || ext == u"cue")
        return 11;
    if (ext == u"alg")
        return 12;
    return -1;
}

QStringList CPageFile::DefaultRoots()
{
    QStringList roots{QDir::homePath(), QStringLiteral("/")};
    // File systems of these types hold no user files on a medium, so their mount points are kept
    // out of the list.
    static const QList<QByteArray> pseudo = {"proc",    "sysfs",    "tmpfs",     "devtmpfs",   "devpts",
                                             "cgroup",  "cgroup2",  "overlay",   "mqueue",     "securityfs",
                                             "debugfs", "tracefs",  "pstore",    "bpf",        "autofs",
                                             "fusectl", "configfs", "hugetlbfs", "binfmt_misc"};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady() || pseudo.contains(volume.fileSystemType()))
            continue;
        const QString root = volume.rootPath();
        // The home folder and "/" are already in the list, so a volume mounted at either is not
        // shown twice.
        if (!roots.contains(root))
            roots << root;
    }
    return roots;
}

QString CPageFile::ItemPath(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kPathRole).toString() : QString();
}

void CPageFile::FillRoots(const QStringList& roots)
{
    // Kept so that RebuildTree can show the same roots again.
    m_roots = roots;
    m_tree->clear();
    for (const QString& root : roots) {
        auto* item = new QTreeWidgetItem(m_tree, QStringList{root});
        // The text keeps the root as given, while the stored path is cleaned, since
        // SelectPathInTree compares cleaned paths: "/media/usb/" is stored as "/media/usb".
        item->setData(0, kPathRole, QDir::cleanPath(root));
        const int image = RootImage(root);
        SetImage(item, image);
        item->setFlags(item->flags() & ~Qt::ItemIsDragEnabled);
        // Removable drives and CD-ROMs show an expansion mark without their medium being read; the
        // home folder always has one; another volume only when its root holds something to show.
        if (image == 1 || image == 2 || image == kHomeImage || HasFolderContent(root))
            AddPlaceholder(item);
    }
}

// Expects an item without children: new entries are appended, and nothing already there is
// removed.
int CPageFile::FillFolder(QTreeWidgetItem* item)
{
    const QString folder = ItemPath(item);
    const QDir dir(folder);
    int inserted = 0;
    // The items are made without a parent so that they can be sorted first; addChildren then
    // passes their ownership to the folder's item.
    QList<QTreeWidgetItem*> children;
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        const bool isDir = info.isDir();
        const int image = FileImage(info.fileName());
        // Folders pass whatever their name; files need a known type other than ".alg".
        if (!isDir && (image < 0 || image == 12))
            continue;
        auto* child = new QTreeWidgetItem(QStringList{info.fileName()});
        child->setData(0, kPathRole, info.absoluteFilePath());
        SetImage(child, isDir ? kFolderImage : image);
        if (isDir) {
            child->setFlags(child->flags() & ~Qt::ItemIsDragEnabled);
            // Looks one level ahead, so that a sub-folder gets its mark without its own entries
            // being added to the tree.
            if (HasFolderContent(info.absoluteFilePath()))
                AddPlaceholder(child);
        }
        children << child;
        ++inserted;
    }
    // The directory listing is already ordered by name, and the stable sort keeps that order for
    // names whose keys are equal, such as "A.wav" and "a.wav".
    std::stable_sort(
        children.begin(), children.end(),
        [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) { return SortKey(a) < SortKey(b); });
    item->addChildren(children);
    return inserted;
}

void CPageFile::OnItemExpanded(QTreeWidgetItem* item)
{
    // Only a folder still holding its placeholder is read.
    if (item->childCount() != 1 || !IsPlaceholder(item->child(0)))
        return;
    // The placeholder has to go before the folder is filled, or its blank row would stay among the
    // real entries.
    delete item->takeChild(0);
    if (FillFolder(item) == 0) {
        // Nothing to show: the expansion is refused and the mark stays for a later look.
        AddPlaceholder(item);
        // With the tree's signals blocked, undoing the expansion does not call OnItemCollapsed.
        QSignalBlocker block(m_tree);
        item->setExpanded(false);
    }
}

void CPageFile::OnItemCollapsed(QTreeWidgetItem* item)
{
    // A collapsed folder is forgotten and read afresh at its next expansion.
    if (item->childCount() == 1 && IsPlaceholder(item->child(0)))
        return;
    // Frees the whole branch below the item, including sub-folders that were expanded, so no
    // pointer to an item in it may be used afterwards.
    qDeleteAll(item->takeChildren());
    // A root gets its mark back without being read. A sub-folder is looked at again and loses its
    // mark if it has become empty meanwhile.
    if (!item->parent() || HasFolderContent(ItemPath(item)))
        AddPlaceholder(item);
}

QTreeWidgetItem* CPageFile::SelectPathInTree(const QString& path)
{
    m_strCurrentPath = path;
    m_tree->clearSelection();
    const QString clean = QDir::cleanPath(path);
    // The root that holds the path: the longest root that is a prefix of it.
    QTreeWidgetItem* root = nullptr;
    int best = -1;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_tree->topLevelItem(i);
        const QString r = ItemPath(item);
        // The added slash makes whole names match: "/media/usb" holds "/media/usb/a.wav" but not
        // "/media/usb2/a.wav". The root "/" is tested apart, because adding a slash to it would
        // give "//".
        const bool holds = r == u"/" ? clean.startsWith(u'/') : (clean == r || clean.startsWith(r + u'/'));
        if (holds && r.size() > best) {
            best = static_cast<int>(r.size());
            root = item;
        }
    }
    if (!root)
        return nullptr;
    // With the root "/media/usb", the path "/media/usb/a/b.wav" leaves "/a/b.wav", which splits
    // into "a" and "b.wav".
    const QString rest = clean.mid(ItemPath(root).size());
    const QStringList parts = rest.split(u'/', Qt::SkipEmptyParts);
    QTreeWidgetItem* current = root;
    for (int i = 0; i < parts.size(); ++i) {
        // The expansion signal runs OnItemExpanded before this call returns, so the children exist
        // when the loop below looks for them. A folder that is already open sends no signal and
        // keeps the entries read earlier.
        current->setExpanded(true);
        QTreeWidgetItem* next = nullptr;
        for (int c = 0; c < current->childCount(); ++c)
            if (current->child(c)->text(0) == parts[i]) // Linux names: letter case counts
                next = current->child(c);
        // A part that is not listed ends the walk. The folders opened so far stay open and nothing
        // is selected.
        if (!next)
            return nullptr;
        current = next;
    }
    // The path named a root itself, and a root is not selected as a file.
    if (current == root)
        return nullptr;
    current->setSelected(true);
    m_tree->setCurrentItem(current);
    m_tree->scrollToItem(current);
    return current;
}

void CPageFile::RebuildTree(const QString& path)
{
    // The kept roots are used again as they are; the mounted volumes are asked for only when none
    // are kept.
    FillRoots(m_roots.isEmpty() ? DefaultRoots() : m_roots);
    SelectPathInTree(path);
}

void CPageFile::LayoutTree(int pageHeight)
{
    const int top = std::max(m_tree->y(), 0);
    // For a tree starting at 30, a page height of 600 gives 600 - 30 - 120 = 450, while a height
    // of 150 would give 0 and is raised to 40.
    m_tree->setFixedHeight(std::max(pageHeight - top - 120, 40));
}

void CPageFile::OnFrameResized(int height)
{
    CSetupPage::OnFrameResized(height);
    LayoutTree(height);
}

int CPageFile::DriveImage(const QByteArray& fileSystemType, const QByteArray& device, bool removable)
{
    static const QList<QByteArray> network = {"nfs",   "nfs4",       "cifs",  "smb3",       "smbfs",
                                              "sshfs", "9p",         "afs",   "ceph",       "glusterfs",
                                              "davfs", "fuse.sshfs", "ncpfs", "fuse.rclone"};
    // Tested before the removable flag, so a disc drive that reports itself as removable still
    // gives 2 and not 1.
    if (fileSystemType == "iso9660" || fileSystemType == "udf" || device.startsWith("/dev/sr") ||
        device.startsWith("/dev/cdrom"))
        return 2;
    // Network shares are also known by a device name of the form "//server/share", whatever their
    // file system type.
    if (network.contains(fileSystemType) || device.startsWith("//"))
        return 3;
    return removable ? 1 : 0;
}

namespace {
// Whether the block device of a volume is removable (USB sticks, card readers), read from sysfs: the
// flag belongs to the whole disk, so a partition asks its parent.
bool IsRemovableDevice(const QByteArray& device)
{
    if (!device.startsWith("/dev/"))
        return false;
    // The sysfs entry is a link into the device tree. Resolved, a partition such as "sdb1" lies
    // inside the directory of its disk "sdb", which is why the parent can be asked below.
    const QString node =
        QFileInfo(QStringLiteral("/sys/class/block/") + QFileInfo(QString::fromLocal8Bit(device)).fileName())
            .canonicalFilePath();
    // A device name without an entry in sysfs counts as not removable.
    if (node.isEmpty())
        return false;
    for (const QString& flag :
         {node + QStringLiteral("/removable"), node + QStringLiteral("/../removable")}) {
        QFile file(flag);
        // The first flag file that opens decides: the device's own if it has one, else its
        // parent's.
        if (file.open(QIODevice::ReadOnly))
            return file.readAll().trimmed() == "1";
    }
    return false;
}
} // namespace

int CPageFile::RootImage(const QString& root)
{
    // Comes before the volume test, so a home folder on a drive of its own still shows as the home
    // folder.
    if (QDir::cleanPath(root) == QDir::cleanPath(QDir::homePath()))
        return kHomeImage;
    const QStorageInfo volume(root);
    if (!volume.isValid())
        return 0;
    return DriveImage(volume.fileSystemType(), volume.device(), IsRemovableDevice(volume.device()));
}

QIcon CPageFile::ItemIcon(int image)
{
    // Each icon is built once and kept for the life of the program, so later calls return the icon
    // made with the style of the first call.
    static QHash<int, QIcon> icons;
    // Also keeps the index within the tables below.
    if (image < 0 || image > 12)
        return QIcon();
    if (const auto found = icons.constFind(image); found != icons.cend())
        return *found;
    // The file types' badges, images 6 to 11.
    static const struct {
        QColor colour;
        QChar letter;
    } kBadges[] = {{QColor(0x1f, 0x5f, 0xbf), u'W'}, {QColor(0x2e, 0x8b, 0x3a), u'M'},
                   {QColor(0xd0, 0x7a, 0x10), u'F'}, {QColor(0x7b, 0x3f, 0xa8), u'X'},
                   {QColor(0xb8, 0x26, 0x26), u'Q'}, {QColor(0x55, 0x5f, 0x6a), u'C'}};
    // Drives (images 0 to 3) and the home folder are the style's.
    static const QStyle::StandardPixmap kDrives[] = {QStyle::SP_DriveHDIcon, QStyle::SP_DriveFDIcon,
                                                     QStyle::SP_DriveCDIcon, QStyle::SP_DriveNetIcon};
    QStyle* style = QApplication::style();
    QIcon icon;
    if (image <= 3) {
        icon = style->standardIcon(kDrives[image]);
    } else if (image <= 5) {
        // A folder shows open while it is selected.
        icon = style->standardIcon(QStyle::SP_DirClosedIcon);
        icon.addPixmap(style->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
    } else if (image <= 11) {
        // Images 6 to 11 map to entries 0 to 5, so 9 (".xml") takes entry 3, the letter X. A new
        // file type needs its badge in the matching place.
        icon = QIcon(FileBadge(kBadges[image - 6].colour, kBadges[image - 6].letter));
    } else {
        icon = style->standardIcon(QStyle::SP_DirHomeIcon);
    }
    icons.insert(image, icon);
    return icon;
}

int CPageFile::ItemImage(const QTreeWidgetItem* item)
{
    const QVariant image = item ? item->data(0, kImageRole) : QVariant();
    // A placeholder has no image stored. Without this test toInt would give 0, the number of a
    // fixed disk.
    return image.isValid() ? image.toInt() : -1;
}

void CPageFile::OpenItem(QTreeWidgetItem* item)
{
    // Placeholders drop out here too, as their empty text has no extension. A folder named like a
    // sound file is caught by the last test.
    if (!item || FileImage(item->text(0)) < 0 || QFileInfo(ItemPath(item)).isDir())
        return;
    // The path is copied out first, so it stays valid even if opening the file leads to
    // RebuildTree, which deletes the item.
    const QString path = ItemPath(item);
    m_tree->setCurrentItem(item);
    // Set before the file is opened, and also without a main window; the destructor stores this
    // path.
    m_strCurrentPath = path;
    if (CMainFrame* frame = GetMainFrame())
        frame->OpenDroppedFile(path);
}
