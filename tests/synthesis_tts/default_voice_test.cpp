// The voice text to speech uses when none was chosen: an English voice found by its language,
// wherever the installed voices put it in their list.
#include <gtest/gtest.h>

#include "platform/profile.h"
#include "platform/speech_voices.h"
#include "synthesis/default_voice.h"
#include "synthesis/audio_buffer_synthesis.h"

namespace {
std::vector<qv::SpeechVoice> Voices(std::initializer_list<const char*> languages)
{
    std::vector<qv::SpeechVoice> out;
    for (const char* l : languages)
        out.push_back({QString::fromLatin1(l), QString::fromLatin1(l), QString(), QString(), QString()});
    return out;
}
} // namespace

TEST(DefaultVoice, IsEnglishWhereverTheListPutsIt)
{
    struct Case {
        std::initializer_list<const char*> languages;
        int expected;
    };
    const Case cases[] = {
        {{"af", "am", "an", "ar", "en-us"}, 4},       // not the third voice (Aragonese here)
        {{"an", "en", "en-us", "es"}, 2},             // American English before British
        {{"an", "de", "en-gb-scotland", "en"}, 3},    // British when there is no American voice
        {{"an", "de", "en-gb-scotland", "fr"}, 2},    // any English voice before none
        {{"de", "fr", "an"}, 0},                      // no English voice: the first one
        {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultVoiceIndex(Voices(c.languages)), c.expected)
            << *c.languages.begin();
}

TEST(DefaultVoice, TheSoundBufferStartsWithAnEnglishVoiceUnlessOneWasChosen)
{
    using qv::Profile;
    Profile::Remove(QStringLiteral("Synthesis"), QStringLiteral("LanguageIndex"));
    const std::vector<qv::SpeechVoice> voices = qv::ListSpeechVoices();
    ASSERT_FALSE(voices.empty()) << "no speech voices installed";
    {
        CAudioBufferSynthesis b;
        ASSERT_GE(b.m_nLanguageIndex, 0);
        ASSERT_LT(size_t(b.m_nLanguageIndex), voices.size());
        EXPECT_TRUE(voices[size_t(b.m_nLanguageIndex)].language.startsWith(QLatin1String("en")))
            << qPrintable(voices[size_t(b.m_nLanguageIndex)].language);
    }
    // A voice the user chose before stays chosen.
    Profile::WriteInt(QStringLiteral("Synthesis"), QStringLiteral("LanguageIndex"), 1);
    EXPECT_EQ(CAudioBufferSynthesis().m_nLanguageIndex, 1);
    Profile::Remove(QStringLiteral("Synthesis"), QStringLiteral("LanguageIndex"));
}
