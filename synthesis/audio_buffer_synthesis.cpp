/*
 * Holds the synthesis state of the sound buffer and the edit that masks a selection with a block.
 * The constructor restores the voice settings, lists the installed voices and registers a hook
 * that drops the resynthesised signal. Masking goes through the services interface: Fo segments
 * are generated, the selection is overwritten, playback leaves its signal in m_workBuffer, and
 * that signal is copied back over the selection.
 */
#include "synthesis/audio_buffer_synthesis.h"

#include <algorithm>
#include <cstring>

#include "app/main_frame_edits.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/speech_voices.h"
#include "synthesis/default_voice.h"

namespace {
// One pointer shared by all buffers and not owned here: whoever sets it must keep the object alive
// until it is replaced or set to null.
IMaskingServices* g_maskingServices = nullptr;
} // namespace

void CAudioBufferSynthesis::SetMaskingServices(IMaskingServices* services)
{
    g_maskingServices = services;
}
IMaskingServices* CAudioBufferSynthesis::MaskingServices()
{
    return g_maskingServices;
}

CAudioBufferSynthesis::CAudioBufferSynthesis()
{
    m_triangleWindows.resize(995);
    // A voice chosen before is kept by its index; otherwise the default voice is found by its
    // language, since the order of the installed voices differs from one installation to another.
    const bool chosen = qv::Profile::Contains(QStringLiteral("Synthesis"), QStringLiteral("LanguageIndex"));
    // A stored 0 and a missing entry both read as 0 here, which is why the presence of the key is
    // asked for separately.
    m_nLanguageIndex = qv::Profile::GetInt(QStringLiteral("Synthesis"), QStringLiteral("LanguageIndex"), 0);
    m_szGender = qv::Profile::GetString(QStringLiteral("Synthesis"), QStringLiteral("Gender"),
                                        QStringLiteral("female"))
                     .left(31);

    // The resynthesised signal goes with the sound it was made from.
    AddFreeHook([this] {
        // Swapping with an empty temporary gives the memory back, whereas clear() may keep the
        // capacity. The outer vector keeps its 995 slots, so indexes into it stay valid.
        std::vector<uint8_t>().swap(m_workBuffer);
        for (auto& w : m_triangleWindows)
            std::vector<double>().swap(w);
    });

    const std::vector<qv::SpeechVoice> voices = qv::ListSpeechVoices();
    for (size_t i = 0; i < voices.size(); ++i) {
        LANGUAGEMAP entry;
        // The index is the position in the list just read, the same numbering DefaultVoiceIndex
        // returns.
        entry.Index = static_cast<int32_t>(i);
        entry.DisplayName = voices[i].name;
        entry.Language = QStringLiteral("language=") + voices[i].languageCode;
        entry.Gender = QStringLiteral("Gender=") + voices[i].gender;
        entry.Name = QStringLiteral("Name=") + voices[i].name;
        m_voices.push_back(entry);
    }
    if (!chosen)
        m_nLanguageIndex = DefaultVoiceIndex(voices);
}

int DefaultVoiceIndex(const std::vector<qv::SpeechVoice>& voices)
{
    const auto find = [&voices](const auto& matches) {
        for (size_t i = 0; i < voices.size(); ++i)
            if (matches(voices[i].language.toLower()))
                return int(i);
        return -1;
    };
    // The order of the tags outranks the order of the voices: with "en-gb" at 0 and "en-us" at 3
    // the result is 3. Any other "en-" voice comes next, and 0 is the answer when nothing matches,
    // even for an empty list.
    for (const char* tag : {"en-us", "en", "en-gb"})
        if (const int i = find([tag](const QString& l) { return l == QLatin1String(tag); }); i >= 0)
            return i;
    if (const int i = find([](const QString& l) { return l.startsWith(QLatin1String("en-")); }); i >= 0)
        return i;
    return 0;
}

int16_t* CAudioBufferSynthesis::GetRingBufferSample(int block, int16_t* base, int offset) const
{
    // The ring holds 4 blocks of N samples and the two tests handle its ends. With N = 100, block
    // 3 and offset 120 wrap to sample 20, block 0 and offset -5 to sample 395, while block 1 and
    // offset 130 simply give 230.
    const int n = static_cast<int>(m_nRingBlock);
    if (block == 3 && offset >= n)
        return base + (offset - n);
    if (block == 0 && offset < 0)
        return base + (4 * n + offset);
    return base + ((block & 3) * n + offset);
}

void CAudioBufferSynthesis::FreeSlowPlaybackBuffers()
{
    std::vector<uint8_t>().swap(m_resynthBuffer);
    std::vector<uint8_t>().swap(m_resynthBuffer2);
    for (auto& w : m_triangleWindows)
        std::vector<double>().swap(w);
    BuildWaveFormat();
}

void CAudioBufferSynthesis::WriteChannelFromMonoBuffer(int channel)
{
    WriteChannelFromBytes(channel, m_resynthBuffer.data(), m_resynthBuffer.size());
}

void CAudioBufferSynthesis::MaskSelectionWithBlock()
{
    NoteSamplesChanged();
    IMaskingServices* services = MaskingServices();
    CMainFrameEdits* edits = MainFrameEdits();
    if (!services || !edits)
        return;
    uint32_t begin, end;
    GetViewSelection(begin, end);
    // Also keeps the unsigned subtraction below from wrapping.
    if (end <= begin)
        return; // nothing selected: nothing to mask
    const uint32_t d = end - begin;
    // Every refusal comes before the marks are touched, so that a refused mask changes nothing.
    const int n = services->SelectedBlock();
    if (!CMainFrameEdits::IsBlockIndex(n)) {
        qv::QvMessageBox(QStringLiteral("No mask selected in the block list!"));
        return;
    }
    if (edits->BlockLength(n) < d) {
        qv::QvMessageBox(QStringLiteral("Mask duration is shorter than selected speech segment!\n"
                                        "Please select a longer masking segment."));
        return;
    }
    // Refused before anything is changed, so that the sound stays as it was.
    if (m_nChannels == 2) {
        qv::QvMessageBox(QStringLiteral(
            "Cannot mask stereo signal!\n Please convert to mono...(Use the Transfer box reload command)"));
        return;
    }
    // The step is a twentieth of a second, 1102 frames at 22050 Hz. It is held at 1 or more
    // because a step of 0 would only empty the marks, which is what the second call uses once the
    // segments are generated.
    services->SetFreeSegmentationMarks(begin, end, std::max<uint32_t>(1, m_nSampleRate / 20));
    services->AutoGenerateFZeroSegments();
    services->SetFreeSegmentationMarks(0, 0, 0);
    OverwriteSelectionWithBlock(n);
    const size_t count = std::min<size_t>(d, edits->BlockLength(n));

    m_nResynthesisMode = 1;
    // Must run before the copy below, since it fills m_workBuffer.
    services->PlayResynthesized(begin, end);
    const uint32_t w = FrameWidth();
    const size_t frames = std::min<size_t>(count, m_workBuffer.size() / std::max<uint32_t>(1, w));
    // All three limits are in frames, and the smallest wins: 800 selected, 700 resynthesised and
    // 900 left in the sound copy 700. The comparison before the subtraction keeps the room from
    // wrapping when begin lies past the end.
    const size_t room = ValidFramesInMemory() > begin ? ValidFramesInMemory() - begin : 0;
    const size_t copy = std::min(frames, room);
    if (copy && Samples())
        std::memcpy(Samples() + size_t(begin) * w, m_workBuffer.data(), copy * w);

    services->DeleteAllSegments();
    services->ClearAnalysisSelection();
    m_nResynthesisMode = 0;
}
