#pragma once
// The sound's undo copy (the samples kept by the last backup before an edit) and what the last block
// edit moved along with the samples are dropped when the buffer holds another sound: an undo must
// never bring back a sound the window no longer shows.
class CAudioBufferCore;

void DropSoundUndo(CAudioBufferCore& buffer);
