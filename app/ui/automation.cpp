/*
 * Owns a document of its own and offers this object on the session bus. Register exports the
 * object and then claims the service name, and Unregister takes both back. m_bRegistered is set
 * once both steps have succeeded, and the destructor relies on it to know whether there is
 * anything to undo.
 */
#include "app/ui/automation.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include "app/ui/quavelon_doc.h"

CQuavelonAutomation::CQuavelonAutomation(QObject* parent)
    : QObject(parent), m_pDocument(std::make_unique<CQuavelonDoc>())
{
    m_pDocument->OnNewDocument();
}

CQuavelonAutomation::~CQuavelonAutomation()
{
    // Runs while the members still exist, as Unregister needs m_strService.
    Unregister();
}

bool CQuavelonAutomation::Register(const QString& serviceName)
{
    // A repeated call succeeds without doing anything, even with a different name; the first name
    // stays in force.
    if (m_bRegistered)
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        m_strLastError =
            QStringLiteral("The session bus is not available: %1").arg(bus.lastError().message());
        return false;
    }
    // The object goes first, so a client that sees the service name finds the object already
    // there. The flags limit the export to members marked scriptable.
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), this,
                            QDBusConnection::ExportScriptableSlots |
                                QDBusConnection::ExportScriptableProperties)) {
        m_strLastError = QStringLiteral("The document object could not be registered.");
        return false;
    }
    if (!bus.registerService(serviceName)) {
        // Takes the object back so that a failed call leaves nothing registered and can be
        // repeated with another name.
        bus.unregisterObject(QString::fromLatin1(kObjectPath));
        m_strLastError = QStringLiteral("The service name %1 could not be registered: %2")
                             .arg(serviceName, bus.lastError().message());
        return false;
    }
    // Kept because the caller may have chosen a name other than kServiceName.
    m_strService = serviceName;
    m_bRegistered = true;
    return true;
}

void CQuavelonAutomation::Unregister()
{
    if (!m_bRegistered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QString::fromLatin1(kObjectPath));
    bus.unregisterService(m_strService);
    m_bRegistered = false;
}

QString CQuavelonAutomation::Name() const
{
    return QStringLiteral("Quavelon.Document");
}

void CQuavelonAutomation::Quit()
{
    QCoreApplication::quit();
}
