#pragma once
// The automation service: started with the Embedding or Automation switch, the program shows no
// window and offers its document on the D-Bus session bus, under the service name
// "org.quavelux.Quavelon" and the object path "/Document" (interface "org.quavelux.Quavelon.Document").
#include <QObject>
#include <QString>
#include <memory>

class CQuavelonDoc;

class CQuavelonAutomation : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quavelux.Quavelon.Document")
public:
    static constexpr const char* kServiceName = "org.quavelux.Quavelon";
    static constexpr const char* kObjectPath = "/Document";

    explicit CQuavelonAutomation(QObject* parent = nullptr);
    ~CQuavelonAutomation() override;

    // Registers the service and the document object; false (with the reason in LastError) when
    // the session bus is not reachable or the name is taken.
    bool Register(const QString& serviceName = QString::fromLatin1(kServiceName));
    void Unregister();
    bool IsRegistered() const { return m_bRegistered; }
    const QString& LastError() const { return m_strLastError; }
    CQuavelonDoc* Document() const { return m_pDocument.get(); }

public slots:
    // The service's own methods: the program's name, and quitting the hidden program.
    Q_SCRIPTABLE QString Name() const;
    Q_SCRIPTABLE void Quit();

private:
    std::unique_ptr<CQuavelonDoc> m_pDocument;
    QString m_strService;
    QString m_strLastError;
    bool m_bRegistered = false;
};
