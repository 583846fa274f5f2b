#pragma once
// A PostgreSQL server of the test's own: a fresh cluster in a temporary folder, on a free
// port of 127.0.0.1, stopped and removed at the end. Run as root (as CI does), the cluster
// belongs to the `postgres` system user, since the server refuses to run as root. The
// client finds the password through PGPASSFILE, as a studio PC does.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTcpServer>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace qv::test {

class PgServer {
public:
    static constexpr const char *kUser = "quelvora";
    static constexpr const char *kPassword = "s3cret-for-tests";

    // The folder of initdb and pg_ctl, or empty when PostgreSQL is not installed.
    static QString binFolder()
    {
        QDir root(QStringLiteral("/usr/lib/postgresql"));
        QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
        for (const QString &v : versions) {
            const QString bin = root.filePath(v + QStringLiteral("/bin"));
            if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
                return bin;
        }
        return {};
    }

    // Empty on success, else why the server could not be had.
    QString start()
    {
        bin_ = binFolder();
        if (bin_.isEmpty())
            return QStringLiteral("PostgreSQL server binaries are not installed");
        if (!dir_.isValid())
            return QStringLiteral("no temporary folder");
        asRoot_ = ::geteuid() == 0;
        if (asRoot_) {
            const passwd *pw = ::getpwnam("postgres");
            if (!pw)
                return QStringLiteral("running as root but there is no postgres user to run the server as");
            if (::chown(QFile::encodeName(dir_.path()).constData(), pw->pw_uid, pw->pw_gid) != 0)
                return QStringLiteral("cannot hand the temporary folder to the postgres user");
        }
        const QString pwfile = dir_.filePath(QStringLiteral("pw"));
        writeFile(pwfile, kPassword);
        if (asRoot_)
            run(QStringLiteral("chown"), {QStringLiteral("postgres"), pwfile});
        QString out;
        if (!run(bin_ + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), data(), QStringLiteral("-U"), QString::fromLatin1(kUser),
                  QStringLiteral("--auth-local=trust"), QStringLiteral("--auth-host=scram-sha-256"),
                  QStringLiteral("--pwfile=") + pwfile, QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C.UTF-8")},
                 &out, true))
            return QStringLiteral("initdb failed: ") + out;
        // The client's password file, readable by the test's user only.
        passFile_ = passDir_.filePath(QStringLiteral("pgpass"));
        writeFile(passFile_, QStringLiteral("127.0.0.1:*:*:%1:%2\n").arg(QString::fromLatin1(kUser), QString::fromLatin1(kPassword)));
        QFile::setPermissions(passFile_, QFile::ReadOwner | QFile::WriteOwner);
        ::setenv("PGPASSFILE", QFile::encodeName(passFile_).constData(), 1);
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port_ = probe.serverPort();
        }
        return startAgain();
    }

    // Starts the stopped server on the same port; empty on success.
    QString startAgain()
    {
        QString out;
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off").arg(port_).arg(dir_.path());
        if (!run(bin_ + QStringLiteral("/pg_ctl"),
                 {QStringLiteral("-D"), data(), QStringLiteral("-l"), dir_.filePath(QStringLiteral("server.log")),
                  QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                  QStringLiteral("start")},
                 &out, true))
            return QStringLiteral("pg_ctl start failed: ") + out + QStringLiteral("\n") + serverLog();
        running_ = true;
        return {};
    }

    QString ensureRunning() { return running_ ? QString() : startAgain(); }

    void stop()
    {
        if (!running_)
            return;
        run(bin_ + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), data(), QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
             QStringLiteral("stop")},
            nullptr, true);
        running_ = false;
    }

    ~PgServer() { stop(); }

    int port() const { return port_; }
    // No password in it: the client reads it from PGPASSFILE.
    QString conninfo(int port = 0) const
    {
        return QStringLiteral("host=127.0.0.1 port=%1 dbname=postgres user=%2 sslmode=disable connect_timeout=5")
            .arg(port ? port : port_)
            .arg(QString::fromLatin1(kUser));
    }
    QString serverLog() const
    {
        QFile f(dir_.filePath(QStringLiteral("server.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QString data() const { return dir_.filePath(QStringLiteral("data")); }

    static void writeFile(const QString &path, const QString &text)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
    }

    bool run(const QString &program, QStringList args, QString *out = nullptr, bool asServerUser = false) const
    {
        QProcess p;
        QString exe = program;
        if (asServerUser && asRoot_) {
            args.prepend(program);
            args.prepend(QStringLiteral("--"));
            args.prepend(QStringLiteral("postgres"));
            args.prepend(QStringLiteral("-u"));
            exe = QStringLiteral("runuser");
        }
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(dir_.path());
        p.start(exe, args);
        const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (out)
            *out = QString::fromLocal8Bit(p.readAll());
        return ok;
    }

    QString bin_;
    QTemporaryDir dir_, passDir_;
    QString passFile_;
    int port_ = 0;
    bool asRoot_ = false, running_ = false;
};

// One server for a whole suite of tests, started before its first test and stopped after
// its last. A fixture's SetUp calls needServer() first and returns when it skipped or failed.
template <class Base>
class WithPgServer : public Base {
protected:
    static void SetUpTestSuite()
    {
        Base::SetUpTestSuite();
        server_ = new PgServer;
        startError_ = server_->start();
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
        Base::TearDownTestSuite();
    }
    // Skips where the server's programs are missing; fails where it did not start.
    void needServer()
    {
        if (PgServer::binFolder().isEmpty())
            GTEST_SKIP() << "PostgreSQL server binaries are not installed";
        ASSERT_TRUE(startError_.isEmpty()) << startError_.toStdString();
    }
    bool stopped() const { return this->IsSkipped() || this->HasFatalFailure(); }

    static inline PgServer *server_ = nullptr;
    static inline QString startError_;
};

} // namespace qv::test
