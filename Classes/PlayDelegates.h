#pragma once

// The interfaces through which the two library panels talk back to the play surface.

// The recording library's view of the play surface.
class playRecordDelegate {
  public:
    // Starts replaying the recording file (name with ".plist").
    virtual void playRecordMusic(const char* fileName) = 0;
    // Shows the replay on the music player panel: display name and length in seconds.
    virtual void showMusicPlayer(const char* name, float timeSeconds) = 0;
};

// The local music library's view of the play surface.
class playMusicDelegate {
  public:
    // Shows the song now playing on the music player panel.
    virtual void showMusicPlayer(const char* name) = 0;
};
