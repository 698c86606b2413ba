#pragma once
// The Annotation page: prosodic contours and dependency rules.
#include "app/ui/setup_page.h"

class CPageAnnotation : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageAnnotation(QWidget* parent = nullptr);
    ~CPageAnnotation() override;
};
