#pragma once
// The Highlight page: named, coloured time spans.
#include "app/ui/setup_page.h"

class CPageMarker : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageMarker(QWidget* parent = nullptr);
    ~CPageMarker() override;
};
