#include "audio_io/ui/page_file.h"

CPageFile::CPageFile(QWidget* parent)
    : CSetupPage(3, QStringLiteral("File"), QStringLiteral("file"), QStringLiteral(""), parent)
{
}

CPageFile::~CPageFile() = default;
