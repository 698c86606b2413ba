#pragma once
// The analysis settings a new sound buffer reads from the profile, kept as read for the analysis
// parts, which take them in their constructors. The other parts read their own keys.
#include "app/audio_buffer_core.h"

struct AUDIOBUFFERPROFILE {
    int WindowType = 2;         // "Spectro"/"WindowType": spectrum (short) window index
    int ProcessWindowType = 2;  // frame window index: always 2
    int WindowWaveletType = 2;  // wavelet window index: starts at 2 whatever the profile holds
    int FZeroMin = 70;          // starts at 70 whatever "FZero"/"FZeroMin" holds
    int FZeroMax = 500;         // "FZero"/"FZeroMax"
    int NbPass = 1;             // "FZero"/"NbPass"
    int BandPassMinFreq = 300;  // "Synthesis"/"BandPassMinFreq"
    int BandPassMaxFreq = 8000; // "Synthesis"/"BandPassMaxFreq"
    int LogBandPassNbPoint = 8; // "Synthesis"/"LogBandPassNbPoint"
    int BandPassNbPoint = 256;  // 2 to the power LogBandPassNbPoint
};
AUDIOBUFFERPROFILE ReadAudioBufferProfile();

class CAudioBufferProfile : public virtual CAudioBufferCore {
public:
    CAudioBufferProfile() : m_profile(ReadAudioBufferProfile()) {}

    AUDIOBUFFERPROFILE m_profile; // the values read at construction
};
