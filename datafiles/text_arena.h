#pragma once
// Many short strings made in a few large blocks. Every string is an ordinary QString, but its
// characters lie in a block it shares with its neighbours: the block is freed when the last string in
// it goes. A string that is changed while the block is shared gets its own copy, as any shared QString
// does; one left alone in its block may grow in place over the room of strings that are gone.
//
// This saves an allocation per string where a file holds hundreds of thousands of them (the units of
// a data file), and large blocks are backed by huge pages. Each string is followed by a zero in its
// block, as Qt's own strings are.
#include <QString>
#include <QStringView>

namespace qv::datafile {

class CTextArena {
public:
    CTextArena() = default;
    ~CTextArena();
    CTextArena(const CTextArena&) = delete;
    CTextArena& operator=(const CTextArena&) = delete;

    // A copy of text.
    QString Copy(QStringView text);
    // text with its character references decoded, as xml::Decoded gives it.
    QString Decode(QStringView text);

private:
    // Room for n characters and a zero at m_used.
    char16_t* Room(qsizetype n);
    QString Take(qsizetype n);
    // Gives up the arena's own reference to its block.
    void Release();

    QTypedArrayData<char16_t>* m_block = nullptr; // holds one reference while strings are made in it
    char16_t* m_data = nullptr;
    qsizetype m_used = 0;
    qsizetype m_capacity = 0;
    qsizetype m_nextCapacity = qsizetype(1) << 12;
};

} // namespace qv::datafile
