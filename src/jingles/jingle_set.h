#pragma once
// The jingle set: the 18 buttons of the pad as a table of the cart-page shape (row n is
// button n), each button's caption and colour, and the set file it came from. Sets are
// script files read and written by the same code as pages; a set on disk changes only by
// "Save as", whatever is dropped, moved or coloured on the pad meanwhile.
#include "carts/cart_row.h"
#include "carts/changed_on_disk.h"
#include "core/file_verdict.h"
#include "core/operator_dialogs.h"
#include "core/settings.h"

#include <QObject>
#include <array>

namespace qv {

inline constexpr int kJingles = 18;
// Red 64, green 159, blue 255: an empty or uncoloured jingle button.
inline constexpr qint32 kJingleColour = 16752448;

struct JingleButtonView {
    QString caption;
    qint32 colour = kJingleColour;
    QString damage; // why the background check holds its file damaged; empty: not known so
    QString loudness; // what the check measured of its loudness, or that it did not yet; empty: no file
};

class JingleSet : public QObject {
    Q_OBJECT
public:
    // `cfg` holds `jinglesize` and the scripts folder; `settingsFile` keeps `pagejingle`.
    JingleSet(AppSettings &cfg, IOperatorDialogs &dialogs, QString settingsFile, QObject *parent = nullptr);

    // Number of the jingle on air (0: none); the set never takes that button away.
    std::function<int()> playingIndex;
    std::function<QString(int jingle)> stillPlayingText; // msg101 + number + msg102
    // The question a save asks when another studio changed the set's file; unset: English.
    std::function<ChangedOnDiskTexts()> changedOnDiskTexts;
    // What the background check knows of a file now (asking queues a check); unset: no marks.
    std::function<FileVerdict(const QString &path)> checkFile;

    QString selecao_jingles; // the current set file; empty if none
    QString dir_jingles;     // the folder of the set last loaded or saved; empty: the scripts folder
    QString tabHint;         // the jingle tab's hint: the set's file name

    PageTable &table() { return asg7_jingle_; }
    const PageTable &table() const { return asg7_jingle_; }
    CartRow row(int n) const { return readCartRow(asg7_jingle_, n); }
    JingleButtonView &button(int n) { return buttons_[n]; }
    const JingleButtonView &button(int n) const { return buttons_[n]; }
    bool isEmpty(int n) const { return buttons_[n].caption.isEmpty(); }
    // Its file is missing: the caption starts with "<NOK> ".
    bool isNok(int n) const { return buttons_[n].caption.mid(1, 3) == QLatin1String("NOK"); }
    int jinglesize() const { return cfg_.jinglesize; }

    // False (after telling the operator) when the file could not be read.
    bool Carrega_Jingles(const QString &pasta_jingles);
    // The set named by `pagejingle` in the settings, if any.
    void loadAtStart();
    void bt_jinglenewClick();
    void bt_jingleopenClick();
    void bt_jinglesaveasClick();
    void Font_maior_jingleClick() { changeFont(+2); }
    void Font_menor_jingleClick() { changeFont(-2); }

    // Button n emptied as an eject does it; its colour stays.
    void clearButton(int n);
    // Writes a loaded jingle into row n: columns 2, 3, 4, 6, 7, 8 from `r`, 0 := n, 1 := "M";
    // the colour column stays.
    void putRow(int n, const CartRow &r, const QString &caption);
    void setColour(int n, qint32 colour);
    // The check of `path` ended: the buttons holding it show what it found.
    void fileChecked(const QString &path);
    // Every button looks at what the check knows again (the loudness settings changed).
    void refreshChecks();

signals:
    void changed();

private:
    // Where the open and save dialogs start: the current set's folder, else dir_jingles.
    QString dialogFolder() const;
    void storePagejingle(const QString &path);
    void changeFont(int delta);
    // The set's file read again, unless a jingle is on air; false when it was not.
    bool reloadSet();
    // The damage and loudness the check knows of button n's file, into its view.
    void showCheck(int n, JingleButtonView &v) const;
    int playing() const { return playingIndex ? playingIndex() : 0; }

    AppSettings &cfg_;
    IOperatorDialogs &dialogs_;
    QString settingsFile_;
    PageTable asg7_jingle_;
    std::array<JingleButtonView, kJingles + 1> buttons_{};
    QByteArray loadedStamp_; // what the set's file held when loaded or saved here
};

// A jingle button's caption for a file: "[duration] " and the file name without its
// extension, or with `use_tag` "1" the title ("title-artist" with an artist); '&' doubled.
QString jingleCaption(const QString &durationText, const QString &useTag, const QString &title,
                      const QString &artist, const QString &fileName);

} // namespace qv
