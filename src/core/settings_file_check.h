#pragma once
// What the program finds at start where its settings file should be, and what the
// operator is told about it. Run once, before the settings are read:
// - no file: a first run, nothing to say (unless the folder cannot take one);
// - a folder, a device or a pipe in its place, or a file that cannot be read: said,
//   and the program runs on its defaults without keeping changes;
// - a file that is plainly no settings file (IniFile::looksGarbled): moved aside to
//   "<name>.bad", said, and the run starts from the defaults with a new file;
// - a file that can be read but not written: said; its values are used.
#include <QString>

namespace qv {

struct SettingsFileCheck {
    bool writable = true; // changes made in this run can be kept
    QString message;      // for the operator; empty when there is nothing to say
};

SettingsFileCheck checkSettingsFile(const QString &path);

} // namespace qv
