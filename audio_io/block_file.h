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
