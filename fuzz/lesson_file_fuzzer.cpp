// libFuzzer harness: a lesson file (a data file and its WAVE sound) read, cut into items and takes by
// its limit highlights (its layers, contours, marks and Fo ranges following the items), joined again as
// a saved lesson and cut once more.
//
// Input layout: u16 little-endian n, then n bytes of the WAVE file, then the data file's bytes.
//
// A refused lesson leaves the sound record as it was; an accepted one gives records that lie inside
// the sound, each holding exactly its frames, and the joined lesson cuts back into as many records.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "harness_env.h"
#include "lessons/lesson_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    if (size < 2)
        return 0;
    const size_t waveBytes = std::min<size_t>(size - 2, size_t(data[0]) | (size_t(data[1]) << 8));
    qvfuzz::WriteScratchFile(QStringLiteral("lesson.wav"), data + 2, waveBytes);
    const QString path =
        qvfuzz::WriteScratchFile(QStringLiteral("lesson.qv2"), data + 2 + waveBytes, size - 2 - waveBytes);

    LESSONSOUND sound;
    sound.rate = 4321;
    std::vector<HIGHLIGHT> highlights;
    std::vector<TEXTITEM> texts;
    QString error;
    LESSONEXTRAS extras;
    if (!LoadLessonFile(path, sound, highlights, texts, error, &extras)) {
        QVFUZZ_CHECK(sound.rate == 4321 && sound.samples.isEmpty() && !error.isEmpty());
        qvfuzz::EndInput();
        return 0;
    }
    QVFUZZ_CHECK(sound.FrameBytes() > 0 && sound.samples.size() % sound.FrameBytes() == 0);
    CLessonRecords lesson;
    if (lesson.ParseLessonLimits(sound, highlights, texts) == 1) {
        for (const RECORD& r : lesson.m_Records) {
            QVFUZZ_CHECK(0 <= r.start && r.start <= r.end && uint32_t(r.end) <= sound.Frames());
            QVFUZZ_CHECK(r.sound.size() == qsizetype(r.end - r.start) * qsizetype(sound.FrameBytes()));
            QVFUZZ_CHECK(r.pause >= 0);
        }
        // The file's layers, contours, marks and Fo ranges follow their items and join again.
        lesson.CopyLessonExtras(extras);
        for (const auto& layer : lesson.m_LayerItems)
            for (const TABLEITEMEX& t : layer)
                QVFUZZ_CHECK(t.take == 0 && lesson.FindRecord(t.itemNumber, 0) != nullptr);
        LESSONEXTRAS joinedExtras;
        lesson.JoinedExtras(false, joinedExtras);
        LESSONSOUND joined;
        std::vector<HIGHLIGHT> limits;
        std::vector<TEXTITEM> moved;
        // Pauses of huge limits may not fit; then nothing is built.
        if (lesson.BuildJoinedLesson(lesson.LimitTemplate(), false, joined, limits, moved)) {
            CLessonRecords again;
            QVFUZZ_CHECK(again.ParseLessonLimits(joined, limits, moved) == 1);
            size_t cutAgain = 0;
            for (const RECORD& r : lesson.m_Records)
                cutAgain += r.take <= kMaxTakes ? 1 : 0;
            QVFUZZ_CHECK(again.m_Records.size() == cutAgain);
        }
    } else {
        QVFUZZ_CHECK(lesson.m_Records.empty());
    }
    qvfuzz::EndInput();
    return 0;
}
