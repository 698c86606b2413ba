#pragma once
// Text lessons: a written text whose non-empty lines are the items of a lesson. Each line is spoken
// by the speech synthesiser into the item's model sound; markup tags in angle brackets go to the
// synthesiser and are left out of the line shown on the display.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "lessons/lesson_records.h"
#include "lessons/rtf_letter_formats.h"
#include "platform/speech_voices.h"

// The lines of text (split at line feeds) that hold a character above the blank.
QStringList TextLessonLines(const QString& text);
// The line without its tags ("<...>") and without line feeds and carriage returns.
QString DisplayedLessonLine(const QString& line);
// What the synthesiser is given for a line: an XML declaration naming the encoding in which the
// text is handed over (UTF-8), CR LF, and the line as written.
QString TextLessonSpeechText(const QString& line);

// Reads a text lesson file (RTF, or plain text). False with the reason when it cannot be read.
bool ReadTextLessonFile(const QString& path, QString& text, QString* error = nullptr);

// Speaks a text with a voice into memory: false with the reason when it cannot. The lessons speak
// through the platform's synthesiser unless another speaker is given.
using TextLessonSpeaker =
    std::function<bool(const QString& voice, const QString& text, qv::SpeechOutput& out, QString* error)>;

// Speaks every line with the voice into a model record of its own (item i, take 0, its sound from
// frame 0), with one text item per spoken word at the word's start, tagged with its item, and the
// speech layers (phones 0, words 1, sentences 2, bookmarks 3) as the item's layer segments. Lines the
// synthesiser cannot speak make no record and take no item number, so that the items stay numbered
// 0..n-1 and every one can be reached; error then gets the reason. lineOfItem, when given, receives
// the index in lines of each item. Returns the number of records made.
// `stop`, asked before each line with the line's index and the number of lines, ends the building
// when it returns true; *stopped then tells so (the records hold the lines spoken before).
int BuildTextLessonRecords(const QStringList& lines, const QString& voice, CLessonRecords& records,
                           QString* error = nullptr, std::vector<int>* lineOfItem = nullptr,
                           const TextLessonSpeaker& speak = {},
                           const std::function<bool(int line, int count)>& stop = {}, bool* stopped = nullptr);

// The displayed line letter by letter over the word layer (layer 1) of its item: a blank moves to the
// next segment (unless on the last) and gets no item; a letter starts at its segment's start (a pause
// segment "_" that is not the last is skipped once) plus the advance of the letters before it in the
// word, each advancing by its drawn width x 2.5 x framesPerPixel frames. widthOf gives a letter's
// drawn width in pixels. Nothing without a word segment. formats (one per character of shown, when
// given) colour the letters and make them italic or underlined.
std::vector<TEXTITEM> PlaceLessonLetters(const QString& shown, const std::vector<TABLEITEM>& words,
                                         uint32_t rate, double framesPerPixel,
                                         const std::function<int(QChar)>& widthOf, int item,
                                         const std::vector<LETTERFORMAT>& formats = {});
// The text lesson file's letters with their formats: RTF read with its character formats, any other
// text as it is (no formats). Empty when the file cannot be read.
FORMATTEDTEXT ReadTextLessonFormats(const QString& path);
