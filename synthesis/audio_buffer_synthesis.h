#pragma once
// The synthesis part of the sound buffer: the resynthesis buffers and ring, the resynthesis mode,
// the text-to-speech voice request and the installed voices, and the masking edit, which plays the
// masked range through resynthesis.
#include <cstdint>
#include <vector>

#include <QString>

#include "app/audio_buffer_core.h"
#include "synthesis/language_map.h"

// What the masking edit needs of the Play, Fo and Synthesis pages and of resynthesised playback.
class IMaskingServices {
public:
    virtual ~IMaskingServices() = default;
    // The block chosen in the Play page's block list, -1 when no row is selected.
    virtual int SelectedBlock() = 0;
    // Replaces the buffer's segmentation marks by free marks at begin, begin + step, ... below end;
    // step 0 only empties them.
    virtual void SetFreeSegmentationMarks(uint32_t begin, uint32_t end, uint32_t step) = 0;
    // The Synthesis page's Fo segments from the analysed contour.
    virtual void AutoGenerateFZeroSegments() = 0;
    // Plays [begin, end) through resynthesis, leaving the resynthesised signal in m_workBuffer.
    virtual void PlayResynthesized(uint32_t begin, uint32_t end) = 0;
    // The Synthesis page drops its segments; the analysis pane clears its selection.
    virtual void DeleteAllSegments() = 0;
    virtual void ClearAnalysisSelection() = 0;
};

class CAudioBufferSynthesis : public virtual CAudioBufferCore {
public:
    // Reads "Synthesis"/"LanguageIndex" and "Synthesis"/"Gender" and lists the installed voices.
    CAudioBufferSynthesis();

    // Resynthesis ring buffer: address of the 16-bit sample at ring index (block x N + offset) mod 4N.
    int16_t* GetRingBufferSample(int block, int16_t* base, int offset) const;
    // Frees the two output buffers of resynthesised playback and the triangular windows.
    void FreeSlowPlaybackBuffers();
    // Writes the processed sample block (m_resynthBuffer) into one channel of a stereo sound; here a
    // non-zero channel means the left one.
    void WriteChannelFromMonoBuffer(int channel);
    // Masks the selection with the block chosen in the Play page's list and plays it resynthesised.
    void MaskSelectionWithBlock();

    static void SetMaskingServices(IMaskingServices* services);
    static IMaskingServices* MaskingServices();

    std::vector<uint8_t> m_workBuffer;    // resynthesised signal of a range, sound's format
    std::vector<uint8_t> m_resynthBuffer; // processed sample block
    std::vector<uint8_t> m_resynthBuffer2;
    std::vector<std::vector<double>> m_triangleWindows; // 995 windows of length 5..999, empty until built
    uint32_t m_nRingBlock = 0;
    int m_nResynthesisMode = 1; // resynthesised playback on (1) or off

    // The text-to-speech voice request and the installed voices.
    std::vector<LANGUAGEMAP> m_voices;
    QString m_szVoiceLanguage = QStringLiteral("language=40c");
    QString m_szVoiceGender = QStringLiteral("gender=female");
    QString m_szVoiceAge = QStringLiteral("Age=Adult");
    int m_nLanguageIndex = 2;                      // "Synthesis"/"LanguageIndex"
    QString m_szGender = QStringLiteral("female"); // "Synthesis"/"Gender", at most 31 characters
};
