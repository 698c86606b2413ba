#include "platform/speech_voices.h"

#include <QHash>
#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

namespace qv {

QString LanguageIdForTag(const QString& tag)
{
    // The languages the program's voice requests name by their Windows language id.
    static const QHash<QString, QString> ids = {
        {QStringLiteral("en"), QStringLiteral("409")},
        {QStringLiteral("en-us"), QStringLiteral("409")},
        {QStringLiteral("en-gb"), QStringLiteral("809")},
        {QStringLiteral("en-gb-x-rp"), QStringLiteral("809")},
        {QStringLiteral("fr"), QStringLiteral("40c")},
        {QStringLiteral("fr-fr"), QStringLiteral("40c")},
        {QStringLiteral("fr-be"), QStringLiteral("80c")},
        {QStringLiteral("fr-ch"), QStringLiteral("100c")},
        {QStringLiteral("de"), QStringLiteral("407")},
        {QStringLiteral("es"), QStringLiteral("c0a")},
        {QStringLiteral("es-419"), QStringLiteral("80a")},
        {QStringLiteral("it"), QStringLiteral("410")},
        {QStringLiteral("pt"), QStringLiteral("816")},
        {QStringLiteral("pt-br"), QStringLiteral("416")},
        {QStringLiteral("nl"), QStringLiteral("413")},
        {QStringLiteral("ru"), QStringLiteral("419")},
        {QStringLiteral("cmn"), QStringLiteral("804")},
        {QStringLiteral("yue"), QStringLiteral("c04")},
        {QStringLiteral("ja"), QStringLiteral("411")},
        {QStringLiteral("ko"), QStringLiteral("412")},
        {QStringLiteral("ar"), QStringLiteral("401")},
        {QStringLiteral("pl"), QStringLiteral("415")},
        {QStringLiteral("sv"), QStringLiteral("41d")},
        {QStringLiteral("da"), QStringLiteral("406")},
        {QStringLiteral("nb"), QStringLiteral("414")},
        {QStringLiteral("fi"), QStringLiteral("40b")},
        {QStringLiteral("el"), QStringLiteral("408")},
        {QStringLiteral("tr"), QStringLiteral("41f")},
        {QStringLiteral("cs"), QStringLiteral("405")},
        {QStringLiteral("hu"), QStringLiteral("40e")},
        {QStringLiteral("he"), QStringLiteral("40d")},
        {QStringLiteral("hi"), QStringLiteral("439")},
    };
    return ids.value(tag.toLower());
}

std::vector<SpeechVoice> ListSpeechVoices()
{
    std::vector<SpeechVoice> out;
    // Only the data path is needed to list voices; no audio output is opened.
    espeak_ng_InitializePath(nullptr);
    const espeak_VOICE** voices = espeak_ListVoices(nullptr);
    if (!voices)
        return out;
    for (const espeak_VOICE** v = voices; *v; ++v) {
        SpeechVoice voice;
        voice.name = QString::fromUtf8((*v)->name ? (*v)->name : "");
        // The language list is a priority byte, a tag and a zero, repeated; the first one counts.
        if ((*v)->languages && (*v)->languages[0])
            voice.language = QString::fromUtf8((*v)->languages + 1);
        const QString id = LanguageIdForTag(voice.language);
        voice.languageCode = id.isEmpty() ? voice.language : id;
        voice.gender = (*v)->gender == 1   ? QStringLiteral("Male")
                       : (*v)->gender == 2 ? QStringLiteral("Female")
                                           : QString();
        out.push_back(voice);
    }
    return out;
}

} // namespace qv
