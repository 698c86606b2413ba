#include "platform/system_memory.h"

#include <QFile>

uint64_t AvailablePhysicalMemory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        while (!meminfo.atEnd()) {
            const QByteArray line = meminfo.readLine();
            if (line.startsWith("MemAvailable:")) {
                const QList<QByteArray> parts = line.simplified().split(' ');
                if (parts.size() >= 2)
                    return parts[1].toULongLong() * 1024;
            }
        }
    }
    return uint64_t(1) << 32;
}
