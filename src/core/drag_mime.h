#pragma once
// MIME types of drags inside the program; each names the kind of thing being dragged, so
// the place it is dropped on knows what it gets. Drops from other programs bring
// "text/uri-list".
namespace qv {

inline constexpr const char *kMimeFileListRow = "application/x-quelvora-filelist-row"; // a row of the file list
inline constexpr const char *kMimeCart = "application/x-quelvora-cart";                // a cart button: its number
inline constexpr const char *kMimeJingle = "application/x-quelvora-jingle";            // a jingle button: its number
inline constexpr const char *kMimeClock = "application/x-quelvora-clock";              // the clock
inline constexpr const char *kMimeFavouriteFolder = "application/x-quelvora-folder";   // the folder combo's folder

} // namespace qv
