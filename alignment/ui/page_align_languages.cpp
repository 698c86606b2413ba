// The Align page's translation languages: the engine switch with each engine's language lists, and
// the text layer whose name carries the language of its text.
#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "alignment/translation_bridge.h"
#include "alignment/ui/page_align.h"

using namespace qv::tools;

namespace {

// Refills a language combo with an engine's codes and selects the remembered one (none when the
// list lacks it).
void FillLanguages(QComboBox* combo, const QStringList& codes, const QString& remembered)
{
    if (!combo)
        return;
    const QSignalBlocker block(combo);
    combo->clear();
    for (const QString& code : codes) {
        if (code.isEmpty())
            break;
        combo->addItem(code);
    }
    combo->setCurrentIndex(FindLanguageEntry(codes, remembered));
}

} // namespace

void CPageAlign::OnEngineGoogle()
{
    ApplyEngine(false);
}

void CPageAlign::OnEngineDeepL()
{
    ApplyEngine(true);
}

void CPageAlign::ApplyEngine(bool deepL)
{
    m_bUseDeepL = deepL ? 1 : 0;
    if (m_translateButton)
        m_translateButton->setText(deepL ? QStringLiteral("DeepL") : QStringLiteral("Google"));
    for (int e = 0; e < 2; ++e)
        if (m_engineButton[e]) {
            const QSignalBlocker block(m_engineButton[e]);
            m_engineButton[e]->setChecked(e == int(deepL));
        }
    // Google's lists show the copies, DeepL's the languages themselves.
    FillLanguages(m_sourceCombo, TranslationLanguages(deepL, false),
                  deepL ? m_strSourceLanguage : m_strSourceLanguageCopy);
    FillLanguages(m_targetCombo, TranslationLanguages(deepL, true),
                  deepL ? m_strTargetLanguage : m_strTargetLanguageCopy);
}

void CPageAlign::TakeTranslateLayerLanguage(int minNameLength)
{
    if (!m_translateCombo || m_translateCombo->currentIndex() < 0)
        return;
    m_nTranslateLayer = m_translateCombo->currentData().isValid() ? m_translateCombo->currentData().toInt()
                                                                  : m_translateCombo->currentIndex();
    const QString name = m_translateCombo->currentText();
    const QString code = LayerLanguageCode(name);
    if (name.size() < minNameLength || code.isEmpty() || !m_sourceCombo)
        return;
    // Only a code of the engine's list becomes the source, as the list spells it: a layer named
    // "L 1" names no language.
    const int entry = m_sourceCombo->findText(code, Qt::MatchFixedString);
    if (entry < 0)
        return;
    const QSignalBlocker block(m_sourceCombo);
    m_sourceCombo->setCurrentIndex(entry);
    m_strSourceLanguage = m_sourceCombo->currentText();
    m_strSourceLanguageCopy = m_strSourceLanguage;
}

void CPageAlign::OnTextLayer()
{
    TakeTranslateLayerLanguage(0);
}

void CPageAlign::OnSourceLanguage()
{
    if (!m_sourceCombo)
        return;
    if (m_sourceCombo->currentIndex() >= 0) {
        m_strSourceLanguage = m_sourceCombo->currentText();
        m_strSourceLanguageCopy = m_strSourceLanguage;
        return;
    }
    TakeTranslateLayerLanguage(3);
}

void CPageAlign::OnTargetLanguage()
{
    if (!m_targetCombo || m_targetCombo->currentIndex() < 0)
        return;
    m_strTargetLanguage = m_targetCombo->currentText();
    m_strTargetLanguageCopy = m_strTargetLanguage;
}
