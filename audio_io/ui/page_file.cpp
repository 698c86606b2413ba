#include "audio_io/ui/page_file.h"

CPageFile::CPageFile(QWidget* parent)
    : CSetupPage(PAGE_FILE, QStringLiteral("File"), QStringLiteral("file"), QStringLiteral(""), parent)
{
}

CPageFile::~CPageFile() = default;
