#pragma once
// The lesson engine of the language lab: a teacher's model sound cut into items by its limit
// highlights, the student's takes of each item, and the joined sound that a saved lesson holds.
//
// A lesson record holds its own copy of the frames it was cut from. The cut follows the highlights
// in array order: "LIMIT" or "STUDENT" closes a new item (take 0), "1LIMIT".."8LIMIT" closes take n of
// the current item; the stretch from the end of the previous limit to the start of this one is the
// record, the limit itself is its pause. The engine works on sample bytes and annotation records
// only; the language-lab page puts the records into its two frames.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "alignment/text_item.h"
#include "analysis/tracking_selection.h"
#include "annotation/highlight.h"
#include "annotation/segment_item.h"
#include "layers/boundary_marks.h"
#include "layers/table_item.h"

// One model item (take 0) or one student take, with its own sound.
struct RECORD {
    QString name;      // empty for model items; " " for stored takes
    int32_t start = 0; // first frame of the stretch in the sound it was cut from
    int32_t end = 0;   // frame after the stretch
    int32_t pause = 0; // frames of silence that follow it in a saved lesson
    uint32_t rate = 0;
    uint32_t bytesPerSample = 0;
    uint32_t channels = 0;
    int32_t item = 0;
    int32_t take = 0;
    QByteArray sound; // (end - start) frames
};

// A sound with its format, as the engine reads and writes it.
struct LESSONSOUND {
    uint32_t rate = 22050;
    uint32_t bytesPerSample = 2;
    uint32_t channels = 1;
    QByteArray samples; // the valid frames, interleaved
    uint32_t FrameBytes() const { return bytesPerSample * channels; }
    uint32_t Frames() const { return FrameBytes() ? uint32_t(samples.size()) / FrameBytes() : 0; }
};

// A layer segment of a model item: the segment with its item and take (always 0). Its times are
// relative to the start of the item's sound.
struct TABLEITEMEX {
    TABLEITEM item;
    int32_t itemNumber = 0;
    int32_t take = 0;
};

// The annotations of a model sound besides its highlights and text items: contours, free marks, Fo
// analysis ranges and layers.
struct LESSONEXTRAS {
    // Segments over the Fo display: contours, and the synthesis segments of morphed takes.
    std::vector<SEGMENTITEM> contours;
    std::vector<SEGMENTATION> marks;
    std::vector<TRACKINGSELECTION> trackingSelections;
    CLayerBank layers;
};

// The most takes an item keeps; a further recording replaces the last.
inline constexpr int kMaxTakes = 8;

// The name of the limit highlight that closes a record of this take ("LIMIT", "1LIMIT".."8LIMIT");
// empty for a take above 8.
QString LimitNameForTake(int take);

// A take's length in frames for a model item of itemFrames: itemFrames x extent, truncated.
int32_t TakeWidth(int32_t itemFrames, double extent);

class CLessonRecords {
public:
    std::vector<RECORD> m_Records;
    // The page's tagged copies of the model's annotations, positions relative to their record.
    std::vector<HIGHLIGHT> m_Highlights;
    std::vector<TEXTITEM> m_TextItems;
    // Segments over the Fo display (the morphing of a take, contours), tagged by their RecordIndex
    // and NbImitation.
    std::vector<SEGMENTITEM> m_SegmentItems;
    // Free marks (tagged by value1 = item, value2 = take) and Fo analysis ranges of the records.
    std::vector<SEGMENTATION> m_Segmentations;
    std::vector<TRACKINGSELECTION> m_TrackingSelections;
    // The model items' layer segments, one array per layer.
    std::array<std::vector<TABLEITEMEX>, kLayerCount> m_LayerItems;

    // Cuts the extras of the model sound along the records made by ParseLessonLimits: each one lying
    // in a record (a mark at its end belongs to none) is tagged and moved to the record's start; the
    // layer segments lying wholly in a model item go to m_LayerItems.
    void CopyLessonExtras(const LESSONEXTRAS& extras);
    // The extras of (item, take) as a document takes them (the layers only for take 0).
    void ExtrasOf(int item, int take, LESSONEXTRAS& out) const;
    // The extras of the joined lesson that BuildJoinedLesson lays out: every record's annotations
    // moved to its place, layers 0..3 rebuilt from the model items' segments.
    void JoinedExtras(bool textLesson, LESSONEXTRAS& out) const;

    // The segments of (item, take), positions relative to its record.
    std::vector<SEGMENTITEM> SegmentsOf(int item, int take) const;
    // Replaces the segments of (item, take).
    void SetSegments(int item, int take, const std::vector<SEGMENTITEM>& segments);

    void FreeRecords();
    // Cuts model (its highlights) into records; the annotations inside each record are tagged with
    // its item and take and moved to its start. 1 when a record was made. A model without frames
    // makes none. `error` gets "Not enough memory!" when a record cannot be held.
    int ParseLessonLimits(const LESSONSOUND& model, const std::vector<HIGHLIGHT>& highlights,
                          const std::vector<TEXTITEM>& textItems, QString* error = nullptr);

    int CountModelItems() const;
    int GetLastTake(int item) const;
    const RECORD* FindRecord(int item, int take) const;
    // The first model record of item: its [start, end) in itemStart/itemEnd. False when none.
    bool FindModelRecord(int item, int32_t& itemStart, int32_t& itemEnd) const;
    // The take number a new recording of item gets: last take + 1, at most kMaxTakes.
    int NextTakeNumber(int item) const;

    // Records sorted by item x 10 + take.
    void SortRecords();

    // Makes or replaces the record of (item, take >= 1) from frames [start, end) of sound, with its
    // highlights and text items tagged. False (nothing changed) for take 0 or a range outside the
    // sound.
    bool StoreStudentTake(const LESSONSOUND& sound, int32_t start, int32_t end, int item, int take,
                          const std::vector<HIGHLIGHT>& highlights = {},
                          const std::vector<TEXTITEM>& textItems = {});
    // Removes the record of (item, take >= 1) and lowers the later takes of item by one. False when
    // there was no such record.
    bool DeleteTake(int item, int take);

    // Copies the record of (item, take) into target (whose format must match): at most the frames
    // that fit in maxFrames when maxFrames > 0. False when the record is missing, its format differs,
    // or it has no sound. The annotations of the record go to highlights/textItems.
    bool CopyRecordInto(int item, int take, LESSONSOUND& target, uint32_t maxFrames,
                        std::vector<HIGHLIGHT>* highlights = nullptr,
                        std::vector<TEXTITEM>* textItems = nullptr) const;

    // The saved form of the lesson: every record in order followed by its pause of silence (a text
    // lesson's spoken items get rate/20 frames, so that a reload keeps their whole length), a limit highlight over
    // each pause (copied from templ), the records' annotations moved to their place. False with
    // "Not enough memory!" when the joined sound cannot be held, or when there is nothing to save.
    bool BuildJoinedLesson(const HIGHLIGHT& templ, bool textLesson, LESSONSOUND& joined,
                           std::vector<HIGHLIGHT>& highlights, std::vector<TEXTITEM>& textItems,
                           QString* error = nullptr) const;
    // The template of the limit highlights: the first copy named "LIMIT", else the last copy, else
    // a fresh highlight.
    HIGHLIGHT LimitTemplate() const;
};
