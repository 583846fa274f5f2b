/*
 * Tests the cart-wall keyboard at three levels. Pure mapping functions turn layout codes into
 * layouts, platform keys into wall keys, and wall keys into cart, player, page and pointer
 * actions. The HotkeyFilter fixture then installs the filter on the whole application, with
 * callbacks that record each action as a string, and drives it with synthetic key events across
 * windows, controls and dialogs. The last group checks the serial fader start: SerialTrigger polls
 * CTS through a scripted FakeLine, and QtSerialLine is opened on a real pseudo-terminal.
 */
#include "carts/hotkey_filter.h"
#include "carts/hotkeys.h"
#include "carts/qt_serial_line.h"
#include "carts/serial_trigger.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

using qv::ArrowMove;
using qv::CartKeyAction;
using qv::KeyId;
using qv::KeyLayout;
using qv::WallKey;

// KeyId is filled in field order: kind, letter, digit, function number. Letters and function keys
// put -1 in the digit slot, whereas digit(0) puts 0 there.
KeyId letter(char c) { return {WallKey::Letter, c, -1, 0}; }
KeyId digit(int d) { return {WallKey::Digit, 0, d, 0}; }
KeyId fkey(int n) { return {WallKey::Function, 0, -1, n}; }
KeyId key(WallKey k) { return {k}; }

// The labels of carts 1 to 24 are joined with spaces, so a whole layout can be compared as one
// string.
QString labels(KeyLayout layout)
{
    QStringList all;
    for (int n = 1; n <= 24; ++n)
        all << qv::cartKeyLabel(layout, n);
    return all.join(' ');
}

TEST(CartKeyLabels, EachLayoutLabelsTheTwentyFourCarts)
{
    EXPECT_EQ(labels(KeyLayout::Letters), "A B C D E F G H I J K L M N O P 1 2 3 4 5 6 7 8");
    EXPECT_EQ(labels(KeyLayout::FunctionKeys), "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 1 2 3 4 5 6 7 8 9 0 - +");
    EXPECT_EQ(labels(KeyLayout::Numbers), "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24");
    // Only the exact strings "1" and "2" choose a keyed layout; anything else, including " 1" or
    // an empty string, falls back to Numbers.
    EXPECT_EQ(qv::keyLayoutFrom("1"), KeyLayout::Letters);
    EXPECT_EQ(qv::keyLayoutFrom("2"), KeyLayout::FunctionKeys);
    for (const char *other : {"0", "", "3", " 1", "x"})
        EXPECT_EQ(qv::keyLayoutFrom(other), KeyLayout::Numbers) << other;
}

// Letters A to P fire carts 1 to 16 and digits 1 to 8 fire carts 17 to 24. For example, digit 3
// gives 16 + 3 = 19.
TEST(CartKeys, LetterLayoutFiresAToPAndTheDigitsOneToEight)
{
    for (char c = 'A'; c <= 'P'; ++c)
        EXPECT_EQ(qv::cartKeyAction(KeyLayout::Letters, letter(c)), (CartKeyAction{CartKeyAction::FireCart, c - 'A' + 1}))
            << c;
    for (int d = 1; d <= 8; ++d)
        EXPECT_EQ(qv::cartKeyAction(KeyLayout::Letters, digit(d)), (CartKeyAction{CartKeyAction::FireCart, 16 + d})) << d;
    // Keys with no meaning in this layout.
    for (const KeyId &k : {letter('Q'), letter('R'), letter('Y'), digit(9), digit(0), key(WallKey::Minus),
                           key(WallKey::Equals), fkey(5)})
        EXPECT_EQ(qv::cartKeyAction(KeyLayout::Letters, k).kind, CartKeyAction::None);
}

// Digits 1 to 9 fire carts 13 to 21 (for example, 12 + 5 = 17), 0 fires 22, minus fires 23 and
// equals fires 24. This matches the labels after F1 to F12.
TEST(CartKeys, FunctionKeyLayoutFiresTheDigitRowMinusAndEquals)
{
    for (int d = 1; d <= 9; ++d)
        EXPECT_EQ(qv::cartKeyAction(KeyLayout::FunctionKeys, digit(d)), (CartKeyAction{CartKeyAction::FireCart, 12 + d}))
            << d;
    EXPECT_EQ(qv::cartKeyAction(KeyLayout::FunctionKeys, digit(0)), (CartKeyAction{CartKeyAction::FireCart, 22}));
    EXPECT_EQ(qv::cartKeyAction(KeyLayout::FunctionKeys, key(WallKey::Minus)), (CartKeyAction{CartKeyAction::FireCart, 23}));
    EXPECT_EQ(qv::cartKeyAction(KeyLayout::FunctionKeys, key(WallKey::Equals)), (CartKeyAction{CartKeyAction::FireCart, 24}));
    for (char c = 'A'; c <= 'P'; ++c)
        EXPECT_EQ(qv::cartKeyAction(KeyLayout::FunctionKeys, letter(c)).kind, CartKeyAction::None) << c;
    // In the plain layout no key fires a cart.
    for (const KeyId &k : {letter('A'), digit(1), digit(0), key(WallKey::Minus), key(WallKey::Equals)})
        EXPECT_EQ(qv::cartKeyAction(KeyLayout::Numbers, k).kind, CartKeyAction::None);
}

// Player and mic keys are checked against every layout, so none of them can be taken over by a
// cart in any layout.
TEST(CartKeys, PlayerKeysWorkInEveryLayout)
{
    const std::pair<KeyId, CartKeyAction::Kind> rows[] = {
        {letter('Z'), CartKeyAction::Pause1},       {letter('X'), CartKeyAction::Fade1},
        {letter('S'), CartKeyAction::Stop1},        {key(WallKey::Comma), CartKeyAction::Pause2},
        {key(WallKey::FullStop), CartKeyAction::Fade2}, {key(WallKey::Slash), CartKeyAction::Stop2},
        {letter('T'), CartKeyAction::Mic},
    };
    for (KeyLayout layout : {KeyLayout::Letters, KeyLayout::FunctionKeys, KeyLayout::Numbers})
        for (const auto &[k, kind] : rows)
            EXPECT_EQ(qv::cartKeyAction(layout, k).kind, kind) << int(layout) << " " << int(kind);
}

// wallKeyFrom receives the Qt key, a keypad flag and the platform's key number. With a nonzero
// number, the key's position decides, whatever symbol it prints: Key_Minus at 61 is Slash. With 0,
// the symbol decides: Key_Minus is Minus, and Plus joins Equals. Keypad keys never count as
// main-row digits, with or without a number.
TEST(CartKeys, KeysCountByTheirPlaceWhereThePlatformNumbersThem)
{
    struct Row {
        int qtKey;
        bool keypad;
        unsigned code;
        // An expected value of {} marks a key that has no meaning on the wall.
        KeyId expected;
    };
    const Row rows[] = {
        {Qt::Key_ssharp, false, 20, key(WallKey::Minus)},     // German: ß sits where minus is
        {Qt::Key_Apostrophe, false, 21, key(WallKey::Equals)}, // ... and ´ where equals is
        {Qt::Key_Minus, false, 61, key(WallKey::Slash)},      // German minus sits where slash is
        {Qt::Key_Exclam, false, 10, digit(1)},                // shifted 1
        {Qt::Key_Eacute, false, 11, digit(2)},                // French: é on the 2 key
        {Qt::Key_Agrave, false, 19, digit(0)},
        {Qt::Key_Semicolon, false, 60, key(WallKey::FullStop)},
        {Qt::Key_Colon, false, 61, key(WallKey::Slash)},      // the key right of full stop, whatever it prints
        {Qt::Key_1, true, 87, {}},                            // keypad 1 is no main-row digit
        {Qt::Key_A, false, 24, letter('A')},                  // French: A on the Q key is still A
        {Qt::Key_F5, false, 71, fkey(5)},
        {Qt::Key_Left, true, 83, key(WallKey::Left)},
        // Without key numbers the symbol decides.
        {Qt::Key_Minus, false, 0, key(WallKey::Minus)},
        {Qt::Key_Plus, false, 0, key(WallKey::Equals)},
        {Qt::Key_Equal, false, 0, key(WallKey::Equals)},
        {Qt::Key_7, false, 0, digit(7)},
        {Qt::Key_7, true, 0, {}},
        {Qt::Key_Comma, false, 0, key(WallKey::Comma)},
        {Qt::Key_Period, false, 0, key(WallKey::FullStop)},
        {Qt::Key_Slash, false, 0, key(WallKey::Slash)},
        {Qt::Key_Q, false, 0, letter('Q')},
        {Qt::Key_Space, false, 65, {}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(qv::wallKeyFrom(r.qtKey, r.keypad, r.code), r.expected) << std::hex << r.qtKey << " " << std::dec << r.code;
}

// A return of 0 means no cart. A digit gives 0 even in the FunctionKeys layout, so functionKeyCart
// answers only for function keys.
TEST(FunctionKeys, FireCartsOneToSixteenOnlyInTheirLayout)
{
    for (int f = 1; f <= 16; ++f) {
        EXPECT_EQ(qv::functionKeyCart(KeyLayout::FunctionKeys, fkey(f)), f);
        EXPECT_EQ(qv::functionKeyCart(KeyLayout::Letters, fkey(f)), 0);
        EXPECT_EQ(qv::functionKeyCart(KeyLayout::Numbers, fkey(f)), 0);
    }
    EXPECT_EQ(qv::functionKeyCart(KeyLayout::FunctionKeys, digit(5)), 0);
}

// The table shows three columns of eight carts (1–8, 9–16, 17–24). Up and Down step by one through
// the whole sequence and wrap: 24 Down gives 1, and 8 Down gives 9. Left and Right step by eight
// and wrap: 20 Right gives 28 − 24 = 4, and 1 Left gives 17. Up from a column top clicks a page
// instead of moving. Cart 0 or a non-arrow key gives an empty move.
TEST(ArrowWalk, MovesRoundTheWallAndUpFromAColumnTopSwitchesPage)
{
    struct Row {
        int cart;
        WallKey arrow;
        ArrowMove expected;
    };
    const auto to = [](int c) { return ArrowMove{ArrowMove::PointerToCart, c}; };
    const auto page = [](int p) { return ArrowMove{ArrowMove::ClickPage, p}; };
    const Row rows[] = {
        {20, WallKey::Right, to(4)}, {20, WallKey::Left, to(12)}, {9, WallKey::Up, page(3)},
        {1, WallKey::Up, page(1)},   {17, WallKey::Up, page(6)},  {5, WallKey::Up, to(4)},
        {18, WallKey::Up, to(17)},   {1, WallKey::Left, to(17)},  {8, WallKey::Left, to(24)},
        {9, WallKey::Left, to(1)},   {16, WallKey::Right, to(24)}, {17, WallKey::Right, to(1)},
        {24, WallKey::Down, to(1)},  {8, WallKey::Down, to(9)},   {23, WallKey::Down, to(24)},
        {0, WallKey::Right, {}},     {5, WallKey::Comma, {}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(qv::arrowMove(r.cart, key(r.arrow)), r.expected) << r.cart << " " << int(r.arrow);
}

// --- the window's key filter ---

class RecordingEdit : public QLineEdit {
public:
    // Records each press and release that reaches the edit, then passes it on to normal handling.
    // The arrow test depends on that, because it expects the cursor to move.
    QList<std::pair<QEvent::Type, int>> keys;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        keys.append({e->type(), e->key()});
        QLineEdit::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent *e) override
    {
        keys.append({e->type(), e->key()});
        QLineEdit::keyReleaseEvent(e);
    }
};

class KeyFilterTest : public ::testing::Test {
protected:
    // Builds a window of 24 cart buttons plus a recording edit. Every target callback appends a
    // string to calls, so tests can compare whole action sequences. layout and stopAllKey read the
    // fixture fields each time they are called, so a test can switch letras or stopAllKey between
    // taps. The filter goes on qApp, so it sees key events for widgets in every window.
    void SetUp() override
    {
        auto *v = new QVBoxLayout(&window);
        for (int n = 1; n <= 24; ++n) {
            carts[n] = new QPushButton(QString::number(n), &window);
            v->addWidget(carts[n]);
        }
        edit = new RecordingEdit;
        edit->setParent(&window);
        v->addWidget(edit);
        qv::HotkeyTargets t;
        t.layout = [this] { return letras; };
        t.mainWindow = [this] { return &window; };
        t.cartButton = [this](int n) -> QWidget * { return carts[n]; };
        t.fireCart = [this](int n) { calls << QStringLiteral("fire %1").arg(n); };
        t.pointerToCart = [this](int n) { calls << QStringLiteral("pointer %1").arg(n); };
        t.clickPage = [this](int p) { calls << QStringLiteral("page %1").arg(p); };
        t.playerKey = [this](CartKeyAction::Kind k) { calls << QStringLiteral("player %1").arg(int(k)); };
        t.stopAllKey = [this] { return stopAllKey; };
        t.stopAll = [this] { calls << QStringLiteral("stop all"); };
        filter = std::make_unique<qv::HotkeyFilter>(std::move(t));
        qApp->installEventFilter(filter.get());
        window.show();
        QApplication::setActiveWindow(&window);
        // tap falls back to the active window when nothing has focus, so the window must really be
        // active before any test starts.
        ASSERT_EQ(QApplication::activeWindow(), &window);
    }

    // A key pressed and let go on the focused control.
    void tap(int qtKey, bool autoRepeatFirst = false)
    {
        // Events go straight to the target, so only the application-wide filter can intercept
        // them. With autoRepeatFirst set, an auto-repeat press and release come first, like a held
        // key. The tests then expect a single action.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(target, nullptr);
        if (autoRepeatFirst) {
            QKeyEvent repeatPress(QEvent::KeyPress, qtKey, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(target, &repeatPress);
            QKeyEvent repeatRelease(QEvent::KeyRelease, qtKey, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(target, &repeatRelease);
        }
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }

    QWidget window;
    // There are 25 slots so the index equals the cart number; slot 0 stays null.
    std::array<QPushButton *, 25> carts{};
    RecordingEdit *edit = nullptr;
    std::unique_ptr<qv::HotkeyFilter> filter;
    // letras holds the layout code as keyLayoutFrom reads it. "1" selects Letters, so F5 is not a
    // cart key until a test sets "2".
    QString letras = "1";
    QString stopAllKey = "Esc";
    QStringList calls;
};

// In Letters, F5 passes to the edit untouched. In FunctionKeys it fires cart 5 once, and neither
// the press nor the release reaches the edit, including the auto-repeat pair.
TEST_F(KeyFilterTest, FunctionKeysFireCartsOnlyInTheirLayoutAndOtherwiseReachTheControl)
{
    edit->setFocus();
    tap(Qt::Key_F5);
    EXPECT_TRUE(calls.isEmpty());
    const QList<std::pair<QEvent::Type, int>> unchanged = {{QEvent::KeyPress, Qt::Key_F5},
                                                           {QEvent::KeyRelease, Qt::Key_F5}};
    EXPECT_EQ(edit->keys, unchanged);

    letras = "2";
    edit->keys.clear();
    tap(Qt::Key_F5, true); // held down: fires once, when let go
    EXPECT_EQ(calls, QStringList{"fire 5"});
    EXPECT_TRUE(edit->keys.isEmpty());

}

// After a cue, a video or a notice box the operator's next key still fires: the keys work
// in every window of the program, unless the control there types with them.
TEST_F(KeyFilterTest, KeysActInTheProgramsOtherWindowsExceptWhereAControlTypes)
{
    // A second top-level window; the filter must still act there because it is installed on the
    // application.
    QWidget other;
    auto *v = new QVBoxLayout(&other);
    auto *ok = new QPushButton("OK", &other);
    auto *field = new RecordingEdit;
    auto *list = new QListWidget(&other);
    list->addItems({"alpha", "bravo"});
    v->addWidget(ok);
    v->addWidget(field);
    v->addWidget(list);
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_EQ(QApplication::activeWindow(), &other);

    ok->setFocus();
    letras = "1";
    tap(Qt::Key_B);
    tap(Qt::Key_Z);
    letras = "2";
    tap(Qt::Key_F5);
    // In FunctionKeys, digit 3 gives 12 + 3 = 15, so the focused OK button does not keep the key.
    tap(Qt::Key_3);
    EXPECT_EQ(calls, (QStringList{"fire 2", QStringLiteral("player %1").arg(CartKeyAction::Pause1), "fire 5",
                                  "fire 15"}));

    // A text field and a list keep their letters and digits; function keys still fire.
    calls.clear();
    field->setFocus();
    tap(Qt::Key_3);
    list->setFocus();
    tap(Qt::Key_B);
    // The list gets B and the field gets 3 without any call, but F5 from the field still fires.
    EXPECT_TRUE(calls.isEmpty());
    const QList<std::pair<QEvent::Type, int>> typed = {{QEvent::KeyPress, Qt::Key_3}, {QEvent::KeyRelease, Qt::Key_3}};
    EXPECT_EQ(field->keys, typed);
    field->setFocus();
    tap(Qt::Key_F5);
    EXPECT_EQ(calls, QStringList{"fire 5"});

    // A question waiting for its answer keeps every key.
    calls.clear();
    QDialog question(&other);
    question.setModal(true);
    question.show();
    QApplication::setActiveWindow(&question);
    // Once the modal dialog is active, even a function key produces no call.
    tap(Qt::Key_F5);
    EXPECT_TRUE(calls.isEmpty());
}

// The stop-all key acts in every window of the program; Esc stays with a control that uses
// it (a text field, a list) and with a dialog, and another key can take its place.
TEST_F(KeyFilterTest, TheStopAllKeyActsEverywhereExceptWhereEscMeansSomething)
{
    // A non-modal dialog, so the cases can tell a dialog apart from modality.
    QDialog viewer; // a window of the program that is a dialog, not modal
    auto *close = new QPushButton("Close", &viewer);
    auto *list = new QListWidget(&window);
    list->addItems({"alpha", "bravo"});
    window.layout()->addWidget(list);
    struct Case {
        const char *where;
        QWidget *focus;
        QString key;
        int qtKey;
        bool stops;
    } cases[] = {
        {"a cart", carts[3], "Esc", Qt::Key_Escape, true},
        {"a text field", edit, "Esc", Qt::Key_Escape, false},
        {"the file list", list, "Esc", Qt::Key_Escape, false},
        {"a dialog", close, "Esc", Qt::Key_Escape, false},
        {"a dialog, another key", close, "F12", Qt::Key_F12, true},
        {"a text field, another key", edit, "F12", Qt::Key_F12, true},
        {"no key set", carts[3], "", Qt::Key_Escape, false},
    };
    // Each case activates the window that holds its focus widget, because the viewer dialog and
    // the main window are separate windows. The held-key tap checks that stop all fires once, not
    // once per event.
    for (const Case &c : cases) {
        calls.clear();
        stopAllKey = c.key;
        QWidget *win = c.focus->window();
        win->show();
        QApplication::setActiveWindow(win);
        c.focus->setFocus();
        tap(c.qtKey, true); // held: it acts once, when let go
        EXPECT_EQ(calls, c.stops ? QStringList{"stop all"} : QStringList{}) << c.where;
    }
}

// Ctrl+Z would otherwise be Pause1. With the modifier it must produce no call.
TEST_F(KeyFilterTest, CtrlWithALetterIsAShortcutNotACartKey)
{
    carts[7]->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(carts[7], &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(carts[7], &release);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(KeyFilterTest, ArrowsWalkFromTheFocusedCartAndPassElsewhere)
{
    // From cart 20, Right and Left give pointer 4 and pointer 12, and Up from cart 9 clicks page
    // 3, as in the arrowMove table.
    carts[20]->setFocus();
    tap(Qt::Key_Right);
    tap(Qt::Key_Left);
    carts[9]->setFocus();
    tap(Qt::Key_Up);
    EXPECT_EQ(calls, (QStringList{"pointer 4", "pointer 12", "page 3"}));

    calls.clear();
    edit->setText("abc");
    edit->setFocus();
    edit->setCursorPosition(3);
    // The cursor starts after "abc" at position 3. If the filter took Left, the cursor would stay
    // at 3.
    tap(Qt::Key_Left);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(edit->cursorPosition(), 2); // the edit had the key
}

TEST_F(KeyFilterTest, KeysOnAFocusedCartFireCartsAndWorkThePlayers)
{
    // In Letters, B fires cart 2, digit 3 fires 16 + 3 = 19, and Q is skipped without a call. Z
    // and T reach the players.
    carts[7]->setFocus();
    tap(Qt::Key_B);
    tap(Qt::Key_3);
    tap(Qt::Key_Q); // no meaning
    tap(Qt::Key_Z);
    tap(Qt::Key_T);
    EXPECT_EQ(calls, (QStringList{"fire 2", "fire 19", QStringLiteral("player %1").arg(CartKeyAction::Pause1),
                                  QStringLiteral("player %1").arg(CartKeyAction::Mic)}));
    // Letters typed into another control are only letters.
    calls.clear();
    edit->setFocus();
    tap(Qt::Key_B);
    EXPECT_TRUE(calls.isEmpty());
}

// --- the serial fader start ---

using Polled = qv::SerialTrigger::Polled;

// A scripted serial line. refuse makes open fail with a message, while a successful open clears
// unreadable. close records a port only if one was open, so a double close is not counted. cts
// gives nothing while unreadable and the line level otherwise.
class FakeLine : public qv::SerialLine {
public:
    bool open(const QString &port, QString *error) override
    {
        ++opens;
        lastPort = port;
        if (refuse) {
            *error = "Permission denied";
            return false;
        }
        opened = true;
        unreadable = false;
        return true;
    }
    void close() override
    {
        if (opened)
            closes << lastPort;
        opened = false;
    }
    bool isOpen() const override { return opened; }
    std::optional<bool> cts() const override
    {
        if (unreadable)
            return std::nullopt;
        return line;
    }

    bool opened = false, refuse = false, line = false, unreadable = false;
    int opens = 0;
    QString lastPort;
    QStringList closes;
};

// After a setting is applied, the first fall on the line is ignored and only later falls press.
// Rises never press. ledOn follows the line level at every poll.
TEST(SerialTrigger, OnlyFallsClickAndTheFirstAfterApplyingIsIgnored)
{
    FakeLine port;
    qv::SerialTrigger trigger(port);
    EXPECT_EQ(trigger.config_serial("1", "/dev/ttyUSB0"), qv::SerialTrigger::Applied::Opened);
    EXPECT_EQ(port.lastPort, "/dev/ttyUSB0");
    EXPECT_TRUE(trigger.ledVisible());

    // Line levels one poll after another, and whether that poll clicks.
    const std::pair<bool, bool> steps[] = {
        {false, false}, // no change
        {true, false},  // rise
        {false, false}, // first fall: ignored
        {false, false}, // no change
        {true, false},  // rise
        {false, true},  // second fall clicks
        {true, false}, {true, false}, {false, true},
    };
    for (const auto &[level, clicks] : steps) {
        port.line = level;
        EXPECT_EQ(trigger.poll(), clicks ? Polled::Press : Polled::Nothing) << level;
        EXPECT_EQ(trigger.ledOn(), level);
    }

    // Applying again keeps the port and ignores the next fall once more.
    EXPECT_EQ(trigger.config_serial("1", "/dev/ttyUSB0"), qv::SerialTrigger::Applied::AlreadyOpen);
    EXPECT_EQ(port.opens, 1);
    port.line = true;
    EXPECT_EQ(trigger.poll(), Polled::Nothing);
    port.line = false;
    EXPECT_EQ(trigger.poll(), Polled::Nothing);
    port.line = true;
    trigger.poll();
    port.line = false;
    EXPECT_EQ(trigger.poll(), Polled::Press);
}

TEST(SerialTrigger, SwitchedOffOrRefusedThePortIsClosedAndNothingClicks)
{
    FakeLine port;
    qv::SerialTrigger trigger(port);
    trigger.config_serial("1", "/dev/ttyS0");
    // "0" switches the trigger off, closing the port and hiding the LED. After that, line changes
    // produce nothing.
    EXPECT_EQ(trigger.config_serial("0", "/dev/ttyS0"), qv::SerialTrigger::Applied::Off);
    EXPECT_FALSE(port.opened);
    EXPECT_FALSE(trigger.ledVisible());
    for (bool level : {true, false, true, false}) {
        port.line = level;
        EXPECT_EQ(trigger.poll(), Polled::Nothing);
    }

    port.refuse = true;
    QString reason;
    // A refused open returns Failed and passes the line's reason back through the optional
    // out-parameter.
    EXPECT_EQ(trigger.config_serial("1", "/dev/ttyS9", &reason), qv::SerialTrigger::Applied::Failed);
    EXPECT_EQ(reason, "Permission denied");
    EXPECT_FALSE(trigger.ledVisible());
    const QString message = qv::serialPortMessage("/dev/ttyS9");
    EXPECT_TRUE(message.contains("\"trigger by serial port\"")) << message.toStdString();
    EXPECT_TRUE(message.contains("/dev/ttyS9"));
}

// The operator names another port while the old one is open: the new one is used from OK on.
TEST(SerialTrigger, AnotherPortNamedWhileOpenIsOpenedInsteadOfTheOldOne)
{
    FakeLine port;
    qv::SerialTrigger trigger(port);
    ASSERT_EQ(trigger.config_serial("1", "/dev/ttyS0"), qv::SerialTrigger::Applied::Opened);
    // Naming a new port while one is open closes the old port (recorded once in closes) and opens
    // the new one.
    EXPECT_EQ(trigger.config_serial("1", "/dev/ttyUSB0"), qv::SerialTrigger::Applied::Opened);
    EXPECT_EQ(port.closes, QStringList{"/dev/ttyS0"});
    EXPECT_EQ(port.lastPort, "/dev/ttyUSB0");
    EXPECT_TRUE(port.opened);
    EXPECT_EQ(trigger.portName(), "/dev/ttyUSB0");

    // A new port settles like any applied setting: its first fall does not click.
    port.line = true;
    trigger.poll();
    port.line = false;
    EXPECT_EQ(trigger.poll(), Polled::Nothing);
    port.line = true;
    trigger.poll();
    port.line = false;
    EXPECT_EQ(trigger.poll(), Polled::Press);

    // A new port that cannot be opened leaves none open.
    port.refuse = true;
    // The old port was already closed for the switch, so a refused new port leaves none open.
    EXPECT_EQ(trigger.config_serial("1", "/dev/ttyS7"), qv::SerialTrigger::Applied::Failed);
    EXPECT_FALSE(port.opened);
    EXPECT_FALSE(trigger.ledVisible());
}

// An adapter pulled while the contact holds CTS high: the line reads as nothing, not as a
// fall, so the control under the pointer is not pressed.
TEST(SerialTrigger, ALineThatCannotBeReadIsLostNotAFall)
{
    FakeLine port;
    qv::SerialTrigger trigger(port);
    trigger.config_serial("1", "/dev/ttyUSB0");
    // The first fall is the settling one, so this ends with the line high and past settling. A
    // naive reading of an unreadable line as low would therefore look like a fall.
    for (bool level : {true, false, true}) { // past the settling fall, the line high
        port.line = level;
        trigger.poll();
    }
    ASSERT_TRUE(trigger.ledOn());

    port.unreadable = true;
    // Lost closes the port and clears both LED states. Later polls give Nothing until the setting
    // is applied again.
    EXPECT_EQ(trigger.poll(), Polled::Lost);
    EXPECT_FALSE(port.opened);
    EXPECT_FALSE(trigger.ledVisible());
    EXPECT_FALSE(trigger.ledOn());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(trigger.poll(), Polled::Nothing);
    const QString message = qv::serialPortLostMessage("/dev/ttyUSB0");
    EXPECT_TRUE(message.contains("/dev/ttyUSB0")) << message.toStdString();

    // Plugged in again and applied: it works as a freshly opened port.
    EXPECT_EQ(trigger.config_serial("1", "/dev/ttyUSB0"), qv::SerialTrigger::Applied::Opened);
    EXPECT_TRUE(trigger.ledVisible());
}

// The real port on a line without modem signals (a pseudo-terminal): reading CTS fails
// there as it does on a pulled adapter, and must come back as unknown, not as low.
TEST(QtSerialLine, ALineWhoseSignalsCannotBeReadIsUnknownNotLow)
{
    // posix_openpt, grantpt, unlockpt and ptsname create a pseudo-terminal whose slave path can be
    // opened as a serial port. The pseudo-terminal has no modem signals.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    qv::QtSerialLine line;
    QString error;
    // Some systems will not open a pseudo-terminal as a serial port, so the test skips instead of
    // failing. The master is closed first so it is not left open.
    if (!line.open(slave, &error)) {
        ::close(master);
        GTEST_SKIP() << "the pseudo-terminal did not open as a serial port: " << error.toStdString();
    }
    // While open, the unreadable CTS must come back empty. After close, the expected reading is
    // false, not empty.
    EXPECT_EQ(line.cts(), std::nullopt);
    line.close();
    EXPECT_FALSE(line.isOpen());
    EXPECT_EQ(line.cts(), std::optional<bool>(false));
    ::close(master);
}

} // namespace
