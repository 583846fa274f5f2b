/*
 * Gives browser tests a temporary root that holds a scripts folder, settings pointing at that
 * root, a fixed clock and fake dialogs, all handed to one FileBrowser. Tests write files with
 * writeFile and change folder with open, which also waits for the background scan. They then read
 * the listed rows back through names and rowNamed.
 */
#pragma once
// Folders of small files for the browser tests, and a browser wired to fakes.
#include "browser/file_browser.h"
#include "support/fake_dialogs.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Readable failures for Qt text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace qv::test {

// Missing parent folders are made first, then the file is filled with `bytes` 'x' characters. A
// failed open ends the calling test and reports the path.
inline void writeFile(const QString &path, qint64 bytes = 10)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(QByteArray(bytes, 'x'));
}

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The trailing slash lets paths be built by plain concatenation, as in root + "a.mp3", and
        // matches the slash-ended folders the browser reports.
        root = tmp.path() + QStringLiteral("/");
        cfg.scripts = root + QStringLiteral("scripts/");
        QDir().mkpath(cfg.scripts);
        cfg.diretorio = root;
    }

    // Waits for the refresh that is running to finish.
    void waitScan()
    {
        // With no scan running, no scanFinished will come, so a spy would only sit out its full
        // timeout.
        if (!browser.procurando)
            return;
        QSignalSpy done(&browser, &FileBrowser::scanFinished);
        ASSERT_TRUE(done.wait(20000));
    }
    void open(const QString &folder)
    {
        browser.changedir(folder);
        waitScan();
    }
    QStringList names() const
    {
        QStringList out;
        for (const TFileListData &r : browser.model().rows())
            out << r.nome_sempath;
        return out;
    }
    // The pointer stays valid only until the model's rows change, for example after the next scan.
    const TFileListData *rowNamed(const QString &name) const
    {
        for (const TFileListData &r : browser.model().rows())
            if (r.nome_sempath == name)
                return &r;
        return nullptr;
    }

    QTemporaryDir tmp;
    QString root;
    AppSettings cfg;
    ManualClock clock{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
    FakeDialogs dialogs;
    // Declared after cfg, clock and dialogs because members are built in declaration order and the
    // browser is given all three.
    FileBrowser browser{cfg, clock, dialogs};
};

} // namespace qv::test
