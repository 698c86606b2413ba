#pragma once
// The File page: a browser of the folders and sound files on disk.
#include "app/ui/setup_page.h"

class CPageFile : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageFile(QWidget* parent = nullptr);
    ~CPageFile() override;
};
