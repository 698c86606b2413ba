#pragma once
// The Filtering page: the scope of a filtering operation ("Block", "Screen", a highlight, a layer or
// the whole sound) and the layer it applies to. The page stores the choice; the band edits, ripple
// and attenuation are laid out for the filter design and not read yet.
#include "app/ui/setup_page.h"

class QButtonGroup;
class QComboBox;

class CPageFiltering : public CSetupPage {
    Q_OBJECT
public:
    // Scopes, in the order of the radio buttons.
    enum Scope { Block = 0, Screen = 1, SelectedHighlight = 2, NotSelectedHighlight = 3, Layer = 4, AllBuffer = 5 };

    explicit CPageFiltering(QWidget* parent = nullptr);
    ~CPageFiltering() override;

    int m_nScope = Block;
    int m_nLayer = 0; // the layer chosen in the combo

    void SetScope(int scope);
    void SelectLayer(int index);

protected:
    void OnInitDialog() override;
    // Entering the page lists the shown layers of the active split frame and selects the stored one;
    // leaving stores nothing.
    bool DoDataExchange(bool save) override;

private:
    QButtonGroup* m_pScopes = nullptr;
    QComboBox* m_pLayers = nullptr;
};
