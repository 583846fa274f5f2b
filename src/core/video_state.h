#pragma once
// What the shared video state says, between the players and the video window: "0" no video,
// "1" or "2" player n's video is shown, n + kVideoClosed its window was closed (the item
// ends and is logged), n + kVideoNeverStarted it was closed before the video ever started
// (the item ends as a failed open: no log line).
namespace qv {

inline constexpr int kVideoClosed = 2;
inline constexpr int kVideoNeverStarted = 4;

} // namespace qv
