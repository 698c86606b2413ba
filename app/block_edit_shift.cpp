/*
 * Keeps what is stamped on the samples in step with block edits, and holds the means to put it
 * back. FollowEdit passes a whole sound buffer to Shift, which moves the period marks itself and
 * then runs the registered followers. The undos are filed under the buffer's address until RunUndo
 * plays them or ForgetUndo drops them.
 */
#include "app/block_edit_shift.h"

#include <map>
#include <utility>
#include <vector>

#include "app/audio_buffer.h"

namespace {

// Built on the first call, so a subsystem can register during static initialisation, whatever
// order the files start in.
std::vector<std::pair<const void*, CBlockEditFollowers::Follower>>& Followers()
{
    static std::vector<std::pair<const void*, CBlockEditFollowers::Follower>> followers;
    return followers;
}

std::map<const CAudioBufferCore*, std::vector<CBlockEditFollowers::Undo>>& Undos()
{
    static std::map<const CAudioBufferCore*, std::vector<CBlockEditFollowers::Undo>> undos;
    return undos;
}

} // namespace

void CBlockEditFollowers::Add(const void* owner, Follower follower)
{
    for (auto& f : Followers())
        if (f.first == owner) {
            f.second = std::move(follower);
            return;
        }
    Followers().emplace_back(owner, std::move(follower));
}

void CBlockEditFollowers::Remove(const void* owner)
{
    std::erase_if(Followers(), [owner](const auto& f) { return f.first == owner; });
}

void CBlockEditFollowers::Shift(CAudioBuffer& buffer, int32_t spanStart, int32_t spanEnd, int mode)
{
    if (buffer.m_nSampleRate == 0)
        return;
    const CBlockEditShift shift{int64_t(uint32_t(spanStart)), int64_t(uint32_t(spanEnd)), mode, buffer.m_nSampleRate};
    std::vector<Undo>& undos = Undos()[static_cast<const CAudioBufferCore*>(&buffer)];
    // The period marks: those on removed sound go with it, the later ones move.
    std::vector<int32_t> marks = buffer.m_periodMarks;
    // For a cut of 100..200, a mark at 150 goes, one at 200 lands on 100 and one at 250 on 150.
    std::erase_if(buffer.m_periodMarks, [&](int32_t m) { return shift.InRemovedSpan(m); });
    for (int32_t& m : buffer.m_periodMarks)
        m = shift.MapSample(m);
    if (buffer.m_periodMarks != marks) {
        buffer.m_nPeriodMarks = uint32_t(buffer.m_periodMarks.size());
        CAudioBuffer* b = &buffer;
        undos.push_back([b, marks = std::move(marks)] {
            b->m_periodMarks = marks;
            b->m_nPeriodMarks = uint32_t(marks.size());
        });
    }
    // A follower may add or remove followers (a page letting go of a closed document): run a copy.
    const auto followers = Followers();
    // The undo list is looked up anew for each follower, since one of them may have dropped the
    // buffer's entry.
    for (const auto& f : followers)
        if (f.second)
            if (Undo undo = f.second(buffer, shift))
                Undos()[static_cast<const CAudioBufferCore*>(&buffer)].push_back(std::move(undo));
}

void CBlockEditFollowers::FollowEdit(CAudioBufferCore& buffer, int32_t spanStart, int32_t spanEnd, int mode)
{
    if (auto* whole = dynamic_cast<CAudioBuffer*>(&buffer))
        Shift(*whole, spanStart, spanEnd, mode);
}

void CBlockEditFollowers::RunUndo(const CAudioBufferCore* buffer)
{
    const auto it = Undos().find(buffer);
    if (it == Undos().end())
        return;
    // The list leaves the table first, so an undo that changes the table cannot disturb this loop.
    const std::vector<Undo> undos = std::move(it->second);
    Undos().erase(it);
    // After two edits the second's marks come back first, then the first's, which leaves the marks
    // as before both.
    for (auto u = undos.rbegin(); u != undos.rend(); ++u)
        if (*u)
            (*u)();
}

void CBlockEditFollowers::ForgetUndo(const CAudioBufferCore* buffer)
{
    Undos().erase(buffer);
}
