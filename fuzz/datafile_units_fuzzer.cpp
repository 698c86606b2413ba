// libFuzzer harness: the layer segments of a data file (".qv2", its Segmentation block) put into the
// layers of a document, as the layer conversion does: each distinct layer title becomes a layer, in
// order of first appearance, at most 96. The segments collected back from those layers are the file's
// segments of the layers kept (every one once, its fields as read), and each layer is in start-time
// order.
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "datafiles/data_file_text.h"
#include "harness_env.h"
#include "memory_file.h"

namespace {

// A unit as text, to compare lists without regard to order (layer titles left out: a layer with an
// empty title comes back named by its number).
QString Key(const DATAFILEUNIT& u)
{
    return u.start + QChar(1) + u.end + QChar(1) + u.channel + QChar(1) + u.duration + QChar(1) + u.tag +
           QChar(1) + u.text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    static qvfuzz::MemoryFile* file = new qvfuzz::MemoryFile;
    file->Assign({data, size});

    DATAFILECONTENT content;
    QString error;
    if (qv::datafile::ReadDataFile(file->Path(), content, error) != qv::datafile::DataFileRead::Read) {
        qvfuzz::EndInput();
        return 0;
    }
    static CLayerBank* layers = new CLayerBank;
    const std::vector<QString> titles = qv::datafile::UnitsToLayers(content.units, *layers);
    QVFUZZ_CHECK(titles.size() <= size_t(kLayerCount));
    for (size_t i = 0; i < titles.size(); ++i)
        for (size_t j = i + 1; j < titles.size(); ++j)
            QVFUZZ_CHECK(titles[i] != titles[j]);

    std::vector<QString> expected;
    for (const DATAFILEUNIT& u : content.units)
        if (std::find(titles.begin(), titles.end(), u.layerTitle) != titles.end())
            expected.push_back(Key(u));
    int held = 0;
    for (int layer = 0; layer < kLayerCount; ++layer) {
        const CLayerTable& table = (*layers)[layer];
        QVFUZZ_CHECK(layer < int(titles.size()) || table.IsEmpty());
        held += table.GetSize();
        for (int i = 1; i < table.GetSize(); ++i)
            QVFUZZ_CHECK(ReadTimeText(table[i - 1].start) <= ReadTimeText(table[i].start));
    }
    QVFUZZ_CHECK(size_t(held) == expected.size());

    std::vector<QString> back;
    for (const DATAFILEUNIT& u : qv::datafile::CollectLayerUnits(*layers, titles))
        back.push_back(Key(u));
    std::sort(expected.begin(), expected.end());
    std::sort(back.begin(), back.end());
    QVFUZZ_CHECK(back == expected);
    qvfuzz::EndInput();
    return 0;
}
