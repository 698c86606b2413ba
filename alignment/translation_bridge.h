#pragma once
// Translation of a layer, segment by segment, through an outside script run by the Python
// interpreter: "TranslateGoogle.py", "TranslateDeepL.py" or, for Chinese to pinyin,
// "ConvertToPinyin.py". The scripts come from the program's tools folder only (never from the
// current or a data folder). Each run has a private folder holding "sourcelang.txt",
// "targetlang.txt" and, per segment, "translate.txt"; the script writes "translated.txt" there
// (UTF-8, no byte-order mark). A DeepL access key is handed to the script in the environment
// variable DEEPL_AUTH_KEY, never written beside the exchange files.
#include <QString>
#include <QStringList>
#include <functional>

#include "layers/table_item.h"

namespace qv::tools {

struct TranslationSettings {
    bool deepL = false;
    QString source;      // language code; "XX": let the engine detect it
    QString target;      // language code
    QString toolsFolder; // where the scripts are
    QString deepLKey;    // the DeepL access key (DeepL only)
    QString python = QStringLiteral("python3");
    int timeoutMs = 120000;
};

// Pinyin: source exactly "ZH" and target exactly "PY".
bool IsPinyinRequest(const TranslationSettings& settings);
// The script of the request: "ConvertToPinyin.py", "TranslateDeepL.py" or "TranslateGoogle.py".
QString TranslationScript(const TranslationSettings& settings);
// The language codes an engine offers, in the order they are listed: Google's in lower case (its
// target list adds "py" between "pt" and "ro"), DeepL's in upper case ("XX" as a source lets the
// engine find the language; "PY" as a target with "ZH" as source is pinyin).
QStringList TranslationLanguages(bool deepL, bool target);
// The entry that shows a remembered code: the first that begins with it, case ignored; -1 when none
// does or the code is empty.
int FindLanguageEntry(const QStringList& codes, const QString& remembered);
// The language a text layer names: the last two characters of its short name (for example the
// "W-FR" label of a transcription); empty for a shorter name.
QString LayerLanguageCode(const QString& shortName);
// The name of the translated layer: "D-" or "G-" and the target, at most 63 characters.
QString TranslationLayerLabel(bool deepL, const QString& target);
// The text a script gave back, tidied: " ," and " ." become ", " and ". ", line ends go; in pinyin
// mode the list marks "[", "]", ",", "'" go as well and ".." becomes ".".
QString TidyTranslatedText(const QString& text, bool pinyin);

// Makes room for a new layer after layer t: layers t+1..94 move one place up. False with a message
// (and nothing moved) when t is outside 0..94 or layer 95 holds segments, which would be lost.
bool OpenLayerAfter(CLayerBank& bank, int t, QString* error);

// The check before a run: the script exists in the tools folder and, for DeepL, a key is given.
bool CheckTranslationTools(const TranslationSettings& settings, QString* error);

// Translates layer a of bank into layer b (b's segments become copies of a's with the translated
// texts; pause segments "_" are passed over). Every segment must succeed: a script that fails, or
// does not write a fresh "translated.txt", ends the run with false and a message, and bank is then
// left as it was. bytesSent receives the UTF-8 bytes handed to the script. cancel is asked before
// each segment.
bool TranslateLayer(CLayerBank& bank, int a, int b, const TranslationSettings& settings, int* bytesSent,
                    QString* error, const std::function<bool()>& cancel = {});

} // namespace qv::tools
