#include "synthesis/speech_layers.h"

#include <QVector>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/speech_voices.h"
#include "synthesis/phone_ipa.h"

namespace {

const QString kPause = QStringLiteral("_");

uint32_t TextMs(const QString& time)
{
    const double s = ReadTimeText(time);
    return s > 0 ? uint32_t(std::lround(s * 1000.0)) : 0u;
}

QString DurationText(uint32_t startMs, uint32_t endMs)
{
    return LayerTimeFromMs(endMs > startMs ? endMs - startMs : 0);
}

TABLEITEM NewItem(int layer, int rank, const QString& text, uint32_t startMs, uint32_t endMs)
{
    TABLEITEM item;
    item.rank = rank;
    item.layer = layer;
    item.creation = 0;
    item.reserved1 = 0;
    item.reserved2 = -1;
    item.text = text;
    item.start = LayerTimeFromMs(startMs);
    item.end = LayerTimeFromMs(endMs);
    item.channel = QStringLiteral("M");
    item.duration = DurationText(startMs, endMs);
    return item;
}

// Sets an item's times and the duration that goes with them.
void SetTimes(TABLEITEM& item, uint32_t startMs, uint32_t endMs)
{
    item.start = LayerTimeFromMs(startMs);
    item.end = LayerTimeFromMs(endMs);
    item.duration = DurationText(startMs, endMs);
}

QVector<char32_t> CodePoints(const QString& s)
{
    const QList<uint> ucs4 = s.toUcs4();
    return QVector<char32_t>(ucs4.begin(), ucs4.end());
}

// Symbols the synthesiser writes differently from the tables: the IPA script g.
char32_t TableCodePoint(char32_t c)
{
    return c == U'\u0261' ? U'g' : c;
}

// The words of text[from, to): runs between blanks, without the punctuation around them.
std::vector<std::pair<int, int>> WordsIn(const QString& text, int from, int to)
{
    std::vector<std::pair<int, int>> words;
    to = std::min<int>(to, int(text.size()));
    int i = std::max(0, from);
    while (i < to) {
        // Blanks, punctuation and markup tags ("<emphasis>" of a marked-up text) separate words.
        while (i < to && (text[i].isSpace() || text[i].isPunct() || text[i] == u'<')) {
            const qsizetype close = text[i] == u'<' ? text.indexOf(u'>', i) : -1;
            i = close > i && close < to ? int(close) + 1 : i + 1;
        }
        int j = i;
        while (j < to && !text[j].isSpace() && text[j] != u'<')
            ++j;
        int e = j;
        while (e > i && text[e - 1].isPunct())
            --e;
        if (e > i)
            words.emplace_back(i, e - i);
        i = j;
    }
    return words;
}

// The synthesiser may speak several words of the text under one word event ("on the" as one
// boundary that names "on" only). An event covers the text up to the next event's position (the
// last one up to the end of the text); each word it covers gets a boundary of its own, the event's
// time shared out between them by their lengths in letters (whole phones when the phones are
// known).
std::vector<WORDSYNTHE> OneEventPerWord(const std::vector<WORDSYNTHE>& events, const QString& text,
                                        int32_t endMs, const std::vector<PHONESYNTHE>& phones)
{
    std::vector<WORDSYNTHE> out;
    for (size_t k = 0; k < events.size(); ++k) {
        const WORDSYNTHE& w = events[k];
        const int to = k + 1 < events.size() ? events[k + 1].Position : int(text.size());
        const std::vector<std::pair<int, int>> words =
            to > w.Position + w.Length ? WordsIn(text, w.Position, to) : std::vector<std::pair<int, int>>{};
        if (words.size() < 2 || words.front().first != w.Position) {
            out.push_back(w);
            continue;
        }
        const int32_t t0 = w.Time;
        const int32_t t1 = std::max(t0, k + 1 < events.size() ? events[k + 1].Time : endMs);
        int64_t letters = 0;
        for (const auto& word : words)
            letters += word.second;
        // The phones spoken in the event's stretch go to its words in the same shares.
        std::vector<int32_t> starts;
        for (const PHONESYNTHE& ph : phones)
            if (ph.Start >= t0 && ph.Start < t1)
                starts.push_back(ph.Start);
        const int64_t n = int64_t(starts.size());
        int64_t before = 0, taken = 0;
        for (const auto& word : words) {
            int32_t t = int32_t(t0 + (t1 - t0) * before / std::max<int64_t>(letters, 1));
            if (before > 0 && n > 1) {
                const int64_t share = (2 * n * before + letters) / (2 * std::max<int64_t>(letters, 1));
                taken = std::clamp<int64_t>(share, std::min(taken + 1, n - 1), n - 1);
                t = starts[size_t(taken)];
            }
            if (before > 0)
                t = std::max(t, out.back().Time); // never before the word ahead of it
            out.push_back({word.first, word.second, t});
            before += word.second;
        }
    }
    return out;
}

} // namespace

QString LayerTimeFromMs(uint32_t ms)
{
    return QString::asprintf("%u.%03u", ms / 1000, ms % 1000);
}

QString SpeechPhoneLabel(const std::vector<PHONESYNTHE>& phones, size_t k, const QString& language, bool& joinsNext)
{
    joinsNext = false;
    const PHONESYNTHE& rec = phones[k];
    const qv::phones::PhoneTableData* table = PhoneTableForLanguage(language);
    if (rec.Ipa == kPause)
        return kPause;
    if (rec.Ipa.isEmpty()) {
        // A voice that reports phone ids: the table's label, none without a table.
        return table ? PhoneLabel(*table, uint32_t(rec.PhoneId), rec.NextPhoneId, joinsNext) : QString();
    }
    // A voice that reports IPA: a table of IPA code points relabels its symbols and joins a symbol
    // with the one after it (within the phone, or the next phone's first symbol); any other table is
    // of another voice's phone numbers and the IPA stays as reported, as does a symbol the table
    // does not list.
    if (!table || !PhoneTableUsesCodePoints(*table))
        return rec.Ipa;
    const QVector<char32_t> cps = CodePoints(rec.Ipa);
    QString label;
    for (int i = 0; i < cps.size();) {
        const char32_t id = TableCodePoint(cps[i]);
        const int next = i + 1 < cps.size() ? int(TableCodePoint(cps[i + 1])) : rec.NextPhoneId;
        if (!PhoneTableLists(*table, id)) {
            label += QString::fromUcs4(&cps[i], 1);
            ++i;
            continue;
        }
        bool joins = false;
        label += PhoneToIpa(*table, id, next, joins);
        if (joins && i + 1 < cps.size()) {
            i += 2;
        } else if (i + 1 < cps.size() && cps[i + 1] == U'\u02D0' &&
                   (label.endsWith(u':') || label.endsWith(QChar(0x02D0)))) {
            i += 2; // the label already shows the length that the mark after it gives
        } else {
            joinsNext = joins;
            ++i;
        }
    }
    return label;
}

SPEECHEVENTS SpeechEventsFromOutput(const qv::SpeechOutput& output)
{
    SPEECHEVENTS ev;
    const uint32_t rate = output.rate ? output.rate : 22050;
    const int totalMs = int(uint64_t(output.samples.size()) * 1000 / rate);
    std::vector<const qv::SpeechEvent*> phones;
    for (const qv::SpeechEvent& e : output.events) {
        switch (e.kind) {
        case qv::SpeechEvent::Phoneme:
            phones.push_back(&e);
            break;
        case qv::SpeechEvent::Word:
            ev.m_WordEvents.push_back({e.position, e.length, e.timeMs});
            break;
        case qv::SpeechEvent::Sentence:
            ev.m_SentenceEvents.push_back({e.position, e.length, e.timeMs});
            break;
        case qv::SpeechEvent::Mark:
            ev.m_BookmarkEvents.push_back({e.name, e.timeMs});
            break;
        }
    }
    for (size_t k = 0; k < phones.size(); ++k) {
        const int start = phones[k]->timeMs;
        const int end = k + 1 < phones.size() ? phones[k + 1]->timeMs : std::max(totalMs, start);
        QString ipa = phones[k]->name;
        PHONESYNTHE rec;
        if (ipa.startsWith(QChar(0x02C8))) {
            rec.Stress = 1;
            ipa.remove(0, 1);
        } else if (ipa.startsWith(QChar(0x02CC))) {
            ipa.remove(0, 1);
        }
        if (ipa.isEmpty()) {
            if (end <= start)
                continue; // a pause of no duration
            ipa = kPause;
            rec.PhoneId = 7;
        } else {
            rec.PhoneId = int32_t(ipa.toUcs4().value(0));
        }
        rec.Ipa = ipa;
        rec.Start = start;
        rec.Duration = std::max(0, end - start);
        rec.StreamOffset = int32_t(int64_t(start) * rate / 1000 * 2);
        ev.m_PhoneEvents.push_back(rec);
    }
    for (size_t k = 0; k < ev.m_PhoneEvents.size(); ++k)
        ev.m_PhoneEvents[k].NextPhoneId = k + 1 < ev.m_PhoneEvents.size() ? ev.m_PhoneEvents[k + 1].PhoneId : -1;
    return ev;
}

void BuildSpeechLayers(CLayerBank& bank, const SPEECHEVENTS& events, const SPEECHLAYERREQUEST& request,
                       const std::function<void(int)>& resetRank)
{
    std::vector<int> written;
    const auto empty = [&](int layer) {
        written.push_back(layer);
        bank[layer].RemoveAll();
        if (resetRank)
            resetRank(layer);
    };
    const int pl = request.phoneLayer, wl = request.wordLayer, sl = request.sentenceLayer, bl = request.bookmarkLayer;

    // 1. Phones.
    if (pl >= 0) {
        empty(pl);
        const auto& phones = events.m_PhoneEvents;
        for (size_t k = 0; k < phones.size(); ++k) {
            bool joins = false;
            const QString label = SpeechPhoneLabel(phones, k, request.language, joins);
            int d = phones[k].Duration;
            const size_t own = k;
            if (joins && k + 1 < phones.size()) {
                d += phones[k + 1].Duration;
                ++k; // the joined phone gets no item of its own
            }
            const uint32_t s = uint32_t(std::max(0, phones[own].Start));
            TABLEITEM item = NewItem(pl, int(own) + 1, label, s, s + uint32_t(std::max(0, d)));
            item.tag = phones[own].Stress == 1 ? QStringLiteral("S")
                       : phones[own].Stress == 2 ? QStringLiteral("E")
                                                 : QString();
            bank[pl].Add(item);
        }
    }

    // 2. Words.
    if (wl >= 0 && pl >= 0) {
        empty(wl);
        CLayerTable& words = bank[wl];
        CLayerTable& phones = bank[pl];
        int32_t speechEnd = int32_t(std::min<uint32_t>(request.soundMs, INT32_MAX));
        if (!events.m_PhoneEvents.empty()) {
            const PHONESYNTHE& lastPhone = events.m_PhoneEvents.back();
            speechEnd = lastPhone.Start + std::max(0, lastPhone.Duration);
        }
        const std::vector<WORDSYNTHE> wordEvents =
            OneEventPerWord(events.m_WordEvents, request.text, speechEnd, events.m_PhoneEvents);
        int32_t p = 0;
        for (size_t k = 0; k < wordEvents.size(); ++k) {
            const WORDSYNTHE& w = wordEvents[k];
            const QString text = request.text.mid(std::max(0, w.Position), std::max(0, w.Length));
            words.Add(NewItem(wl, int(k) + 1, text, uint32_t(std::max(0, p)), uint32_t(std::max(0, w.Time))));
            p = w.Time;
        }
        // Two pauses in a row become one; the scan goes on after the merged item.
        for (int i = 0; i < phones.GetSize() - 1; ++i) {
            if (phones[i].text == kPause && phones[i + 1].text == kPause) {
                SetTimes(phones[i], TextMs(phones[i].start), TextMs(phones[i + 1].end));
                phones.RemoveAt(i + 1);
            }
        }
        if (!words.IsEmpty()) {
            // Each word runs from its own boundary to the next one, the last to the end of the last
            // phone (of the sound when there are no phones); a pause leads in.
            TABLEITEM last = words[words.GetSize() - 1];
            const uint32_t from = TextMs(last.end);
            const uint32_t to = phones.IsEmpty() ? request.soundMs : TextMs(phones[phones.GetSize() - 1].end);
            last.text = kPause;
            SetTimes(last, from, std::max(from, to));
            words.Add(last);
            for (int j = words.GetSize() - 1; j >= 1; --j)
                words[j].text = words[j - 1].text;
            words[0].text = kPause;
        }
        // A pause inside a word cuts it there; the rest is a pause up to the next boundary.
        for (const TABLEITEM& phone : phones.Items()) {
            if (phone.text != kPause)
                continue;
            const uint32_t s = TextMs(phone.start);
            for (int i = 0; i < words.GetSize(); ++i) {
                const uint32_t a = TextMs(words[i].start), b = TextMs(words[i].end);
                if (a < s && s < b) {
                    TABLEITEM rest = words[i];
                    SetTimes(words[i], a, s);
                    rest.text = kPause;
                    SetTimes(rest, s, b);
                    words.InsertAt(i + 1, rest);
                    ++i;
                }
            }
        }
    }

    // 3. Pause-delimited word groups.
    if (sl >= 0) {
        CLayerTable& groups = bank[sl];
        if (wl >= 0 && pl >= 0) {
            empty(sl);
            const CLayerTable& words = bank[wl];
            QString running;
            uint32_t start = 0;
            for (int i = 1; i < words.GetSize(); ++i) {
                const TABLEITEM& prev = words[i - 1];
                const TABLEITEM& cur = words[i];
                if (prev.text == kPause && cur.text != kPause) {
                    start = TextMs(cur.start);
                    running += cur.text + QLatin1Char(' ');
                } else if (prev.text != kPause && cur.text == kPause) {
                    const uint32_t end = TextMs(prev.end);
                    groups.Add(NewItem(sl, 1, running, start, std::max(start, end)));
                    running.clear();
                } else {
                    running += cur.text + QLatin1Char(' ');
                }
            }
            // Without phones no pause closes the last group: it ends with the last word.
            if (events.m_PhoneEvents.empty() && !running.isEmpty() && words.GetSize() > 0)
                groups.Add(NewItem(sl, 1, running, start, std::max(start, TextMs(words[words.GetSize() - 1].end))));
        }
        if (!groups.IsEmpty()) {
            TABLEITEM lead = groups[0];
            const uint32_t firstStart = TextMs(lead.start);
            lead.text = kPause;
            SetTimes(lead, 0, firstStart);
            groups.InsertAt(0, lead);
            TABLEITEM tail = groups[groups.GetSize() - 1];
            if (tail.text != kPause && TextMs(tail.end) < request.soundMs) {
                const uint32_t from = TextMs(tail.end);
                tail.text = kPause;
                SetTimes(tail, from, std::max(from, request.soundMs));
                groups.Add(tail);
            }
        }
    }

    // 4. Bookmarks.
    if (bl >= 0 && wl >= 0 && pl >= 0) {
        empty(bl);
        for (size_t k = 0; k < events.m_BookmarkEvents.size(); ++k) {
            const BOOKMARKSYNTHE& b = events.m_BookmarkEvents[k];
            const uint32_t t = uint32_t(std::max(0, b.Time));
            bank[bl].Add(NewItem(bl, int(k) + 1, b.Name, t, t + 500));
        }
    }

    // The items were numbered as they were made, before joined phones, merged pauses and split
    // words changed the count: each layer written is numbered 1, 2, 3 ... in its order.
    for (const int layer : written) {
        CLayerTable& table = bank[layer];
        for (int i = 0; i < table.GetSize(); ++i)
            table[i].rank = i + 1;
    }
}
