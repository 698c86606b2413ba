#pragma once
// Playback and recording: command ids, pages, macro page keys and profile keys of the subsystem.

// Command ids.
enum AudioIoCommand : int {
    ID_RECORD = 32771,
    ID_STOP = 32772,
    ID_PAUSE = 32773,
    ID_PLAY = 32775,
    ID_SHOW_PLAY_PAGE = 32867,
    ID_SHOW_RECORD_PAGE = 32868,
    ID_RECORD_START = 32915,
    ID_RECORD_STOP = 32916,
    ID_RECORD_PLAY = 32917,
    ID_RECORD_SAVE = 32918,
};

void RegisterAudioIoUi();
