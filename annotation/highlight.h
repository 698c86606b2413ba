#pragma once
// A named, coloured time span of the sound, also the unit of the language lab's lesson items.
#include <QString>
#include <cstdint>

using COLORREF = uint32_t;

struct HIGHLIGHT {
    QString Name;
    int32_t StartIndex = 0; // samples; compared as unsigned positions
    int32_t EndIndex = 0;
    QString StartTime; // seconds with three decimals, as last read or written
    QString EndTime;
    int32_t StereoSide = 0;
    int32_t FZeroWidth = 0;
    int32_t Glissando = 0;
    int32_t GlissandoThreshold = 0;
    COLORREF FZeroColor = 0;
    COLORREF IntensityColor = 0;
    COLORREF WaveColor = 0;
    COLORREF SpectroColor = 0;
    COLORREF BackgroundColor = 0;
    int32_t FZeroOn = 0;
    int32_t IntensityOn = 0;
    int32_t WaveOn = 0;
    int32_t SpectroOn = 0;
    int32_t BackgroundOn = 0;
    int32_t DottedOn = 0;
    int32_t RecordIndex = 0;
    int32_t NbImitation = 0;
    QString Text;
    QString URL;

    bool operator==(const HIGHLIGHT&) const = default;
};

// Lesson limits: the names by which the language lab marks its items ("LIMIT" and "STUDENT" level 0,
// "1LIMIT" to "8LIMIT" levels 1 to 8); -1 for any other name (case-sensitive).
inline int LessonLimitLevel(const QString& name)
{
    if (name == u"LIMIT" || name == u"STUDENT")
        return 0;
    if (name.size() == 6 && name[0] >= u'1' && name[0] <= u'8' && name.mid(1) == u"LIMIT")
        return name[0].unicode() - u'0';
    return -1;
}
