#pragma once
// Playback and recording: command ids, pages, macro page keys and profile keys of the subsystem.

#include "audio_io/transport_commands.h"

// Command ids.
enum AudioIoCommand : int {
    ID_RECORD = ID_TOOLBAR_RECORD,
    ID_STOP = ID_TOOLBAR_STOP,
    ID_PAUSE = ID_TOOLBAR_PAUSE,
    ID_PLAY = ID_TOOLBAR_PLAY,
    ID_SHOW_PLAY_PAGE = 32867,
    ID_SHOW_RECORD_PAGE = 32868,
    ID_RECORD_START = 32915,
    ID_RECORD_STOP = 32916,
    ID_RECORD_PLAY = 32917,
    ID_RECORD_SAVE = 32918,
};

void RegisterAudioIoUi();
