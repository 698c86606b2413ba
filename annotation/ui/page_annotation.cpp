#include "annotation/ui/page_annotation.h"

CPageAnnotation::CPageAnnotation(QWidget* parent)
    : CSetupPage(7, QStringLiteral("Fo Annotation"), QStringLiteral("annotation"), QStringLiteral("PageAnnotation"), parent)
{
}

CPageAnnotation::~CPageAnnotation() = default;
