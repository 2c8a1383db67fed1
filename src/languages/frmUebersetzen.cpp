/*
 * Editor window for translating the built-in texts into one language. A TranslationModel holds the
 * entries. showEntry copies one entry into the widgets, and any later edit marks it dirty. Every
 * move, language change or close goes through saveCurrent, which checks the text width and the
 * placeholders, writes through the model, and blocks the move when the user declines or the write
 * fails. Function keys and Ctrl shortcuts are caught by an event filter on every child widget, so
 * they work wherever the focus is. StartTranslationEditor opens the window only when a translation
 * language is configured and its language file can be made.
 */
#include "languages/frmUebersetzen.h"

#include "languages/LanguageGui.h"
#include "languages/frmSuchen.h"
#include "languages/mLanguageText.h"
#include "store/Settings.h"
#include "ui/MessageBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace
{
// Separator between the German and the English half of each message built by bilingual.
const QString kBreak2 = QStringLiteral("\n\n");

QString bilingual(const char *german, const char *english)
{
    return QString::fromUtf8(german) + kBreak2 + QString::fromUtf8(english);
}

// Read-only, and it never takes focus, so Tab skips the counters.
QLineEdit *counterBox(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(70);
    return e;
}

// Tab moves to the next field instead of inserting a tab character, so Tab never gets into a saved
// translation.
QPlainTextEdit *textBox(QWidget *parent, const char *name, bool readOnly)
{
    auto *e = new QPlainTextEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    e->setTabChangesFocus(true);
    e->setMinimumHeight(60);
    return e;
}
} // namespace

frmUebersetzen::frmUebersetzen(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmUebersetzen"));
    setWindowTitle(QStringLiteral("Glykodo - Übersetzung / Translation"));

    m_cboSprache = new QComboBox(this);
    m_cboSprache->setObjectName(QStringLiteral("cboSprache"));
    m_lblBezeichnung6 = new QLabel(this);
    m_lblBezeichnung6->setObjectName(QStringLiteral("lblBezeichnung_6"));
    m_lblID = new QLabel(this);
    m_lblID->setObjectName(QStringLiteral("lblID"));
    // Clickable: the event filter turns a mouse release on this label into JumpToId.
    m_lblID->setCursor(Qt::PointingHandCursor);
    m_lblID->setToolTip(QStringLiteral("Zu ID springen / Go to ID (Ctrl+G)"));
    m_lblID->installEventFilter(this);

    m_txtDeutsch = textBox(this, "txtDeutsch", true);
    m_txtEnglisch = textBox(this, "txtEnglisch", true);
    m_txtDrittsprache = textBox(this, "txtDrittsprache", false);
    m_chkReview = new QCheckBox(QStringLiteral("Wiedervorlage / Review"), this);
    m_chkReview->setObjectName(QStringLiteral("chkReview"));
    m_chkTextbreite = new QCheckBox(QStringLiteral("Textbreiten nicht melden"), this);
    m_chkTextbreite->setObjectName(QStringLiteral("chkTextbreite"));
    m_pbTextbreite = new QProgressBar(this);
    m_pbTextbreite->setObjectName(QStringLiteral("pbTextbreite"));
    m_pbTextbreite->setRange(0, 100);
    m_pbTextbreite->setTextVisible(false);
    m_pbTextbreite->setMaximumHeight(10);

    m_cboType = new QComboBox(this);
    m_cboType->setObjectName(QStringLiteral("cboType"));
    // The empty first item stands for "no type"; showEntry and paste fall back to index 0 through
    // qMax when findText fails.
    m_cboType->addItem(QString());
    m_cboType->addItems(TranslationModel::Types());
    m_cmdTypeHelp = new QPushButton(QStringLiteral("?"), this);
    m_cmdTypeHelp->setObjectName(QStringLiteral("cmdTypeHelp"));
    m_cmdTypeHelp->setMaximumWidth(30);
    m_txtBemerkung = textBox(this, "txtBemerkung", false);
    m_txtBemerkung->setMaximumHeight(60);
    m_cmdCopy = new QPushButton(QStringLiteral("c"), this);
    m_cmdCopy->setObjectName(QStringLiteral("cmdCopy"));
    m_cmdCopy->setMaximumWidth(30);
    m_cmdPaste = new QPushButton(QStringLiteral("p"), this);
    m_cmdPaste->setObjectName(QStringLiteral("cmdPaste"));
    m_cmdPaste->setMaximumWidth(30);

    m_txtAnzahlGesamt = counterBox(this, "txtAnzahlGesamt");
    m_txtAnzahlUebersetzt = counterBox(this, "txtAnzahlUebersetzt");
    m_txtAnzahlRest = counterBox(this, "txtAnzahlRest");
    m_txtAnzahlReview = counterBox(this, "txtAnzahlReview");
    m_txtAnzahlWorteFehlend = counterBox(this, "txtAnzahlWorteFehlend");
    m_txtAnzahlCompleted = counterBox(this, "txtAnzahlCompleted");

    // Button captions name the key that does the same.
    struct Nav {
        const char *caption;
        const char *tip;
    };
    // The connections and the row layout below refer to positions in this array, not to captions.
    // Reordering the array means updating both.
    const Nav nav[11] = {
        {"F4", "Erster Text / First text"},
        {"F5", "Vorheriger Text / Previous text"},
        {"F9", "Nächster Text / Next text"},
        {"F10", "Letzter Text / Last text"},
        {"? (F8)", "Hilfe / Help"},
        {"Schließen / Close", "Editor schließen / Close the editor"},
        {"F11", "Speichern / Save"},
        {"EN >>", "Englischen Text übernehmen (Wiedervorlage) / Copy the English text (review)"},
        {"F6", "Vorheriger offener Text / Previous open text"},
        {"F7", "Nächster offener Text / Next open text"},
        {"Strg+F", "Suchen / Find (F3: weitersuchen / find next)"}};
    QPushButton *buttons[11];
    for (int i = 0; i < 11; ++i) {
        buttons[i] = new QPushButton(QString::fromUtf8(nav[i].caption), this);
        buttons[i]->setObjectName(QStringLiteral("cmdNav_%1").arg(i));
        buttons[i]->setToolTip(QString::fromUtf8(nav[i].tip));
        // Clicking a button leaves the focus in the translation box.
        buttons[i]->setFocusPolicy(Qt::NoFocus);
    }
    connect(buttons[0], &QPushButton::clicked, this, &frmUebersetzen::First);
    connect(buttons[1], &QPushButton::clicked, this, &frmUebersetzen::Previous);
    connect(buttons[2], &QPushButton::clicked, this, &frmUebersetzen::Next);
    connect(buttons[3], &QPushButton::clicked, this, &frmUebersetzen::Last);
    connect(buttons[4], &QPushButton::clicked, this, &frmUebersetzen::ShowHelp);
    connect(buttons[5], &QPushButton::clicked, this, &QWidget::close);
    connect(buttons[6], &QPushButton::clicked, this, &frmUebersetzen::SaveOnly);
    connect(buttons[7], &QPushButton::clicked, this, &frmUebersetzen::CopyEnglish);
    connect(buttons[8], &QPushButton::clicked, this, &frmUebersetzen::PreviousOpen);
    connect(buttons[9], &QPushButton::clicked, this, &frmUebersetzen::NextOpen);
    connect(buttons[10], &QPushButton::clicked, this, &frmUebersetzen::OpenFind);

    // Layout
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(m_cboSprache, 1);
    top->addWidget(m_lblBezeichnung6, 1);
    top->addWidget(m_lblID);
    layout->addLayout(top);
    auto *texts = new QGridLayout;
    texts->addWidget(new QLabel(QStringLiteral("Deutsch / German"), this), 0, 0);
    texts->addWidget(m_txtDeutsch, 1, 0);
    texts->addWidget(new QLabel(QStringLiteral("Englisch / English"), this), 0, 1);
    texts->addWidget(m_txtEnglisch, 1, 1);
    auto *translationLabel = new QLabel(QStringLiteral("Ü&bersetzung / Translation"), this);
    translationLabel->setBuddy(m_txtDrittsprache);
    texts->addWidget(translationLabel, 2, 0, 1, 2);
    texts->addWidget(m_txtDrittsprache, 3, 0, 1, 2);
    texts->addWidget(m_pbTextbreite, 4, 0, 1, 2);
    layout->addLayout(texts, 1);
    auto *flags = new QHBoxLayout;
    flags->addWidget(m_chkReview);
    flags->addWidget(m_chkTextbreite);
    flags->addStretch();
    layout->addLayout(flags);
    auto *meta = new QGridLayout;
    meta->addWidget(new QLabel(QStringLiteral("Typ / Type"), this), 0, 0);
    meta->addWidget(m_cboType, 0, 1);
    meta->addWidget(m_cmdTypeHelp, 0, 2);
    meta->addWidget(m_cmdCopy, 0, 3);
    meta->addWidget(m_cmdPaste, 0, 4);
    meta->addWidget(new QLabel(QStringLiteral("Bemerkung / Remark"), this), 1, 0);
    meta->addWidget(m_txtBemerkung, 1, 1, 1, 4);
    layout->addLayout(meta);
    auto *counts = new QGridLayout;
    const std::pair<const char *, QLineEdit *> counterRows[] = {
        {"Gesamt / Total", m_txtAnzahlGesamt},
        {"Übersetzt / Translated", m_txtAnzahlUebersetzt},
        {"Rest / Left", m_txtAnzahlRest},
        {"Wiedervorlage / Review", m_txtAnzahlReview},
        {"Fehlende Worte / Missing words", m_txtAnzahlWorteFehlend},
        {"Fertig / Completed", m_txtAnzahlCompleted}};
    int col = 0;
    for (const auto &[caption, box] : counterRows) {
        counts->addWidget(new QLabel(QString::fromUtf8(caption), this), 0, col);
        counts->addWidget(box, 1, col);
        ++col;
    }
    layout->addLayout(counts);
    auto *navRow = new QHBoxLayout;
    // Shown order: first, previous, previous open, next open, next, last, save, EN copy, find,
    // help, close.
    for (int i : {0, 1, 8, 9, 2, 3, 6, 7, 10, 4, 5})
        navRow->addWidget(buttons[i]);
    layout->addLayout(navRow);

    // Each keystroke marks the entry dirty and redraws the width bar.
    connect(m_txtDrittsprache, &QPlainTextEdit::textChanged, this, [this] {
        setDirty();
        updateWidth();
    });
    connect(m_chkReview, &QCheckBox::toggled, this, [this] { setDirty(); });
    connect(m_cboType, &QComboBox::currentTextChanged, this, [this] { setDirty(); });
    connect(m_txtBemerkung, &QPlainTextEdit::textChanged, this, [this] { setDirty(); });
    // activated fires only for user choices. setCurrentIndex in SpracheUebersetzen does not
    // trigger it, so that method calls chooseLanguage itself.
    connect(m_cboSprache, qOverload<int>(&QComboBox::activated), this, &frmUebersetzen::chooseLanguage);
    connect(m_cmdTypeHelp, &QPushButton::clicked, this, [this] {
        MessageBox::information(
            this,
            bilingual(
                "Der Typ soll zeigen, wo Sie die Übersetzung finden können. Dies ist nur eine Stelle, der "
                "Text "
                "könnte aber an mehreren Stellen auftauchen! Texte für Popup-Messages sind für die "
                "Textbreite "
                "rel. unkritisch!",
                "The type shall give you an idea where to find the translated phrase. It's just ONE "
                "ocurrance, "
                "there could be further places! Terms for Popup-Messages are not very textwidth-critical!"));
    });
    // m_clipboard is a string inside the editor, not the system clipboard. It holds the type and
    // the remark joined by a tab.
    connect(m_cmdCopy, &QPushButton::clicked, this, [this] {
        m_clipboard = m_cboType->currentText() + QLatin1Char('\t') + m_txtBemerkung->toPlainText();
    });
    connect(m_cmdPaste, &QPushButton::clicked, this, [this] {
        if (m_clipboard.isEmpty())
            return;
        const QString type = m_clipboard.section(QLatin1Char('\t'), 0, 0);
        // Section 1 onward takes everything after the first tab, so a remark that contains tabs
        // comes back whole. An unknown type yields -1 from findText and falls back to the empty
        // item.
        const QString remark = m_clipboard.section(QLatin1Char('\t'), 1);
        m_cboType->setCurrentIndex(qMax(0, m_cboType->findText(type)));
        m_txtBemerkung->setPlainText(remark);
    });

    // Maintainer mode decides whether the metadata can be edited.
    m_maintainer = MaintainerMode();
    m_cboType->setEnabled(m_maintainer);
    m_txtBemerkung->setReadOnly(!m_maintainer);
    if (!m_maintainer) {
        // The read-only remark is drawn on the window colour.
        QPalette p = m_txtBemerkung->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Window));
        m_txtBemerkung->setPalette(p);
    }
    m_cmdCopy->setVisible(m_maintainer);
    m_cmdPaste->setVisible(m_maintainer);
    m_chkTextbreite->setVisible(m_maintainer);

    // The editor's keys work wherever the focus is, even over keys a child would use itself
    // (F4 opens a combo box's list otherwise).
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    ApplyLanguageFont(this);
    resize(760, 600);
}

bool frmUebersetzen::handleKey(const QKeyEvent *event)
{
    // The keypad flag is removed so keys reached through the keypad count as unmodified. Ctrl+F
    // and Ctrl+G are checked first; any other modifier lets the key through.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_F) {
        OpenFind();
        return true;
    }
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_G) {
        JumpToId();
        return true;
    }
    if (mods != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_F3:
        // An empty text makes Find repeat the last search from the entry after the current one.
        Find(QString(), true);
        return true;
    case Qt::Key_F4:
        First();
        return true;
    case Qt::Key_F5:
        Previous();
        return true;
    case Qt::Key_F6:
        PreviousOpen();
        return true;
    case Qt::Key_F7:
        NextOpen();
        return true;
    case Qt::Key_F8:
        ShowHelp();
        return true;
    case Qt::Key_F9:
        Next();
        return true;
    case Qt::Key_F10:
        Last();
        return true;
    case Qt::Key_F11:
        SaveOnly();
        return true;
    default:
        return false;
    }
}

void frmUebersetzen::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

// The first argument starting with "Translate:" (any case) decides. If its code is invalid, the
// result is empty and later arguments are not tried. For example, "translate: en " yields "EN".
QString frmUebersetzen::TranslateCodeFromArguments(const QStringList &arguments)
{
    const QString prefix = QStringLiteral("Translate:");
    for (const QString &a : arguments) {
        if (a.startsWith(prefix, Qt::CaseInsensitive)) {
            const QString code = a.mid(prefix.size()).trimmed().toUpper();
            return IsValidLanguageCode(code) ? code : QString();
        }
    }
    return {};
}

// An empty result disables the editor (see StartTranslationEditor).
QString frmUebersetzen::ConfiguredTranslationLanguage()
{
    const QString code =
        ReadSetting(QStringLiteral("Glykodo"), QStringLiteral("Translation"), QStringLiteral("Language"))
            .trimmed()
            .toUpper();
    return IsValidLanguageCode(code) ? code : QString();
}

int frmUebersetzen::currentId() const
{
    // 0 when no entry is shown.
    return (m_index >= 0 && m_index < m_model.count()) ? m_model.entry(m_index).id : 0;
}

void frmUebersetzen::SpracheUebersetzen(const QString &code)
{
    const QString c = code.trimmed().toUpper();
    if (!IsValidLanguageCode(c))
        return;
    // Stored before chooseLanguage, which derives the code again from the combo text.
    m_code = c;
    fillLanguageList();
    int found = -1;
    for (int i = 0; i < m_cboSprache->count(); ++i)
        if (m_cboSprache->itemData(i).toString() == c)
            found = i;
    if (found < 0) {
        m_cboSprache->addItem(c + QStringLiteral(" - ???"), c);
        found = m_cboSprache->count() - 1;
    }
    m_cboSprache->setCurrentIndex(found);
    chooseLanguage(found);
}

void frmUebersetzen::fillLanguageList()
{
    // Guarded so that the calls from SpracheUebersetzen and from showEvent add the languages only
    // once.
    if (m_listFilled)
        return;
    m_listFilled = true;
    for (const AvailableLanguage &lang : AvailableLanguages())
        m_cboSprache->addItem(lang.code + QStringLiteral(" - ") +
                                  (lang.name.isEmpty() ? QStringLiteral("???") : lang.name),
                              lang.code);
}

void frmUebersetzen::chooseLanguage(int comboIndex)
{
    if (comboIndex < 0)
        return;
    // Pending edits are saved first. If the save is refused, the old language stays loaded.
    if (m_dirty && !saveCurrent())
        return;
    const QString entryText = m_cboSprache->itemText(comboIndex);
    const QString code = entryText.left(2).trimmed().toUpper();
    const qsizetype dash = entryText.indexOf(QStringLiteral(" - "));
    const QString name = dash >= 0 ? entryText.mid(dash + 3) : QString();
    QString error;
    if (!m_model.load(code, &error)) {
        MessageBox::critical(this, QStringLiteral("Error while initializing: ") + error);
        return;
    }
    m_code = code;
    // A non-zero character set switches the translation box to the installed Arial family and is
    // kept as the box's "charSet" property.
    const int charSet = LanguageFileCharSet(code);
    m_txtDrittsprache->setProperty("charSet", charSet);
    if (charSet != 0) {
        QFont f = m_txtDrittsprache->font();
        f.setFamily(InstalledFontFamily(QStringLiteral("Arial")));
        m_txtDrittsprache->setFont(f);
    }
    m_lblBezeichnung6->setText(name + QStringLiteral(" translation"));
    updateCounters();
    const TranslationCounters c = m_model.counters();
    // When nothing is open, the current position is kept, clamped into range (an m_index of -1
    // becomes 0). Otherwise the view goes to the next open entry after the current one.
    if (c.rest == 0 && c.review == 0) {
        showEntry(qBound(0, m_index, m_model.count() - 1));
    } else {
        const int next = m_model.nextOpen(m_index < 0 ? -1 : m_index);
        showEntry(next >= 0 ? next : 0);
    }
}

void frmUebersetzen::showEntry(int index)
{
    if (index < 0 || index >= m_model.count())
        return;
    // The widgets are filled while m_loading is set. m_dirty is cleared afterwards, so the change
    // signals fired by setPlainText and setChecked leave a freshly shown entry clean.
    m_loading = true;
    m_index = index;
    const TranslationEntry &e = m_model.entry(index);
    m_txtDeutsch->setPlainText(e.german);
    // Left blank when translating into English, since the reference would repeat the translation's
    // language.
    m_txtEnglisch->setPlainText(m_code == QLatin1String("EN") ? QString() : e.english);
    m_txtDrittsprache->setPlainText(e.translation);
    m_chkReview->setChecked(e.review);
    m_lblID->setText(QStringLiteral("ID=") + QString::number(e.id));
    const QString type = m_model.typeOf(e.id);
    int t = m_cboType->findText(type);
    // A type from the data that is not in the list is added, so it can still be shown and saved
    // unchanged.
    if (t < 0 && !type.isEmpty()) {
        m_cboType->addItem(type);
        t = m_cboType->count() - 1;
    }
    m_cboType->setCurrentIndex(qMax(0, t));
    m_txtBemerkung->setPlainText(m_model.remarkOf(e.id));
    m_loading = false;
    m_dirty = false;
    updateWidth();
    m_txtDrittsprache->setFocus();
    // The cursor is placed at the end, ready to continue typing.
    m_txtDrittsprache->moveCursor(QTextCursor::End);
}

void frmUebersetzen::updateCounters()
{
    const TranslationCounters c = m_model.counters();
    m_txtAnzahlGesamt->setText(QString::number(c.total));
    m_txtAnzahlUebersetzt->setText(QString::number(c.translated));
    m_txtAnzahlRest->setText(QString::number(c.rest));
    m_txtAnzahlReview->setText(QString::number(c.review));
    m_txtAnzahlWorteFehlend->setText(QString::number(c.missingWords));
    m_txtAnzahlCompleted->setText(QString::number(c.completedPercent) + QLatin1Char('%'));
}

// Width of the translation as a percent of the German text's width, both measured in the window's
// font. German 200 px and translation 230 px give 115.
double frmUebersetzen::widthRatio() const
{
    const QFontMetricsF fm(font());
    const double german = fm.horizontalAdvance(m_txtDeutsch->toPlainText());
    if (german <= 0)
        return 0; // nothing to compare with (the credit line has no German text)
    return fm.horizontalAdvance(m_txtDrittsprache->toPlainText()) / german * 100.0;
}

void frmUebersetzen::updateWidth()
{
    const double r = widthRatio();
    // The bar shows the ratio minus 5, clamped to 0..100, so it is full from 105% on, the limit
    // saveCurrent checks. The tooltip shows the unshifted value. A ratio of 80 shows a bar of 75
    // and "80%".
    m_pbTextbreite->setValue(qBound(0, int(std::lround(r - 5)), 100));
    m_pbTextbreite->setToolTip(QString::number(std::lround(r)) + QLatin1Char('%'));
}

bool frmUebersetzen::saveCurrent(bool force)
{
    // Having nothing to save counts as success, so callers can move on. force (SaveOnly) writes
    // even without edits.
    if (m_index < 0 || m_index >= m_model.count())
        return true;
    if (!m_dirty && !force)
        return true;
    const QString translation = m_txtDrittsprache->toPlainText().trimmed();
    const TranslationEntry &e = m_model.entry(m_index);
    // The width warning appears only when neither the review flag nor "don't report widths" is
    // checked. Any answer but Yes cancels the save.
    if (widthRatio() > 105 && !m_chkReview->isChecked() && !m_chkTextbreite->isChecked()) {
        const auto answer = MessageBox::question(
            this,
            bilingual("Die Übersetzung ist breiter als der Ausgangstext. Soll der Text ohne Wiedervorlage "
                      "gespeichert "
                      "werden? (Bitte prüfen Sie ggf., ob er noch im Programm vollständig angezeigt wird).",
                      "The textwidth of the translation is bigger than the textwidth of the original "
                      "message. Do you "
                      "really want it to be saved without checking it for review? (You should check if the "
                      "translation could be displayed completely on the appropriate screen)."));
        if (answer != QMessageBox::Yes)
            return false;
    }
    // An empty translation skips the placeholder check, so an entry can be cleared. Otherwise the
    // counts must match the German text.
    if (!translation.isEmpty() && PlaceholderCount(translation) != PlaceholderCount(e.german)) {
        MessageBox::warning(this, bilingual("Die Anzahl der Platzhalter in der Übersetzung muss mit der "
                                            "Anzahl im Ausgangstext übereinstimmen!",
                                            "The number of placeholders in the translation must be identical "
                                            "to the number in the original "
                                            "message!"));
        return false;
    }
    // Remembered to tell "just finished" apart from "was already complete".
    const int restBefore = m_model.counters().rest;
    QString error;
    QString type = m_cboType->currentText();
    if (!m_model.save(m_index, translation, m_chkReview->isChecked(), m_maintainer, type,
                      m_txtBemerkung->toPlainText(), &error)) {
        MessageBox::critical(
            this,
            QStringLiteral("Die Übersetzung wurde nicht gespeichert.\n\nThe translation was not saved.\n\n") +
                error);
        return false;
    }
    m_dirty = false;
    updateCounters();
    const int restAfter = m_model.counters().rest;
    // Saving into an already complete file stamps the version again; the error from writeVersion
    // is not checked. Reaching zero with this save shows the congratulation instead.
    if (restBefore == 0 && restAfter == 0) {
        m_model.writeVersion(&error);
    } else if (restBefore > 0 && restAfter == 0) {
        MessageBox::information(
            this, bilingual("Glückwunsch und vielen Dank. Die Übersetzung ist abgeschlossen!!! :-)",
                            "Congratulations und thanks a lot. Translation is completed!!! :-)"));
    }
    // Reloads the language files so the running program shows the new text.
    ReloadLanguageFiles();
    return true;
}

// A refused save keeps the current entry on screen, and false is returned.
bool frmUebersetzen::moveTo(int index)
{
    if (!saveCurrent())
        return false;
    showEntry(index);
    return true;
}

bool frmUebersetzen::First()
{
    return moveTo(0);
}

bool frmUebersetzen::Previous()
{
    // Clamped at the ends, so on the first entry this saves and shows the same entry again.
    return moveTo(qMax(0, m_index - 1));
}

bool frmUebersetzen::Next()
{
    return moveTo(qMin(m_model.count() - 1, m_index + 1));
}

bool frmUebersetzen::Last()
{
    return moveTo(m_model.count() - 1);
}

// Forced, so the checks and the completion handling run even without edits.
bool frmUebersetzen::SaveOnly()
{
    return saveCurrent(true);
}

bool frmUebersetzen::NextOpen()
{
    return moveToOpen(true);
}

bool frmUebersetzen::PreviousOpen()
{
    return moveToOpen(false);
}

// Returns false only when the save is refused. The "nothing open" and "none in this direction"
// messages still return true without moving.
bool frmUebersetzen::moveToOpen(bool forward)
{
    if (!saveCurrent())
        return false;
    const TranslationCounters c = m_model.counters();
    if (c.rest == 0 && c.review == 0) {
        MessageBox::information(
            this, bilingual("Keine Texte mehr zu übersetzen!", "No further messages need to be translated!"));
        return true;
    }
    const int i = forward ? m_model.nextOpen(m_index) : m_model.previousOpen(m_index);
    if (i < 0) {
        MessageBox::warning(
            this,
            forward
                ? bilingual(
                      "Kein nachfolgender Text mehr zu übersetzen oder für die Wiedervorlage gekennzeichnet!",
                      "No following text need to be translated or checked to be reviewed!")
                : bilingual("Kein vorhergehender Text mehr zu übersetzen oder für die Wiedervorlage "
                            "gekennzeichnet!",
                            "No previous text need to be translated or checked to be reviewed!"));
        return true;
    }
    showEntry(i);
    return true;
}

void frmUebersetzen::CopyEnglish()
{
    // Replaces the translation with the English text and sets review, so the entry counts as open
    // until it is checked. Nothing is saved here; the text change marks the entry dirty.
    m_txtDrittsprache->setPlainText(m_model.count() > 0 && m_index >= 0 ? m_model.entry(m_index).english
                                                                        : QString());
    m_chkReview->setChecked(true);
    m_txtDrittsprache->setFocus();
}

void frmUebersetzen::ShowHelp()
{
    MessageBox::information(
        this,
        QStringLiteral(
            "Die zu übersetztenden Texte können Platzhalter enthalten, z.B.: '%1'. In diesen Fällen ersetzt "
            "Glykodo beim Anzeigen der Meldung die Platzhalter durch dynamische Inhalte.\n"
            "Bei den Übersetzungen ist darauf zu achten, dass die Textbreite nicht größer wird, da gerade "
            "auf "
            "dem PPC nur wenig Platz auf der Oberfläche zur Verfügung steht.\n\n"
            "The messages which have to be translated could contain placeholders like '%1' i.e.. In those "
            "cases Glykodo will fill dynamic content at the text position of the placeholder.\n"
            "Please be careful with the textwidth of translations because especially on the PPC device "
            "there isn't much space on the GUI."));
}

void frmUebersetzen::OpenFind()
{
    // Created once and reused. It is parented to the editor, so it goes away with it. Shown
    // without blocking the editor.
    if (!m_find)
        m_find = new frmSuchen(this);
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
}

void frmUebersetzen::Find(const QString &text, bool continueSearch)
{
    if (!text.isEmpty())
        m_lastSearch = text;
    // A non-empty text is remembered; an empty one (F3, or the find window with an empty field)
    // reuses the last search.
    const QString needle = text.isEmpty() ? m_lastSearch : text;
    if (needle.isEmpty() || m_model.count() == 0)
        return;
    // A fresh search starts at the first entry; continuing starts after the current one. After a
    // miss, the user may restart at 0. With "Bolus" remembered, F3 calls findFrom("Bolus", m_index
    // + 1).
    int hit = m_model.findFrom(needle, continueSearch ? m_index + 1 : 0);
    if (hit < 0 && continueSearch) {
        const auto answer =
            MessageBox::question(this, bilingual("Keinen Treffer mehr gefunden. Am Anfang weitersuchen?",
                                                 "No further matches. Continue searching at the beginning?"));
        if (answer != QMessageBox::Yes)
            return;
        hit = m_model.findFrom(needle, 0);
    }
    if (hit < 0) {
        if (continueSearch)
            MessageBox::information(this, bilingual("Keinen Treffer mehr gefunden.", "No further matches."));
        else
            MessageBox::information(this, bilingual("Keinen Treffer gefunden.", "No matches found."));
        return;
    }
    // moveTo saves first, so a refused save leaves the view on the current entry.
    moveTo(hit);
}

void frmUebersetzen::JumpToId()
{
    // Pre-filled with the current id. An empty or unchanged answer does nothing.
    QString answer = QString::number(currentId());
    if (!MessageBox::getText(this, QStringLiteral("Enter Message ID"), QStringLiteral("Message-ID"), answer))
        return;
    answer = answer.trimmed();
    if (answer.isEmpty() || answer == QString::number(currentId()))
        return;
    bool ok = false;
    const int id = answer.toInt(&ok);
    // Text that is not a number becomes -1 and gets the same message as an unknown id. The echoed
    // text is cut to 20 characters.
    const int index = ok ? m_model.indexOfId(id) : -1;
    if (index < 0) {
        MessageBox::information(
            this, QStringLiteral("Die ID %1 gibt es nicht.\n\nThere is no ID %1.").arg(answer.left(20)));
        return;
    }
    moveTo(index);
}

bool frmUebersetzen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim our keys before any shortcut of a child sees them.
        const auto *k = static_cast<QKeyEvent *>(event);
        // Accepting the override claims unmodified F3..F11 and Ctrl+F/G before a child's shortcut
        // can use them; the KeyPress then reaches handleKey. This test needs the modifiers to be
        // exactly none, while handleKey also ignores the keypad flag.
        if ((k->key() >= Qt::Key_F3 && k->key() <= Qt::Key_F11 && k->modifiers() == Qt::NoModifier) ||
            (k->modifiers() == Qt::ControlModifier && (k->key() == Qt::Key_F || k->key() == Qt::Key_G))) {
            event->accept();
            return true;
        }
    }
    if (watched == m_lblID && event->type() == QEvent::MouseButtonRelease) {
        JumpToId();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmUebersetzen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Fills the language list on the first show when SpracheUebersetzen has not done so already.
    if (!m_listFilled)
        fillLanguageList();
}

void frmUebersetzen::closeEvent(QCloseEvent *event)
{
    // A refused save keeps the editor open so the typed text is not lost.
    if (m_dirty && !saveCurrent()) {
        event->ignore();
        return;
    }
    // The find window is closed together with the editor.
    if (m_find)
        m_find->close();
    event->accept();
}

frmUebersetzen *StartTranslationEditor(const QStringList &arguments, QWidget *parent)
{
    const QString configured = frmUebersetzen::ConfiguredTranslationLanguage();
    // No configured translation language means no editor, and null is returned.
    if (configured.isEmpty())
        return nullptr;
    // A valid "Translate:" argument overrides the configured language.
    QString code = frmUebersetzen::TranslateCodeFromArguments(arguments);
    if (code.isEmpty())
        code = configured;
    if (EnsureLanguageFile(code).isEmpty())
        return nullptr;
    auto *editor = new frmUebersetzen(parent);
    // The window deletes itself when closed.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->SpracheUebersetzen(code);
    editor->show();
    return editor;
}
