#pragma once
// What the players and the tag editor need to know about the MPEG audio
// frames of a file.

namespace qv {

// The header a LAME/Xing or Fraunhofer encoder leaves in the first frame.
// "Info" is the Xing layout written for constant-bit-rate files.
enum class VbrHeaderKind { None = 0, Xing, Info, Vbri };

struct MpegFrameData {
    bool valid = false;    // a decodable MPEG audio frame was found
    int bitrateKbps = 0;   // average for VBR files
    int sampleRateHz = 0;
    int durationMs = 0;    // as the frames or the VBR header claim it
    VbrHeaderKind vbrHeader = VbrHeaderKind::None;

    double durationSeconds() const { return durationMs / 1000.0; }

    // Only a real VBR header makes seeking by bit rate unreliable; an "Info"
    // header sits in front of constant-bit-rate audio and needs no pre-scan.
    bool vbrHeaderFound() const
    {
        return valid && (vbrHeader == VbrHeaderKind::Xing || vbrHeader == VbrHeaderKind::Vbri);
    }
};

} // namespace qv
