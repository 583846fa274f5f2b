#pragma once
// What the video window needs from a video player. The windows and their tests depend
// on this, never on the library that decodes and draws.
#include <QString>
#include <functional>

class QWidget;

namespace qv {

// The three notifications. Each may be left empty ("disconnected").
struct VideoEvents {
    std::function<void(int frameWidth, int frameHeight, qint64 durationUs)> opened;
    std::function<void(qint64 positionUs)> position;
    std::function<void()> ended; // the end of the file, or a file that could not be played
};

class IVideoPlayer {
public:
    virtual ~IVideoPlayer() = default;

    // False when the video library could not be loaded; lastError() then says why.
    virtual bool available() const = 0;
    virtual QString lastError() const = 0;

    // The widget the pictures are drawn into; the video screen hosts it. Created once.
    virtual QWidget *surface(QWidget *parent) = 0;

    // The filter chain a file is opened with, in libavfilter syntax ("hue=b=0:s=1:h=0").
    virtual void setVideoFilters(const QString &chain) = 0;
    // A command to a filter of that chain while playing, e.g. ("hue", "b", "0.5").
    virtual void sendVideoFilterCommand(const QString &filter, const QString &command, const QString &value) = 0;

    virtual void open(const QString &path, bool paused) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void togglePause() = 0;
    virtual void stop() = 0;
    virtual void seek(qint64 positionUs) = 0;

    virtual void setVolume(int volume0to100) = 0;
    // Where the sound goes, in the player's own terms ("auto": the desktop's default output;
    // "pulse/SINK" a sound server's card). Takes effect at once, also for what plays.
    virtual void setAudioDevice(const QString &device) = 0;
    // 0 keeps the file's own ratio, -1 stretches to the window, anything else is the ratio.
    virtual void setAspectRatio(double ratio) = 0;
    virtual double aspectRatio() const = 0;
    virtual void setVerticalFlip(bool on) = 0;
    virtual bool verticalFlip() const = 0;

    VideoEvents events;
};

} // namespace qv
