#pragma once
// What the language-lab page offers other parts of the program: its two lesson windows and the
// morphing of the student's sound toward the model's (the Synthesis page's "Segment" morphs a
// synthesized segment onto a recording through it).
class CSplitFrame;

class ILanguageLabLink {
public:
    virtual ~ILanguageLabLink() = default;
    // The student window and the model window of the lesson.
    virtual void SetLessonFrames(CSplitFrame* student, CSplitFrame* model) = 0;
    // The page's "Morphing" switch.
    virtual void SetMorphing(int on) = 0;
    // Aligns the student's shown range with the model's, carries the model's annotations onto the
    // student (flag 1: the student's shown layers are emptied first) and, with the morphing switch
    // on, gives the student's sound the model's Fo and durations for its resynthesised playback.
    // False when nothing was done (a window or a sound missing, a model over 10 s, no alignment).
    virtual bool MorphFrames(int flag) = 0;
    // Activates the lesson's model window and plays its current item; false without a lesson.
    virtual bool PlayCurrentModelItem() { return false; }
};
