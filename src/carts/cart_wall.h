#pragma once
// The cart wall: six pages of 24 carts, what each visible cart shows, the selection,
// the modes, the page switch, the total and the finish-time forecast, and loading and
// saving pages as script files. Players mark the carts they hold through markCart().
// Widgets render `carts()` and `pageButtons()` and call the handlers.
#include "carts/changed_on_disk.h"
#include "carts/cart_colours.h"
#include "carts/cart_page.h"
#include "carts/cart_row.h"
#include "carts/item_countdown.h"
#include "core/clock.h"
#include "core/file_verdict.h"
#include "core/operator_dialogs.h"
#include "core/settings.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace qv {

inline constexpr int kPages = 6;

// What one visible cart position shows.
struct CartView {
    QString caption;
    qint32 colour = kDesignedCartColour;           // button colour
    qint32 flatBorderColour = kDesignedCartColour; // the cart's own colour, restored on paint
    qint32 fontColour = clNavy;
    qint32 panelColour = clBtnFace; // number panel: state of the cart
    QString duration = QStringLiteral("00:00");
    bool finishVisible = false;
    QString finishText;
    qint32 finishColour = kDesignedCartColour;
    QString hint = QStringLiteral("1 click para reproduzir o áudio.");
    ItemTime time; // while a player plays the cart: its time left and ending-soon state
    QString damage; // why the background check holds the cart's file damaged; empty: not known so
    QString loudness; // what the check measured of its loudness, or that it did not yet; empty: no audio file
};

struct PageButtonView {
    QString caption;
    bool flat = false;
    qint32 colour = kPageButtonColour;
    qint32 fontColour = clWhite;
};

// What a main channel holds: cart 0 means the channel is free.
struct ChannelSlot {
    int cart = 0;
    int page = 0;
    qint32 colour = 0;
};

class CartWall : public QObject {
    Q_OBJECT
public:
    // `cfg` is the main window's live settings; the wall reads it at the moment of use.
    CartWall(const AppSettings &cfg, IClock &clock, IOperatorDialogs &dialogs, QString settingsFile,
             QObject *parent = nullptr);

    // --- what other parts tell the wall ---
    bool autoOn = false;                              // the AUTO box
    std::function<bool(int channel)> channelHasStream; // channel 1 or 2 holds an open stream
    std::function<QString(int cart)> stillPlayingText; // msg101 + cart + msg102
    // The question a save asks when another studio changed the file; unset: English texts.
    std::function<ChangedOnDiskTexts()> changedOnDiskTexts;
    std::function<void(const QString &path)> cueFile;  // hand a cart's file (maybe empty) to the cue player
    // What the background check knows of a file now; asking queues a check when it knows
    // nothing current. Unset: no check, no damaged mark, no loudness.
    std::function<FileVerdict(const QString &path)> checkFile;

    // --- wall state ---
    int page = 1;
    int cur_cart = 1;
    std::array<int, kPages + 1> select_cart{};        // [1..6]
    std::array<QString, kPages + 1> nome_selecao;     // [1..6]
    std::array<ChannelSlot, 3> canal{};               // [1..2]
    int cart_ch1 = 1;
    int cart_ch2 = 1;
    qint32 oldcolor1 = clBtnFace;
    qint32 oldcolor2 = clBtnFace;
    QString script_dir;
    bool ejectMode = false, colourMode = false, cueMode = false;
    // The colour button shows its mode (shading, hand cursor) only when it was pressed: a
    // right click on a number panel switches the mode on without them.
    bool colourModeShown = false;
    int px_color = 0;
    double tempo_total = 0;
    QString lbl_total = QStringLiteral("00:00:00");
    std::array<bool, 3> calculando_timefinished{}; // [1..2]

    PageTable &table(int p) { return tables_[p]; }
    const PageTable &table(int p) const { return tables_[p]; }
    PageTable &shownTable() { return tables_[page]; }
    CartRow row(int n) const { return readCartRow(tables_[page], n); }

    CartView &cart(int n) { return carts_[n]; }
    const CartView &cart(int n) const { return carts_[n]; }
    const PageButtonView &pageButton(int p) const { return pageButtons_[p]; }

    // --- operations (names as the rest of the program calls them) ---
    void muda_pagina(int nova_pag);
    void atualiza_total();
    // Fills the finish-time fields from cart n, of which `elapsed` ms have played;
    // returns the forecast total (the running total of the last cart).
    double calcula_timefinished(int n, double elapsed);
    int procura_primeiro_cheio() const;
    // The cart after n in play order: empty carts are skipped unless the sequence stops
    // at them; after 24 empty candidates in a row, n itself.
    int next_cart(int n) const;
    void limpa_grid();

    // The selection and the modes.
    void ncart_1Click(int n);
    void ncart_1MouseUp(int n);       // right button
    void lbl_duracao_1MouseUp(int n); // right button
    void bt_cart1MouseMove(int n);
    void bt_ejectClick();
    void bt_colorClick();
    void bt_cueClick();
    void bt_corpadraoClick();
    void bt_mudacorfundo();
    void bt_mudacorfonte();

    // Pages and script files.
    bool Carrega_roteiro(const QString &pasta_rot);
    bool OpenPlaylist2(const QString &rotname);
    void bt_newClick();
    void bt_openClick();
    // What Open does once the file is chosen (also for a file named on the command line):
    // the file becomes the shown page and the page the settings bring back at start; refused
    // while a cart of the shown page plays.
    bool openScript(const QString &file);
    void bt_saveasClick();
    void bt_saveClick();
    // Saves page p to its script, or asks where first when it has none; false when it was
    // not saved (cancelled or not written, which the operator is told).
    bool savePage(int p);
    bool savePageAs(int p);

    // Pages whose carts differ from the script they were loaded from or saved to (an empty
    // page without a script: from an empty page), and how the operator knows each page.
    bool pageChanged(int p) const;
    QList<int> changedPages() const;
    QString pageName(int p) const;

    // One step back over the last New, eject or drop over a full cart. Carts a player holds
    // now are left as they are. False when there is nothing to undo.
    bool undo();
    bool canUndo() const { return undo_.has_value(); }
    QString undoText() const; // what the undo would take back, for its button
    // Called just before a change that empties or replaces carts of the shown page.
    void rememberForUndo(const QString &what);
    void SaveDadosPage(int pagina, const QString &pasta);
    // Loads the pages named in the settings; false when one could not be read
    // (the pages after it are then not loaded, as the operator is told).
    bool LoadDadosPages();

    // Players: mark the cart a channel holds with its state colour (clRed, clYellow),
    // when its page is shown.
    void markCart(int channel, qint32 colour);
    // A channel let its cart go: panel idle, button back to `oldcolor`, when its page is shown.
    void releaseCart(int channel, qint32 oldcolor);
    // A player's item time, shown on its cart when the cart's page is shown; cartTimeChanged
    // only when what the cart shows changes.
    void setItemTime(int channel, const ItemTime &time);
    // True when a channel plays (or holds) a cart of the shown page.
    bool shownPageBusy() const;
    // The check of `path` ended: the shown carts holding it show what it found.
    void fileChecked(const QString &path);
    // What the check shows may read differently (the loudness settings changed): every cart
    // shown looks again.
    void refreshChecks();
    // Cart n of the shown page was filled or emptied: what is known of its file, a check queued if nothing.
    void lookAtCart(int n);

signals:
    void changed();
    void cartTimeChanged(int n);

private:
    bool loadScript(const QString &path, bool emptyFirst, std::initializer_list<int> footerColumns);
    bool refuseWhileShownPagePlays();
    void paintCart(int n, qint32 fallbackColour);
    // The damage and loudness the check knows of row r's file, into v.
    void showCheck(CartView &v, const CartRow &r) const;
    void setPanelIdleUnlessMarked(int n);
    bool reserved(qint32 colour) const { return colour == clRed || colour == clYellow; }
    void applyModeOn();
    void applyModeOff();
    void emptyShownCart(int n);
    void selectOnly(int n);
    void setPageCaption(int p);
    void refreshPageButtons();
    void markPageSaved(int p);
    // The page's file read again, unless one of its carts is on air; false when it was not.
    bool reloadPage(int p);
    // The cart of page p on air, 0 when none.
    int cartOnAirOfPage(int p) const;

    struct UndoStep {
        int page = 0;
        PageTable table;
        QString script;
        QStringList saved; // the page's saved carts then
        QString what;
    };
    std::optional<UndoStep> undo_;
    std::array<QStringList, kPages + 1> savedCarts_;
    // What each page's script file held when it was loaded or saved here; empty: unknown.
    std::array<QByteArray, kPages + 1> loadedStamp_;

    const AppSettings &cfg_;
    IClock &clock_;
    IOperatorDialogs &dialogs_;
    QString settingsFile_;
    std::array<PageTable, kPages + 1> tables_;
    std::array<CartView, kCartsPerPage + 1> carts_;
    std::array<PageButtonView, kPages + 1> pageButtons_;
    QString designedColourText_;
};

} // namespace qv
