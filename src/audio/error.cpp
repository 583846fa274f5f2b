/*
 * Maps each audio engine error code to the short English text used in logs, with a fallback for
 * numbers that match no code.
 */
#include "audio/error.h"

namespace qv {

const char* audio_error_name(AudioError e)
{
    switch (e) {
    case AudioError::Ok: return "ok";
    case AudioError::FileNotFound: return "file not found";
    case AudioError::NotAFile: return "not a regular file";
    case AudioError::FileRead: return "file cannot be read";
    case AudioError::NotAudio: return "not an audio file";
    case AudioError::UnsupportedCodec: return "unsupported audio codec";
    case AudioError::Decoder: return "decoder error";
    case AudioError::NoDevice: return "no such device";
    case AudioError::DeviceNotInit: return "device not initialised";
    case AudioError::DeviceFailed: return "device could not be opened";
    case AudioError::BadHandle: return "invalid handle";
    case AudioError::BadParameter: return "invalid parameter";
    case AudioError::TooMany: return "no free slot";
    case AudioError::Seek: return "position cannot be set";
    }
    // Every listed code returns inside the switch, so this is reached only by a value cast from an
    // int outside the enum, such as 14.
    return "unknown error";
}

}  // namespace qv
