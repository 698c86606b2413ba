#pragma once
// What other subsystems ask of the File page (audio_io/ui/page_file.h): its tree of sound files.
#include <QString>

class IFilePageLink {
public:
    virtual ~IFilePageLink() = default;
    // True once the page's controls are built.
    virtual bool FileTreeCreated() const = 0;
    // Selects the item of path in the tree, opening the folders above it.
    virtual void SelectFileInTree(const QString& path) = 0;
    // Shows the tree again with path selected.
    virtual void RebuildTree(const QString& path) = 0;
};
