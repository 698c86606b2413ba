// libFuzzer harness: any bytes as a keyboard table (".syl") of the label editor, then the key map as the
// editor uses it: its marks cleared, every slot and typed key looked up, keys defined and erased, and
// the map saved and read back. A table that is not 192 bytes is refused and leaves the map as it was;
// an accepted map holds 96 characters, none of them "?"; a map saved reads back the same.
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "harness_env.h"
#include "layers/keyboard_table.h"
#include "layers/label_editor_model.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    static qvfuzz::MemoryFile* file = new qvfuzz::MemoryFile;
    file->Assign({data, size});

    const QString before = QStringLiteral("before");
    QString map = before;
    QString error;
    const bool loaded = CKeyboardTable::Load(file->Path(), map, &error);
    QVFUZZ_CHECK(loaded == (size == size_t(CKeyboardTable::kSlots) * 2));
    if (!loaded) {
        QVFUZZ_CHECK(map == before && !error.isEmpty());
        qvfuzz::EndInput();
        return 0;
    }
    QVFUZZ_CHECK(map.size() == CKeyboardTable::kSlots && !map.contains(u'?'));

    labeledit::CKeyboardMap keys(&map);
    keys.ClearMarks();
    for (int slot = 0; slot < CKeyboardTable::kSlots; ++slot) {
        (void)keys.At(slot);
        (void)keys.TypedCharacter(slot);
    }
    // Define keys with characters of the table itself, as clicks on it would.
    for (size_t i = 0; i + 1 < size && i < 16; i += 2) {
        const int slot = data[i] % CKeyboardTable::kSlots;
        keys.BeginDefine(slot);
        QVFUZZ_CHECK(keys.Defining() == slot && keys.At(slot) == u'?');
        keys.AssignDefined(QChar(char16_t(data[i + 1] | 0x20)));
    }
    keys.ClearMarks();
    QVFUZZ_CHECK(keys.Defining() == -1 && !map.contains(u'?'));

    const QString saved = qvfuzz::ScratchFolder() + QStringLiteral("/table.syl");
    QVFUZZ_CHECK(CKeyboardTable::Save(saved, map, &error));
    QString back;
    QVFUZZ_CHECK(CKeyboardTable::Load(saved, back, &error));
    QVFUZZ_CHECK(back == map);
    QFile::remove(saved);
    qvfuzz::EndInput();
    return 0;
}
