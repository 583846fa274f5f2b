// The main window with the station database configured: its top bar tells the operator the
// database's state without a box, and the play log's lines reach a real PostgreSQL server.
#include "support/main_form_fixture.h"
#include "support/pg_server.h"
#include "support/play_log_rows.h"

#include <QDir>
#include <QLabel>
#include <QTest>

namespace {

using qv::test::PgServer;

class MainFormDatabase : public qv::test::WithPgServer<qv::test::MainFormFixture> {
protected:
    void SetUp() override { needServer(); }
    QString shown() const
    {
        auto *l = form->findChild<QLabel *>("lbl_database");
        return l && !l->isHidden() ? l->text() : QString();
    }
};

TEST_F(MainFormDatabase, TheTopBarSaysConnectedOrHowManyLinesWaitAndTheLinesArrive)
{
    const QString logs = dir.path() + "/logs";
    QDir().mkpath(logs);
    start("[Config]\npri_vez=0\n[Files]\nrec_log=1\nlogs=" + logs.toUtf8() + "\n[Database]\nconninfo=" +
          server_->conninfo().toUtf8() + "\nstudio=studio-x\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == "DB connected"; }, 20000)) << shown().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return qv::test::storedRows(server_->conninfo(), "studio-x").size() == 2; }, 20000));

    server_->stop();
    const QString line = QString("09:00:00 [CH1] - 09:00:01 - 09:03:00 - [03:00] Song").leftJustified(110) + " (/m/)";
    form->playLog().grava_log(line);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == "DB unreachable: 1 lines waiting"; }, 20000)) << shown().toStdString();

    ASSERT_EQ(server_->startAgain(), QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == "DB connected"; }, 30000)) << shown().toStdString();
    // The end line goes too: the window gives the sender a moment as it closes.
    dialogs.answers = {true};
    form->close();
    form.reset();
    QStringList kinds;
    for (const auto &r : qv::test::storedRows(server_->conninfo(), "studio-x"))
        kinds << r.kind;
    EXPECT_EQ(kinds, (QStringList{"start", "header", "player", "end"}));
    // The operator was never stopped by a box.
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
}

} // namespace
