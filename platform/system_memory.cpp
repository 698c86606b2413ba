#include "platform/system_memory.h"

#include <QFile>

uint64_t AvailablePhysicalMemory()
{
    // /proc files report a size of 0, so the file is read to its end in one go rather than line by
    // line until atEnd(), which would be true before the first line.
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        const QByteArray text = meminfo.readAll();
        for (const QByteArray& line : text.split('\n')) {
            if (line.startsWith("MemAvailable:")) {
                const QList<QByteArray> parts = line.simplified().split(' ');
                if (parts.size() >= 2)
                    return parts[1].toULongLong() * 1024;
            }
        }
    }
    return uint64_t(1) << 32;
}
