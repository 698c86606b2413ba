#pragma once
// The stress-group operations over the IPA, word and category layers, for the page that holds
// their layer choices and settings: the scan, the category matching against the grammar, the
// stress-group report with a grammar built from the layers, and the reloading of lexicon and grammar.
#include <QString>
#include <functional>

#include "annotation/stress_group_run.h"

class IStressGroupLink {
public:
    virtual ~IStressGroupLink() = default;
    // The scan's settings (gaps, their checks, "Auto PS", "Stop on error").
    virtual STRESSSCANSETTINGS& StressScanSettings() = 0;
    // The scan over the active document; `status` receives the page's status texts. The document
    // changes only when the scan finishes (one undo step for the layers and one for the contours).
    virtual void ScanStressGroups(int ipaLayer, int wordLayer, int categoryLayer,
                                  const std::function<void(const QString&)>& status) = 0;
    // The lexicon and the grammar loaded again (file dialogs ask for both).
    virtual void ReloadLexiconAndGrammar() = 0;
    // Categories of each group's words chosen against the grammar.
    virtual void MatchStressGroupsToGrammar(int ipaLayer, int wordLayer, int categoryLayer) = 0;
    // The stress-group report saved, then a grammar built from the layers and saved.
    virtual void ExportStressGroupsAndGrammar(int ipaLayer, int wordLayer, int categoryLayer) = 0;
};
