#pragma once
// The Tables page's keep-sound flag. While it is set, the next alignment save that does not come from
// the user's save button keeps a sound file of the alignment's name that already exists instead of
// writing it again; every alignment save clears it, the save button before it saves. The stress-group
// scan sets it, since the scan changes the annotations and not the sound.
class IAlignmentSoundLink {
public:
    virtual ~IAlignmentSoundLink() = default;
    virtual void SetKeepSoundFile(int on) = 0;
    virtual int KeepSoundFile() const = 0;
};
