#pragma once
// The media page: decoding of audio and video media into the sound.
#include "app/ui/setup_page.h"

class CPageAvi : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageAvi(QWidget* parent = nullptr);
    ~CPageAvi() override;
};
