/*
 * Translates the texts of a layer by running an outside script once for each text segment and
 * exchanging the texts through files in a temporary folder. TranslateLayer checks the script and
 * key, writes the language files, then works segment by segment on a copy of the source layer. The
 * copy replaces the target layer only after the last segment has succeeded. OpenLayerAfter, when
 * room is needed, goes first, since it shifts the numbers of the layers above.
 */
#include "alignment/translation_bridge.h"

#include <QDir>
#include <QFileInfo>

#include "alignment/tool_runner.h"

namespace qv::tools {

bool IsPinyinRequest(const TranslationSettings& settings)
{
    return settings.source == u"ZH" && settings.target == u"PY";
}

QString TranslationScript(const TranslationSettings& settings)
{
    if (IsPinyinRequest(settings))
        return QStringLiteral("ConvertToPinyin.py");
    return settings.deepL ? QStringLiteral("TranslateDeepL.py") : QStringLiteral("TranslateGoogle.py");
}

namespace {

// The lists are split at the commas, so each piece of a literal except the last must end in one,
// or two codes would run together.
const char* const kGoogleLanguages =
    "af,am,ar,as,az,ba,be,bg,bn,bo,br,bs,ca,cs,cy,da,de,el,en,es,et,eu,fa,fi,fo,fr,gl,gu,ha,haw,he,hi,hr,ht,"
    "hu,hy,"
    "id,is,it,ja,jw,ka,kk,km,kn,ko,la,lb,ln,lo,lt,lv,mg,mi,mk,ml,mn,mr,ms,mt,my,ne,nl,nn,no,oc,pa,pl,ps,pt,"
    "ro,"
    "ru,sa,sd,si,sk,sl,sn,so,sq,sr,su,sv,sw,ta,te,tg,th,tk,tl,tr,tt,uk,ur,uz,vi,yi,yo,yue,zh";
const char* const kDeepLSources =
    "AR,BG,CS,DA,DE,EL,EN,ES,ET,FI,FR,HU,ID,IT,JA,KO,LT,LV,NB,NL,PL,PT,RO,RU,SK,SL,SV,TR,UK,XX,ZH";
const char* const kDeepLTargets = "AR,BG,CS,DA,DE,EL,EN-GB,EN-US,ES,ET,FI,FR,HU,ID,IT,JA,KO,LT,LV,NB,NL,PL,"
                                  "PT-BR,PT-PT,PY,RO,RU,SK,SL,SV,TR,UK,ZH";

} // namespace

QStringList TranslationLanguages(bool deepL, bool target)
{
    if (deepL)
        return QString::fromLatin1(target ? kDeepLTargets : kDeepLSources).split(u',');
    QStringList codes = QString::fromLatin1(kGoogleLanguages).split(u',');
    // The place is found by the entry "ro", which therefore has to stay in kGoogleLanguages.
    if (target)
        codes.insert(codes.indexOf(QStringLiteral("ro")), QStringLiteral("py"));
    return codes;
}

int FindLanguageEntry(const QStringList& codes, const QString& remembered)
{
    // Any string starts with an empty one, so without this test the first entry would be chosen.
    if (remembered.isEmpty())
        return -1;
    // A prefix is enough, so a code remembered from one engine can find its regional form in the
    // other: "pt" picks "PT-BR" in DeepL's targets, as it stands ahead of "PT-PT".
    for (int i = 0; i < codes.size(); ++i)
        if (codes[i].startsWith(remembered, Qt::CaseInsensitive))
            return i;
    return -1;
}

QString LayerLanguageCode(const QString& shortName)
{
    return shortName.size() >= 2 ? shortName.right(2) : QString();
}

QString TranslationLayerLabel(bool deepL, const QString& target)
{
    return ((deepL ? QStringLiteral("D-") : QStringLiteral("G-")) + target).left(63);
}

QString TidyTranslatedText(const QString& text, bool pinyin)
{
    QString t = text;
    t.replace(QStringLiteral(" ,"), QStringLiteral(", "));
    t.replace(QStringLiteral(" ."), QStringLiteral(". "));
    t.remove(u'\n');
    t.remove(u'\r');
    // A printed list becomes plain text: "['ni', 'hao']" turns into "ni hao", the blank after the
    // comma keeping the syllables apart.
    if (pinyin) {
        t.remove(u'[');
        t.remove(u']');
        t.remove(u',');
        t.remove(u'\'');
        // Each pass halves a run of dots: "..." becomes ".." and then ".", so two passes settle
        // runs of up to four.
        t.replace(QStringLiteral(".."), QStringLiteral("."));
        t.replace(QStringLiteral(".."), QStringLiteral("."));
    }
    return t;
}

bool OpenLayerAfter(CLayerBank& bank, int t, QString* error)
{
    if (t < 0 || t >= kLayerCount - 1) {
        if (error)
            *error = QStringLiteral("There is no layer after layer %1 for the translation.").arg(t + 1);
        return false;
    }
    if (!bank[kLayerCount - 1].IsEmpty()) {
        if (error)
            *error =
                QStringLiteral("Layer %1 holds segments: empty it first, so that the layers can move up one "
                               "place for the translation.")
                    .arg(kLayerCount);
        return false;
    }
    // The move runs from the top down, so each layer is copied up before the one below overwrites
    // it. With 96 layers and t = 93 only layer 94 moves, to 95; with t = 94 nothing moves.
    for (int m = kLayerCount - 2; m >= t + 1; --m)
        bank[m + 1].Copy(bank[m]);
    bank[t + 1].RemoveAll();
    return true;
}

bool CheckTranslationTools(const TranslationSettings& settings, QString* error)
{
    const QString script = TranslationScript(settings);
    const QFileInfo info(QDir(settings.toolsFolder).filePath(script));
    // An empty folder name is refused by itself, because QDir would take it for the current
    // directory and a script lying there could be found.
    if (settings.toolsFolder.isEmpty() || !info.isFile()) {
        if (error)
            *error = QStringLiteral("The translation script %1 was not found in the tools folder:\n%2")
                         .arg(script, settings.toolsFolder);
        return false;
    }
    if (settings.deepL && !IsPinyinRequest(settings) && settings.deepLKey.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("To use the DeepL translator, you would need an access key.\nSee "
                                    "https://www.deepl.com/pro-api for details\n");
        return false;
    }
    return true;
}

bool TranslateLayer(CLayerBank& bank, int a, int b, const TranslationSettings& settings, int* bytesSent,
                    QString* error, const std::function<bool()>& cancel)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Cleared before the first check and set again only at the end, so a failed run reports 0 even
    // when some segments had gone out.
    if (bytesSent)
        *bytesSent = 0;
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount)
        return fail(QStringLiteral("No such layer."));
    if (bank[a].IsEmpty())
        return fail(QStringLiteral("Error: Selected text layer is empty!"));
    if (!CheckTranslationTools(settings, error))
        return false;
    ToolRunFolder folder;
    if (!folder.IsValid())
        return fail(QStringLiteral("The private temporary folder for the translation could not be made."));
    const bool pinyin = IsPinyinRequest(settings);
    if (!pinyin) {
        const QString source = settings.source == u"XX" ? QString() : settings.source;
        if (!folder.WriteFile(QStringLiteral("sourcelang.txt"), source.toUtf8()) ||
            !folder.WriteFile(QStringLiteral("targetlang.txt"), settings.target.toUtf8()))
            return fail(QStringLiteral("The exchange files of the translation could not be written."));
    }
    CLayerTable result;
    result.Copy(bank[a]);
    const ToolCommand command{settings.python,
                              {QDir(settings.toolsFolder).filePath(TranslationScript(settings))}};
    QMap<QString, QString> env;
    if (settings.deepL && !pinyin)
        env.insert(QStringLiteral("DEEPL_AUTH_KEY"), settings.deepLKey);
    int sent = 0;
    for (int i = 0; i < result.GetSize(); ++i) {
        TABLEITEM& item = result[i];
        // Set before the pause test, so that the pauses passed over also carry the new layer
        // number.
        item.layer = b;
        if (item.text == u"_")
            continue;
        if (cancel && cancel())
            return fail(QStringLiteral("The translation was stopped; the layers are unchanged."));
        const QByteArray u = item.text.toUtf8();
        if (u.isEmpty())
            continue; // an empty segment stays empty
        if (!folder.WriteFile(QStringLiteral("translate.txt"), u))
            return fail(QStringLiteral("The exchange files of the translation could not be written."));
        // Every segment uses the same file name, so Expect comes before the run and ReadFresh
        // after it; a file from the segment before must not pass for this one's answer.
        folder.Expect(QStringLiteral("translated.txt"));
        sent += int(u.size());
        const ToolRunResult run = RunTool(command, folder.Path(), env, settings.timeoutMs);
        if (!run.Succeeded())
            return fail(QStringLiteral("Segment %1 could not be translated: %2")
                            .arg(i + 1)
                            .arg(run.Describe(command)));
        bool ok = false;
        const QByteArray translated = folder.ReadFresh(QStringLiteral("translated.txt"), &ok);
        if (!ok)
            return fail(QStringLiteral("The translated file cannot be found!\n(segment %1)").arg(i + 1));
        item.text = TidyTranslatedText(QString::fromUtf8(translated), pinyin);
    }
    if (bytesSent)
        *bytesSent = sent;
    // The only change to the bank; since the work was done on the copy, b may also be the same
    // layer as a.
    bank[b].Copy(result);
    return true;
}

} // namespace qv::tools
