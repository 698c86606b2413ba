// libFuzzer harness: any bytes as a dependency rule file (".rul") read by LoadRuleFile; a set read
// is written again with SaveRuleFile and read back. Files over kMaxRuleFileBytes are refused, a
// failed read leaves the rules as they were, and a set written reads back with the same contours,
// ranks and directions (a target written as one blank when empty).
#include <QString>
#include <cstddef>
#include <cstdint>

#include "annotation/dependency_rules.h"
#include "harness_env.h"
#include "memory_file.h"
#include "platform/codepage.h"

namespace {
// Text the 8-bit code page holds as it is (bytes without a character come back as another one).
bool Representable(const QString& s)
{
    return qv::FromWindows1252(qv::ToWindows1252(s)) == s;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    static qvfuzz::MemoryFile* file = new qvfuzz::MemoryFile;
    file->Assign({data, size});

    CONTOURTYPESETTINGS types;
    SetContourLabels(types, false);
    SetDefaultContourColors(types);
    const DependencyRules before{DEPENDENCYITEM{QStringLiteral("keep"), 1, 1, QStringLiteral("me"), 0}};
    DependencyRules rules = before;
    QString error;
    if (!LoadRuleFile(file->Path(), types, rules, error)) {
        QVFUZZ_CHECK(!error.isEmpty());
        QVFUZZ_CHECK(rules == before);
        qvfuzz::EndInput();
        return 0;
    }
    for (const DEPENDENCYITEM& r : rules) {
        QVFUZZ_CHECK(!r.Contour.isEmpty() && !r.Target.isEmpty());
        QVFUZZ_CHECK(!r.Contour.contains(u';') && !r.Target.contains(u';'));
        QVFUZZ_CHECK(r.Direction == 0 || r.Direction == 1);
        QVFUZZ_CHECK(r.Color == GetLabelColor(r.Contour, types));
    }

    const QString saved = qvfuzz::ScratchFolder() + QStringLiteral("/rules.rul");
    QVFUZZ_CHECK(SaveRuleFile(saved, rules, error));
    DependencyRules back;
    QVFUZZ_CHECK(LoadRuleFile(saved, types, back, error));
    QVFUZZ_CHECK(back.size() == rules.size());
    for (size_t i = 0; i < rules.size() && i < back.size(); ++i) {
        QVFUZZ_CHECK(back[i].Rank == rules[i].Rank && back[i].Direction == rules[i].Direction);
        // Text read from the 8-bit code page is written back to the same bytes.
        if (Representable(rules[i].Contour) && Representable(rules[i].Target))
            QVFUZZ_CHECK(back[i].Contour == rules[i].Contour && back[i].Target == rules[i].Target);
    }
    qvfuzz::EndInput();
    return 0;
}
