#pragma once
// The display-colour page (setup page 18): it holds the colour sheet, whose inner pages edit how
// the two panes draw (Fo, intensity, waveform, screen, layers, time curve, extra channels).
#include "app/ui/link_registry.h"
#include "app/ui/links/color_link.h"
#include "app/ui/page_sheet.h"
#include "app/ui/setup_page.h"

class CSetupSheet;

// The inner sheet. Its pages are built by the setup sheet with every other page; the colour
// sheet takes those of its classes that exist, in its own tab order.
class CColorSheet : public CPageSheet {
    Q_OBJECT
public:
    explicit CColorSheet(QWidget* parent = nullptr);
    ~CColorSheet() override;

    // The class names of the inner pages in tab order (tab 4 is the layer properties).
    static const QStringList& PageClasses();
    // Takes the pages that `setup` built; calling it again adds nothing twice.
    void TakePages(const CSetupSheet* setup);
    // Shows the inner page of that class; false when the sheet does not hold it.
    bool ShowPage(const QString& className);
};

class CPageColor : public CSetupPage, public IColorPageLink {
    Q_OBJECT
public:
    explicit CPageColor(QWidget* parent = nullptr);
    ~CPageColor() override;

    CColorSheet* Sheet() const { return m_pSheet; }
    // The profile flag [Color] Screen, read at initialisation; the hidden harmonics button inverts it.
    int ScreenFlag() const { return m_nScreenFlag; }

    // Activates the page in the setup sheet and then its inner page of that class.
    static bool ShowInnerPage(const QString& className);
    bool ShowColorInnerPage(const QString& className) override { return ShowInnerPage(className); }
    // A press on a layer row goes to the inner pages (the layer properties select the layer's line).
    void OnLayerRowPressed(CWaveView& view, int row, int layer) override;
    // No segment is made from the selection while the colours are edited.
    bool OnLayerCreateFromSelection(CWaveView& view) override { return true; }

    // The RIFF tab shows the selection's duration as the pointer moves over the analysis pane
    // (page_color_analysis_pane.cpp).
    void OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool ShowColorTab(const QString& className) override { return ShowInnerPage(className); }

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    CColorSheet* m_pSheet = nullptr;
    int m_nScreenFlag = 0;
    CLinkOffer<IColorPageLink> m_colorLinkOffer{this};
};
