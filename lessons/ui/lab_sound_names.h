#pragma once
// The names a window shows once the language lab or the Tools page has put a sound of its own into
// it (a lesson item, a take, a repetition).
#include <QString>

class CSplitFrame;

// The document of frame no longer stands for the file it was opened from: its names are forgotten,
// so that a Save asks for a name rather than writing over that file, and the window's title becomes
// title (what the window now holds).
void ForgetLabSoundFile(CSplitFrame* frame, const QString& title);

// The title of a lesson record in its window: "<lesson> item <n>" for the model item, with
// " take <t>" for a take of it. A dot of the lesson's name is shown as "_": the frame reads a title's
// first dot as the start of a file extension.
QString LessonRecordTitle(const QString& lessonName, int item, int take);
