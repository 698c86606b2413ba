// The stress-group scan, the category matching against the grammar, the stress-group report and
// the grammar built from the layers, run over the active document for the Statistics page. Each
// works on copies of the layers and puts its result into the document in one step at the end.
#include "annotation/ui/stress_group_runner.h"

#include <QApplication>
#include <algorithm>
#include <map>
#include <tuple>

#include "annotation/contour_measures.h"
#include "annotation/contours.h"
#include "annotation/stress_group_grammar.h"
#include "annotation/stress_group_scan.h"
#include "annotation/ui/page_annotation.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/setup_page.h"
#include "app/ui/links/alignment_sound_link.h"
#include "app/ui/links/lexicon_link.h"
#include "app/ui/links/marker_link.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "corpus/text_conversions.h"
#include "display/screen_columns.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"

namespace {

// Qt stacks override cursors, so each set needs its restore; the destructor does it on the early
// returns too.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Runs before a layer number is used as an index into the layer tables and name lists. A number
// out of range, negative ones included, makes the calling method return without a message.
bool ValidLayer(int layer)
{
    return layer >= 0 && layer < CLayerPaneModel::LAYER_COUNT;
}

// Copies of the layers an operation works on; one copy per distinct layer, so that two roles
// given the same layer share it.
struct LayerCopies {
    // A map keeps its entries in place when others are added, so a reference from At stays good
    // while the next layer is fetched.
    std::map<int, CLayerTable> tables;
    // The copy is made at the first request; later requests return the same table. With the IPA
    // and Word roles both on layer 2, what is written through one role shows through the other.
    CLayerTable& At(CAudioBuffer& audio, int layer)
    {
        auto it = tables.find(layer);
        if (it == tables.end())
            it = tables.emplace(layer, audio.LayerTables[layer]).first;
        return it->second;
    }
    // Sorts and renumbers each copy before it replaces the document's table; copies that were only
    // read are written too. The caller saves its undo step first, because the old tables are gone
    // after this.
    void WriteBack(CAudioBuffer& audio)
    {
        for (auto& [layer, table] : tables) {
            table.SortAndRenumber(layer);
            audio.LayerTables[layer] = table;
        }
    }
};

// The lexicon page, which holds the lexicon and the grammar of the stress groups; the Tables page
// that carries it is built first, so a scan finds them before the user has opened that page.
ILexiconLink* Lexicon()
{
    if (CMainFrame* frame = GetMainFrame())
        if (CSetupPage* tables = frame->GetPage(PAGE_TABLE))
            tables->EnsureCreated();
    return Link<ILexiconLink>();
}

// One object serves all documents: its operations fetch the active document at each call, and only
// the settings and candidate lists last between calls. A free function that shares a method's name
// is called with a leading ::, since inside the class the plain name finds the method.
class CStressGroupRunner final : public IStressGroupLink {
public:
    // Hands out the stored settings themselves, so a caller's change counts from the next scan. A
    // scan that was not cancelled stores its own settings here afterwards.
    STRESSSCANSETTINGS& StressScanSettings() override { return m_settings; }

    // Works in two halves. Up to the test of r.ran it changes only copies of the layers, so the
    // exits before it leave layers, highlights and contours as they were. After it, layers,
    // highlights and contours are stored in that order and the panes are refreshed.
    void ScanStressGroups(int ipaLayer, int wordLayer, int categoryLayer,
                          const std::function<void(const QString&)>& status) override
    {
        CQuavelonDoc* doc = GetActiveQuavelonDoc();
        CWaveView* layers = GetActiveLayerView();
        if (!doc || !layers || !ValidLayer(ipaLayer) || !ValidLayer(wordLayer) || !ValidLayer(categoryLayer))
            return;
        auto say = [&](const QString& text) {
            if (status)
                status(text);
        };
        WaitCursor wait;
        say(QStringLiteral("Loading lexicon"));
        ILexiconLink* lexicon = Lexicon();
        if (lexicon)
            lexicon->LoadLexiconWorkbook(false);
        say(QStringLiteral("Loading grammar"));
        if (lexicon)
            lexicon->LoadGrammarFile(false);
        say(QStringLiteral("0"));
        CAudioBuffer& audio = doc->m_audio;
        const uint32_t rate = audio.m_nSampleRate;
        if (audio.LayerTables[wordLayer].IsEmpty())
            return;
        if (audio.LayerTables[ipaLayer].IsEmpty()) {
            qv::QvMessageBox(QStringLiteral("The IPA layer is empty: there is no vowel to scan."),
                             qv::MB_OK | qv::MB_ICONWARNING);
            return;
        }
        IMarkerPageLink* marker = Link<IMarkerPageLink>();
        // This constant serves twice, in env.glissando during the scan and later in
        // ResolveCloseContours, so both measure against the same value.
        const int glissandoConstant = marker ? marker->GlissandoConstant() : 16;
        const int intensityCoefficient = marker ? marker->IntensityCoefficient() : 1;

        qv::LongOperation op;
        if (!op.Started())
            return;
        CAudioBufferColumnAnalysis analysis(audio);
        // A pass that began is ended right after the scan, before the next return. Without sound,
        // or when the pass cannot begin, measure gives 0 for both Fo and intensity and the scan
        // still runs.
        const bool measured = analysis.HasSound() && analysis.BeginPass();
        auto measure = [&](uint32_t p, int& intensity) {
            int zc = 0, method = 0;
            intensity = 0;
            // Positions are unsigned but the analysis takes an int: one above INT32_MAX is held at
            // that value instead of turning negative.
            return measured ? analysis.ComputeFZeroAtPosition(int(std::min<uint32_t>(p, INT32_MAX)),
                                                              intensity, zc, analysis.SettingsAt(p), method)
                            : 0;
        };
        auto fitFo = [&](uint32_t from, uint32_t to, int& f1, int& f2) {
            FitFoLine(
                [&](uint32_t p) {
                    int intensity = 0;
                    return measure(p, intensity);
                },
                10, from, to, f1, f2);
        };

        // The callbacks set below hold references to local variables of this method, so env must
        // not be kept beyond this call.
        StressScanEnvironment env;
        env.rate = rate;
        env.grammar = lexicon ? lexicon->GrammarText() : QString();
        env.isVowel = [](const QString& phone) { return CTextConversions::IsIpaVowel(phone); };
        // Categories() takes no word, so it is read straight after the lookup it belongs to. For
        // an unknown word, or with no lexicon, out stays untouched and the answer is false.
        env.lookup = [lexicon](const QString& word, QStringList& out) {
            if (!lexicon || !lexicon->LookupWordCategories(word))
                return false;
            out = lexicon->Categories();
            return true;
        };
        env.fitFo = fitFo;
        env.glissando = [&](uint32_t from, uint32_t to, int& g, int& t) {
            int f1 = 0, f2 = 0, i1 = 0, i2 = 0;
            // The two Fo values come from the fit over the whole span, the two intensities from
            // single measurements at its ends.
            fitFo(from, to, f1, f2);
            measure(from, i1);
            measure(to, i2);
            // Subtracting in signed 64 bits keeps an end before its start from wrapping to a huge
            // length. From 22050 to 24255 at 22050 Hz gives 2205 / 22050 = 0.1 s; a rate of 0
            // gives 0.
            const double seconds = rate ? double(int64_t(to) - int64_t(from)) / rate : 0.0;
            return VowelGlissando(seconds, f1, f2, i2 - i1, glissandoConstant, intensityCoefficient, g, t);
        };
        env.ask = [](const QString& question) {
            const int a = qv::QvMessageBox(question, qv::MB_YESNOCANCEL | qv::MB_ICONQUESTION);
            // Any answer other than Yes or No counts as Cancel.
            return a == qv::IDYES ? ScanAnswer::Yes : a == qv::IDNO ? ScanAnswer::No : ScanAnswer::Cancel;
        };
        env.progress = [&](int percent) {
            say(QString::number(percent));
            // Pump returns true when the operation is to stop, while the scan takes true as leave
            // to go on, hence the negation.
            return !op.Pump();
        };

        LayerCopies copies;
        CLayerTable& ipa = copies.At(audio, ipaLayer);
        CLayerTable& words = copies.At(audio, wordLayer);
        CLayerTable& categories = copies.At(audio, categoryLayer);
        // The scan gets copies of the lists and settings as well, so a cancelled one drops its
        // changes to them along with the layer copies.
        StressScanCandidates lists = m_lists;
        STRESSSCANSETTINGS settings = m_settings;
        const StressScanResult r = ::ScanStressGroups(ipa, words, categories, settings, lists, env);
        if (measured)
            analysis.EndPass();
        if (r.cancelled) {
            say(QStringLiteral("0"));
            qv::QvMessageBox(QStringLiteral("The scan was stopped: the document is as it was."), qv::MB_OK);
            return;
        }
        // Stored before r.ran is tested: a scan that ends without running still passes on its
        // lists and settings.
        m_lists = lists;
        m_settings = settings;
        if (!r.message.isEmpty())
            qv::QvMessageBox(r.message, qv::MB_OK | qv::MB_ICONWARNING);
        if (!r.ran)
            return;

        // The layers: one undo step, then their names for the roles.
        layers->SaveLayersForUndo();
        // Must follow SaveLayersForUndo, or the undo step would hold the new tables.
        copies.WriteBack(audio);
        const std::tuple<int, const char*, const char*, const char*> names[] = {
            {ipaLayer, "IPA", "IPA", "IPA"},
            {wordLayer, "Word", "Word", "WOR"},
            {categoryLayer, "Category", "Category", "CAT"}};
        // When roles share a layer the later entry wins: with IPA and Word both on layer 2, that
        // layer ends up named "Word".
        for (const auto& [layer, title, id, shortName] : names) {
            layers->m_layerNames[size_t(layer)] = QString::fromLatin1(title);
            layers->m_layerKeys[size_t(layer)] = QString::fromLatin1(id);
            layers->m_layerShortNames[size_t(layer)] = QString::fromLatin1(shortName);
        }

        // The highlights: only those of an earlier scan give way to the new ones.
        std::erase_if(audio.m_highlights, IsStressScanHighlight);
        audio.m_highlights.insert(audio.m_highlights.end(), r.highlights.begin(), r.highlights.end());
        // The new highlights were appended at the end, so the whole list is put in order of start.
        // The sort is stable: an earlier highlight stays ahead of a new one with the same start.
        std::stable_sort(audio.m_highlights.begin(), audio.m_highlights.end(),
                         [](const HIGHLIGHT& a, const HIGHLIGHT& b) {
                             return uint32_t(a.StartIndex) < uint32_t(b.StartIndex);
                         });
        if (marker)
            marker->HighlightsLoaded();

        // The contours: the scan starts from an empty list (one undo step back to the user's).
        const std::vector<SEGMENTITEM> before = audio.m_contours;
        // The cast of a null link gives null; the block below is then skipped and the contours
        // stay as they are.
        auto* page = dynamic_cast<CPageAnnotation*>(Link<IAnnotationPageLink>());
        CQuavelonView* view = GetActiveAnalysisView();
        if (page) {
            if (m_settings.AutoProsodicStructure) {
                // The Annotation page starts a typed contour and drops it again, which ends any
                // contour the user was drawing; its undo copy stays the user's. Then the pane no
                // longer makes or edits contours at a click.
                if (view) {
                    const std::vector<SEGMENTITEM> undo = audio.m_contourUndo;
                    page->CreateTypedContour(*view);
                    page->DeleteLastContour(*view);
                    view->Creating = 0;
                    page->CloseOpenContour(*view);
                    audio.m_contourUndo = undo;
                }
                page->ResetEditMode();
                page->m_nEditMode = 0;
                // The scan changes no sample: the next alignment save may keep the sound file.
                if (IAlignmentSoundLink* sound = Link<IAlignmentSoundLink>())
                    sound->SetKeepSoundFile(1);
            }
            std::vector<SEGMENTITEM>& items = audio.m_contours;
            items.clear();
            for (const StressContour& c : r.contours) {
                SEGMENTITEM item = page->NewContourItem(c.start, c.end, c.startFo, c.endFo);
                item.StartIntensity = item.EndIntensity = 60;
                items.push_back(item);
            }
            if (!items.empty()) {
                // The last contour gets its name before the classification, which runs from the
                // last item to the first: three items are visited as 2, 1, 0. The index is tested
                // before it is decremented, so the body never sees it wrapped.
                items.back().Name = page->m_roles[CONTOUR_CDEC];
                for (size_t k = items.size(); k-- > 0;)
                    items[k] = page->ClassifyContour(items[k]);
            }
            // Without an analysis pane the end stays at UINT32_MAX, which sets no practical limit
            // for ResolveCloseContours.
            uint32_t first = 0, last = UINT32_MAX;
            if (view)
                view->GetDisplayRange(first, last);
            const int K = glissandoConstant;
            ResolveCloseContours(items, rate, m_settings.MinStressGap, last,
                                 [rate, K](const SEGMENTITEM& item) {
                                     const GlissandoMeasure g = ComputeGlissando(item, rate, K);
                                     return ContourGlissando{double(g.glissando), double(g.threshold)};
                                 });
            page->OnValid(false);
            // Compared once the list is final, so a repeated scan with the same outcome keeps the
            // earlier undo list.
            if (audio.m_contours != before)
                audio.m_contourUndo = before;
            doc->SetModifiedFlag();
        }

        // The panes: the span of a refused gap, the layer rows of the three roles.
        layers->m_nCurrentLayer = -1;
        layers->SortLayerSegments();
        if (r.showWidth > 0) {
            // The width counts from the clamped start: a showFrom of -200 with a width of 1000
            // shows 0 to 1000. The sum is formed in 64 bits and cut at INT32_MAX before it becomes
            // an int.
            const int64_t from = std::clamp<int64_t>(r.showFrom, 0, INT32_MAX);
            layers->SetDisplayRange(int(from), int(std::clamp<int64_t>(from + r.showWidth, from, INT32_MAX)));
        }
        // Layers count from 0, so roles on layers 1, 2 and 5 need 6 rows; 8 is the ceiling.
        if (CSplitFrame* frame = GetActiveSplitFrame())
            frame->SetNbTextLayer(unsigned(std::min(8, std::max({ipaLayer, wordLayer, categoryLayer}) + 1)));
        if (view)
            view->RefreshPane();
        layers->RedrawLayerRows();
        say(QStringLiteral("0"));
    }

    void ReloadLexiconAndGrammar() override
    {
        // The contours move to the undo list before they are cleared. With none drawn this step is
        // skipped, so the undo list is not overwritten with an empty one. The reload below needs
        // no document.
        if (CQuavelonDoc* doc = GetActiveQuavelonDoc(); doc && !doc->m_audio.m_contours.empty()) {
            doc->m_audio.m_contourUndo = doc->m_audio.m_contours;
            doc->m_audio.m_contours.clear();
            doc->SetModifiedFlag();
            if (CQuavelonView* view = GetActiveAnalysisView())
                view->RefreshPane();
        }
        if (ILexiconLink* lexicon = Lexicon()) {
            lexicon->LoadLexiconWorkbook(true);
            lexicon->LoadGrammarFile(true);
        }
    }

    // Follows the scan's pattern of copies, cancel test, undo step and write-back, but leaves
    // highlights and contours alone. The IPA and Word tables are passed read-only; the category
    // table takes the result.
    void MatchStressGroupsToGrammar(int ipaLayer, int wordLayer, int categoryLayer) override
    {
        CQuavelonDoc* doc = GetActiveQuavelonDoc();
        CWaveView* layers = GetActiveLayerView();
        if (!doc || !layers || !ValidLayer(ipaLayer) || !ValidLayer(wordLayer) || !ValidLayer(categoryLayer))
            return;
        ILexiconLink* lexicon = Lexicon();
        if (lexicon)
            lexicon->LoadLexiconWorkbook(false);
        qv::LongOperation op;
        if (!op.Started())
            return;
        WaitCursor wait;
        CAudioBuffer& audio = doc->m_audio;
        LayerCopies copies;
        const CLayerTable& ipa = copies.At(audio, ipaLayer);
        const CLayerTable& words = copies.At(audio, wordLayer);
        CLayerTable& categories = copies.At(audio, categoryLayer);
        // Once true it stays true: later polls answer without calling Pump again, so the test
        // after the matching cannot miss a stop.
        bool cancelled = false;
        const GrammarMatchResult r = ::MatchStressGroupsToGrammar(
            ipa, words, categories,
            [lexicon](const QString& word) {
                // The word "_" stands for itself as its only category and needs no lexicon. Other
                // words give an empty list when they are unknown or no lexicon is there.
                if (word == u"_")
                    return QStringList{QStringLiteral("_")};
                return lexicon && lexicon->LookupWordCategories(word) ? lexicon->Categories() : QStringList();
            },
            lexicon ? lexicon->GrammarText() : QString(), audio.m_nSampleRate,
            [&] { return cancelled = cancelled || op.Pump(); });
        if (cancelled) {
            qv::QvMessageBox(
                QStringLiteral("The category matching was stopped: the layers are as they were."));
            return;
        }
        if (!r.messages.isEmpty())
            qv::QvMessageBox(r.messages.join(u'\n'), qv::MB_OK | qv::MB_ICONINFORMATION);
        // With nothing changed, no undo step is spent and the document is not marked as modified;
        // the messages above appear either way.
        if (r.changedItems > 0) {
            layers->SaveLayersForUndo();
            copies.WriteBack(audio);
            layers->SortLayerSegments();
            doc->SetModifiedFlag();
        }
        layers->RedrawLayerRows();
    }

    // Reads the document's tables directly, since no layer is changed. The report is made from the
    // IPA and Word layers, the grammar from the IPA and Category layers.
    void ExportStressGroupsAndGrammar(int ipaLayer, int wordLayer, int categoryLayer) override
    {
        CQuavelonDoc* doc = GetActiveQuavelonDoc();
        if (!doc || !ValidLayer(ipaLayer) || !ValidLayer(wordLayer) || !ValidLayer(categoryLayer))
            return;
        CAudioBuffer& audio = doc->m_audio;
        const uint32_t rate = audio.m_nSampleRate;
        QString error;
        const std::vector<STRESSGROUP> groups =
            ::ExportStressGroups(audio.LayerTables[ipaLayer], audio.LayerTables[wordLayer], rate, &error);
        if (!error.isEmpty())
            qv::QvMessageBox(error, qv::MB_OK);
        doc->SaveTextReport(StressGroupReportText(groups));
        // The built grammar replaces the one the lexicon page holds, which saves it.
        // Layers without a stress group give no pattern: the grammar held stays as it was.
        const QString grammar =
            ::BuildGrammarFromLayers(audio.LayerTables[ipaLayer], audio.LayerTables[categoryLayer], rate);
        if (grammar.trimmed().isEmpty()) {
            qv::QvMessageBox(QStringLiteral("No stress group was found in the layers: the grammar is left as it was."),
                             qv::MB_OK | qv::MB_ICONWARNING);
            return;
        }
        if (ILexiconLink* lexicon = Lexicon()) {
            lexicon->SetGrammarText(grammar);
            lexicon->SaveGrammarFile();
        }
    }

private:
    STRESSSCANSETTINGS m_settings;
    StressScanCandidates m_lists;
};

} // namespace

IStressGroupLink& StressGroupRunner()
{
    // Built at the first call and kept until the program ends, so the settings and candidate lists
    // outlast the documents they were used on.
    static CStressGroupRunner runner;
    return runner;
}
