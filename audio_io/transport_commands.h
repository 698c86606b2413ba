#pragma once
// The main toolbar's transport commands, declared once: the playback engine sets their buttons'
// states and audio_io/ui registers them as commands.
constexpr int ID_TOOLBAR_RECORD = 32771;
constexpr int ID_TOOLBAR_STOP = 32772;
constexpr int ID_TOOLBAR_PAUSE = 32773;
constexpr int ID_TOOLBAR_PLAY = 32775;
