#include "platform/speech_voices.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <mutex>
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
        voice.identifier = QString::fromUtf8((*v)->identifier ? (*v)->identifier : "");
        voice.gender = (*v)->gender == 1   ? QStringLiteral("Male")
                       : (*v)->gender == 2 ? QStringLiteral("Female")
                                           : QString();
        out.push_back(voice);
    }
    return out;
}

namespace {

// The synthesiser has one global state: one text at a time.
std::mutex g_speechMutex;
int g_speechRate = 0; // the rate returned by initialisation, 0 before it

struct SpeakContext {
    qv::SpeechOutput* out = nullptr;
    QString text;
    const std::atomic<bool>* cancel = nullptr;
};

// eSpeak reports text positions counted from 1 in code points of its input; QString counts UTF-16
// units.
int TextIndex(const SpeakContext& ctx, int position)
{
    int cp = std::max(0, position - 1);
    int i = 0;
    while (cp > 0 && i < ctx.text.size()) {
        i += (ctx.text[i].isHighSurrogate() && i + 1 < ctx.text.size()) ? 2 : 1;
        --cp;
    }
    return i;
}

// The text being spoken (set under g_speechMutex for the length of one synthesis).
SpeakContext* g_context = nullptr;

int SynthCallback(short* wav, int count, espeak_EVENT* events)
{
    SpeakContext* ctx = g_context;
    if (!ctx)
        return 0;
    for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        qv::SpeechEvent ev;
        ev.timeMs = e->audio_position;
        switch (e->type) {
        case espeakEVENT_WORD:
            ev.kind = qv::SpeechEvent::Word;
            ev.position = TextIndex(*ctx, e->text_position);
            ev.length = std::max(0, TextIndex(*ctx, e->text_position + e->length) - ev.position);
            // The synthesiser counts the punctuation after a word into it; the word is its letters.
            while (ev.length > 0 && ev.position + ev.length <= ctx->text.size() &&
                   ctx->text[ev.position + ev.length - 1].isPunct())
                --ev.length;
            if (ev.length == 0)
                continue; // a boundary with no word (the end of the text)
            break;
        case espeakEVENT_SENTENCE:
            ev.kind = qv::SpeechEvent::Sentence;
            ev.position = TextIndex(*ctx, e->text_position);
            ev.length = e->length;
            break;
        case espeakEVENT_MARK:
            ev.kind = qv::SpeechEvent::Mark;
            ev.name = QString::fromUtf8(e->id.name ? e->id.name : "");
            break;
        case espeakEVENT_PHONEME:
            ev.kind = qv::SpeechEvent::Phoneme;
            ev.name = QString::fromUtf8(e->id.string, int(strnlen(e->id.string, sizeof e->id.string)));
            break;
        default:
            continue;
        }
        ctx->out->events.push_back(ev);
    }
    if (wav && count > 0)
        ctx->out->samples.insert(ctx->out->samples.end(), wav, wav + count);
    // A non-zero result stops the synthesis; what was spoken so far stays.
    if (ctx->cancel && ctx->cancel->load()) {
        ctx->out->cancelled = true;
        return 1;
    }
    return 0;
}

} // namespace

int SpeechWordsPerMinute(int rateShift)
{
    const int shift = std::clamp(rateShift, -10, 10);
    const int wpm = int(std::lround(espeakRATE_NORMAL * std::pow(3.0, shift / 10.0)));
    return std::clamp(wpm, int(espeakRATE_MINIMUM), int(espeakRATE_MAXIMUM));
}

bool SpeakToMemory(const QString& voice, const QString& text, int rateShift, SpeechOutput& out, QString* error,
                   const std::atomic<bool>* cancel)
{
    out = SpeechOutput();
    const auto fail = [&](const QString& why) {
        out = SpeechOutput();
        if (error)
            *error = why;
        return false;
    };
    std::lock_guard<std::mutex> lock(g_speechMutex);
    if (g_speechRate <= 0) {
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 200, nullptr,
                                           espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_PHONEME_IPA |
                                               espeakINITIALIZE_DONT_EXIT);
        if (rate <= 0)
            return fail(QStringLiteral("The speech synthesiser could not be started."));
        g_speechRate = rate;
    }
    espeak_SetSynthCallback(SynthCallback);
    const QByteArray name = voice.toUtf8();
    if (name.isEmpty() || espeak_SetVoiceByName(name.constData()) != EE_OK)
        return fail(QStringLiteral("Language or voice not installed!"));
    espeak_SetParameter(espeakRATE, SpeechWordsPerMinute(rateShift), 0);
    SpeakContext ctx;
    ctx.out = &out;
    ctx.text = text;
    ctx.cancel = cancel;
    out.rate = uint32_t(g_speechRate);
    const QByteArray utf8 = text.toUtf8();
    // A pause at the end, as the synthesiser's own program gives its text.
    unsigned flags = espeakCHARS_UTF8 | espeakENDPAUSE;
    // Marks, and texts that declare themselves XML, are read as SSML.
    if (text.contains(QLatin1String("<mark"), Qt::CaseInsensitive) || text.startsWith(QLatin1String("<?xml")))
        flags |= espeakSSML;
    g_context = &ctx;
    const espeak_ERROR r =
        espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, flags, nullptr, &ctx);
    espeak_Synchronize();
    g_context = nullptr;
    if (r != EE_OK && !out.cancelled)
        return fail(QStringLiteral("The speech synthesiser failed (error %1).").arg(int(r)));
    out.rate = uint32_t(g_speechRate);
    return true;
}

} // namespace qv
