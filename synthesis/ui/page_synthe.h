#pragma once
// The Synthesis page: prosodic resynthesis and its parameter segments.
#include "app/ui/setup_page.h"

class CPageSynthe : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageSynthe(QWidget* parent = nullptr);
    ~CPageSynthe() override;
};
