#pragma once
// Temporary files live in a private per-user folder (mode 0700) under the system temporary folder,
// never in a fixed shared folder, and every name is unique.
#include <QString>

namespace qv {
// The private folder, created on first use; ends with '/'.
QString PrivateTempDir();
// A new unique file path in the private folder with the given suffix (e.g. ".wav"); the file is
// created empty so that the name cannot be taken by another process.
QString UniqueTempFile(const QString& suffix);
} // namespace qv
