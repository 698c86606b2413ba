#pragma once
// One entry of the main frame's table of 999 sound blocks: a stretch of sound copied from a
// document, kept with its own format. Its samples are in the main frame's block arrays of its
// BlockType (CMainFrameEdits). The Play page names this record CPagePlay::BLOCKNAME.
#include <QString>
#include <cstdint>

struct BLOCKNAME {
    int32_t ID = 0;         // block number shown in the Play page's list
    QString Name;           // block label
    int32_t StartIndex = 0; // first frame of the block in the sound it was copied from
    int32_t EndIndex = 0;   // frame after its last frame; StartIndex == EndIndex marks an empty entry
    int32_t BlockType = 0;  // 0 byte frames, 1 16-bit frames, 2 32-bit frames
    int32_t Freq = 0;       // sampling rate, Hz
    int32_t NbByte = 0;     // bytes per sample
    int32_t NbChannel = 0;  // channel count
};
