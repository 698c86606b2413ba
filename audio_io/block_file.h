#pragma once
// Block table files (".blk"): the entries of the main frame's table of sound blocks as tagged plain
// text (stored as RTF, like the program's other text files):
//
//   <Quavelux  Block table creationDate=Monday, December 14, 2026 time 11h 28m 14s>
//   (empty line)
//   <Block>
//   	<ID>1</ID>
//   	<Name>Block1</Name>
//   	<StartIndex>0</StartIndex>
//   	<EndIndex>8000</EndIndex>
//   	<BlockType>WordBlock</BlockType>
//   	<Freq>22050</Freq>
//   	<NbByte>2</NbByte>
//   	<NbChannel>1</NbChannel>
//   </Block>
//   (empty line)
//
// with CR LF line ends; the entries are written from the first up to the first empty one.
#include <QDateTime>
#include <QString>
#include <vector>

#include "app/block_name.h"

constexpr const char* kBlockFileFilter = "Block files (*.blk) |*.blk|All Files (*.*) |*.*||";

// The text of a table. With `differential` every block is written from 0 to its length.
QString BuildBlockTableText(const std::vector<BLOCKNAME>& blocks, bool differential, const QDateTime& when);
// The blocks of a text, in file order (at most `capacity`). With `differential` each is stored from
// 0 to its length. A BlockType that is none of the three names keeps the type of the block before
// it; the first block's fallback is `currentType`.
std::vector<BLOCKNAME> ParseBlockTableText(const QString& text, bool differential, int currentType,
                                           int capacity = 999);

class CMainFrameEdits;

constexpr const char* kBlockWaveFilter = "Wave Block Files (*.wav) |*.wav|All Files (*.*) |*.*||";

// The block wave file's default name: the table file's name with "blk" replaced by "wav".
QString BlockWaveFileName(const QString& blockTablePath);

// Writes the table file (RTF, through a temporary file that replaces the target only when complete).
bool SaveBlockTableFile(const QString& path, const std::vector<BLOCKNAME>& blocks, bool differential,
                        const QDateTime& when, QString* error = nullptr);
// Reads a table file. A file that cannot be read, holds no table header, or holds a block whose end
// lies before its start or past 2^31 frames is refused with the reason in *error and `blocks` left
// as it was.
bool LoadBlockTableFile(const QString& path, bool differential, int currentType,
                        std::vector<BLOCKNAME>& blocks, QString* error = nullptr);

// Writes the samples of every non-empty entry, in entry order, as one WAVE file (through a temporary
// file). Any format the table holds is written (8 or 16 bits, mono or stereo): the format the first
// entry records, or the given one (the sound's) when the entry's record does not describe its frames.
// False with the reason, and nothing written, when the first entry holds no samples, the entries hold
// frames of different sizes, or the file cannot be written.
bool SaveBlockWaveFile(const QString& path, const CMainFrameEdits& edits, uint32_t rate, uint32_t channels,
                       uint32_t bytesPerSample, QString* error = nullptr);
// The Save button's pair: the block wave file (BlockWaveFileName) first, then the table file, each
// through a temporary file; a table is written only when its wave file was.
bool SaveBlockFiles(const QString& path, const CMainFrameEdits& edits, bool differential, const QDateTime& when,
                    uint32_t rate, uint32_t channels, uint32_t bytesPerSample, QString* error = nullptr);
// Reads the block samples for the entries of `edits`: each entry takes EndIndex - StartIndex frames
// from the data in order. A file of another format, or one whose data is not exactly the length the
// table needs, leaves the sample arrays unchanged and gives the reason in *error.
bool LoadBlockWaveFile(const QString& path, CMainFrameEdits& edits, uint32_t rate, uint32_t channels,
                       uint32_t bytesPerSample, QString* error = nullptr);
