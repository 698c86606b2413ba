/*
 * Empties the file names a document keeps and retitles its window, and composes the titles for
 * lesson records.
 */
#include "lessons/ui/lab_sound_names.h"

#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"

void ForgetLabSoundFile(CSplitFrame* frame, const QString& title)
{
    if (!frame)
        return;
    if (CQuavelonDoc* doc = frame->GetDocument()) {
        doc->m_strWaveFile.clear();
        doc->m_strSoundPath.clear();
        doc->m_strOpenedSound.clear();
        doc->m_strOpenedDataFile.clear();
        doc->m_strSourcePath.clear();
        doc->m_strDataFile.clear();
        doc->m_bSaveBesideSource = 0;
    }
    // Without a sound file name the frame keeps the title given here when it is activated again.
    frame->m_strSoundFileName.clear();
    frame->setWindowTitle(title);
}

QString LessonRecordTitle(const QString& lessonName, int item, int take)
{
    // Items count from 0 here and from 1 in the title: lesson "a.b", item 2, take 1 gives "a_b
    // item 3 take 1". A take below 1 adds nothing.
    QString name = lessonName.isEmpty() ? QStringLiteral("lesson") : lessonName;
    name.replace(u'.', u'_');
    QString title = name + QStringLiteral(" item %1").arg(item + 1);
    if (take >= 1)
        title += QStringLiteral(" take %1").arg(take);
    return title;
}
