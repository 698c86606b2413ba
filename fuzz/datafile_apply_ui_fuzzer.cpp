// libFuzzer harness: a data file (".qv2") opened by the Load Save page on a document that holds a
// one-second tone, as "Open data file" does: the file read into the document's current settings and
// applied to the document, its panes and pages (text items, highlights, contours, synthesis segments,
// marks, Fo ranges and period marks, band-pass and display settings, the layers of its alignment
// body), then the panes painted with what it gave.
//
// Input layout: u8 parts (each bit switches one part of the file on: text, highlights, synthesis,
// marks, Fo ranges, "Force 22k"), then the data file's bytes. The sound the file names is not loaded
// (file dialogs answer as cancelled).
//
// A file that cannot be read leaves the document's sound as it was.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "datafiles/ui/page_transfer.h"
#include "fuzz_input.h"
#include "harness_env.h"
#include "interface_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitInterface();
    qvfuzz::ResetDocument();
    qvfuzz::FuzzInput in(data, size);
    const uint8_t parts = in.U8();
    const auto bytes = in.Rest();
    const QString path = qvfuzz::WriteScratchFile(QStringLiteral("talk.qv2"), bytes.data(), bytes.size());

    auto* page = qvfuzz::MainFrame().GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    QVFUZZ_CHECK(page != nullptr);
    page->m_bIncludeSound = 0;
    page->m_bIncludeText = parts & 1;
    page->m_bIncludeHighlight = (parts >> 1) & 1;
    page->m_bIncludeSynthesis = (parts >> 2) & 1;
    page->m_bIncludeMarkers = (parts >> 3) & 1;
    page->m_bIncludeFZeroTracking = (parts >> 4) & 1;
    page->m_bForce22k = (parts >> 5) & 1;

    CQuavelonDoc& doc = qvfuzz::Document();
    const uint32_t rate = doc.m_audio.m_nSampleRate;
    const uint32_t bytesBefore = doc.m_audio.m_whdr.dwBytesRecorded;
    (void)page->OpenDataFile(path, 0);
    QVFUZZ_CHECK(doc.m_audio.m_nSampleRate == rate && doc.m_audio.m_whdr.dwBytesRecorded == bytesBefore);
    qvfuzz::PaintInterface();
    qvfuzz::EndInput();
    return 0;
}
