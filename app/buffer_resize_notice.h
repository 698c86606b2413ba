#pragma once
// Which buffer a resize notice is about. The sound buffer tells the panes that its sample memory was
// resized (IAudioBufferViewSink::OnSampleMemoryResized); while that notice runs, this names the
// buffer, so that only the windows showing it follow, whichever window is in front.
class CAudioBufferCore;

// The buffer of the resize notice being given; null outside one.
const CAudioBufferCore* BufferBeingResized();
