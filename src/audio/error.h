#pragma once
// Error codes of the audio engine. Numbers are stable: they reach the operator in
// messages such as "E1555[4]- opening file: ...", so never renumber, only append.

namespace qv {

enum class AudioError : int {
    Ok = 0,
    FileNotFound = 1,      // the path does not exist
    NotAFile = 2,          // a directory or other non-regular file was given
    FileRead = 3,          // exists but cannot be read (permissions, I/O error)
    NotAudio = 4,          // empty file, unknown format, or no audio stream in it
    UnsupportedCodec = 5,  // audio stream found, but no decoder for its codec
    Decoder = 6,           // the decoder could not be started for this stream
    NoDevice = 7,          // device number has no device behind it
    DeviceNotInit = 8,     // the device exists but was not initialised
    DeviceFailed = 9,      // the sound system refused to open the device
    BadHandle = 10,        // stream, sync or effect handle is not (or no longer) valid
    BadParameter = 11,     // a value outside its range (volume, rate, effect setting ...)
    TooMany = 12,          // no free stream or notification slot left
    Seek = 13,             // the position could not be set
};

// Short English name of a code, for logs and the README table.
const char* audio_error_name(AudioError e);

}  // namespace qv
