#pragma once
// The Record page: recording to memory or disk with device and format choice.
#include "app/ui/setup_page.h"

class CPageRecord : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageRecord(QWidget* parent = nullptr);
    ~CPageRecord() override;
};
