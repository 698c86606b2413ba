#include "annotation/ui/page_annotation.h"

CPageAnnotation::CPageAnnotation(QWidget* parent)
    : CSetupPage(PAGE_ANNOTATION, QStringLiteral("Fo Annotation"), QStringLiteral("annotation"),
                 QStringLiteral("PageAnnotation"), parent)
{
}

CPageAnnotation::~CPageAnnotation() = default;
