#include "analysis/ui/page_fzero.h"

CPageFzero::CPageFzero(QWidget* parent)
    : CSetupPage(PAGE_FZERO, QStringLiteral("Fo tracking"), QStringLiteral("fzero"),
                 QStringLiteral("Pagefzero"), parent)
{
}

CPageFzero::~CPageFzero() = default;
