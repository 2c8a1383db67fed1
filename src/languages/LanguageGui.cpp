/*
 * Puts language texts onto controls found by objectName. A table ties each control of each main
 * page to a text id and to the property to set, and a second table does the same for the main
 * window's tool tips. apply finds the control, fetches the text with its optional argument, and
 * sets a tool tip or whichever text property that object type has. Fonts are handled separately:
 * the language's face is mapped to an installed family and set on the form and on descendants that
 * carry a font of their own. fInitLanguage runs the fonts first, then the tab captions, the page
 * captions, the tool tips and the exit menu entry.
 */
#include "languages/LanguageGui.h"

#include "languages/mLanguageText.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace
{

// apply treats every value other than ToolTip as the text property.
enum class Prop { Text, ToolTip, ComboItems };

// One table row: the page it belongs to (-1 for main-window entries), the control's name, the
// array element, the text id, the property, and an optional argument for the text.
struct Caption {
    int page;
    const char *name;
    int index; // -1: not an array element
    int id;
    Prop prop = Prop::Text;
    // Latin-1 argument handed to GetLanguageText. For example, lblZeitraum1 and lblZeitraum2 both
    // use text 211, with "1" and "2".
    const char *arg = nullptr;
};

// Which text goes on which control of each page.
constexpr Caption kCaptions[] = {
    // 0 profile
    {0, "lblZielbereich", -1, 31},
    {0, "lblZielbereichBis", -1, 32},
    {0, "lblBasisInsulinArt", -1, 33},
    {0, "lblBolusinsulinArt", -1, 34},
    {0, "lblBEFaktoren", -1, 35},
    {0, "lblMorgens", -1, 36},
    {0, "lblMittags", -1, 37},
    {0, "lblAbends", -1, 38},
    {0, "lblKorrektur", -1, 39},
    {0, "cmdProfilSpeichern", -1, 41},
    {0, "lblName", -1, 510},
    {0, "lblGewicht", -1, 111},
    {0, "optTyp1", -1, 134},
    {0, "optTyp2", -1, 135},
    {0, "cmdEditierenInsulin", -1, 132, Prop::ToolTip},
    {0, "cmdEditierenTabletten", -1, 133, Prop::ToolTip},
    {0, "cmdEditierenPumpe", -1, 566, Prop::ToolTip},
    {0, "cmdUhrzeiten", -1, 228, Prop::ToolTip},
    {0, "cmdCalculator", -1, 231, Prop::ToolTip},
    // 1 overview
    {1, "lblUrinAceton", -1, 43},
    {1, "lblBE", -1, 44},
    {1, "lblBolus", -1, 45},
    {1, "lblBasis", -1, 46},
    {1, "lblBlutdruck", -1, 47},
    {1, "lblBemerkung", -1, 48},
    {1, "cmdBemerkungAuswahl", -1, 505, Prop::ToolTip},
    {1, "cmdNavPrev", -1, 506, Prop::ToolTip},
    {1, "cmdNavNext", -1, 507, Prop::ToolTip},
    {1, "cmdNavPrevWoche", -1, 508, Prop::ToolTip},
    {1, "cmdNavNextWoche", -1, 509, Prop::ToolTip},
    {1, "cmdUebersichtSpeichern", -1, 41, Prop::ToolTip},
    {1, "cmdKalender", -1, 543, Prop::ToolTip},
    // 2 statistics
    {2, "optZeiten", 0, 513},
    {2, "optZeiten", 1, 514},
    {2, "optZeiten", 2, 515},
    {2, "optZeiten", 3, 516},
    {2, "optZeiten", 4, 517},
    {2, "optZeiten", 5, 518},
    {2, "optZeiten", 6, 519},
    {2, "optZeiten", 7, 520},
    {2, "optBereich2Wochen", -1, 60},
    {2, "optBereich1Monat", -1, 61},
    {2, "optBereich6Wochen", -1, 62},
    {2, "optBereich2Monate", -1, 63},
    {2, "optBereich3Monate", -1, 64},
    {2, "optBereichAlleWerte", -1, 65},
    {2, "optBereich", -1, 66},
    {2, "lblBis", -1, 67},
    {2, "chkHbA1c", -1, 68},
    {2, "cmdAktualisieren", -1, 69},
    {2, "cmdDrucken", -1, 503},
    {2, "cmdExportieren", -1, 504},
    {2, "fraZeiten", -1, 511},
    {2, "lblBZAuswertenVon", -1, 512},
    {2, "cmdGraf", 0, 119, Prop::ToolTip},
    {2, "cmdGraf", 1, 120, Prop::ToolTip},
    {2, "cmdGraf", 2, 121, Prop::ToolTip},
    {2, "cmdGraf", 3, 122, Prop::ToolTip},
    {2, "cmdStauchen", -1, 583, Prop::ToolTip},
    // 3 diagnosis (the two combo boxes are filled separately)
    {3, "lblDiag1", -1, 195},
    {3, "lblDiag2", -1, 159},
    {3, "lblDiag3", -1, 160},
    {3, "lblDiag4", -1, 196},
    {3, "lblEntwicklung", -1, 197},
    {3, "cmdAktualisieren", -1, 205},
    {3, "cmdEinstellungen", -1, 199},
    {3, "cmdLaborwerte", -1, 200},
    {3, "lblVergleich", -1, 204},
    {3, "lblZeitraum1", -1, 211, Prop::Text, "1"},
    {3, "lblZeitraum2", -1, 211, Prop::Text, "2"},
    {3, "lblTrend", -1, 210},
    {3, "lblBewertung", -1, 226},
    // 4 settings
    {4, "lblEinstUebersicht", -1, 75},
    {4, "optUebersichtBlau", -1, 76},
    {4, "optUebersichtBereiche", -1, 77},
    {4, "chkUrinAcetonSichtbar", -1, 79},
    {4, "chkBlutdruckSichtbar", -1, 80},
    {4, "chkUhrzeitEintragen", -1, 81},
    {4, "chkUhrzeitImmerEintragen", -1, 110},
    {4, "lblDefaultUhrzeiten", -1, 82},
    {4, "lblDatenverzeichnis", -1, 538},
    {4, "chkSystray", -1, 501},
    {4, "optLayout", 1, 502},
    {4, "fraLayout", -1, 527},
    {4, "lblInsulinvorschlag", -1, 94},
    {4, "chkEinheitenUmrechnen", -1, 99},
    {4, "cmdSprache", -1, 107},
    {4, "cmdWeitereEinstellungen", -1, 138},
    {4, "cmdImport", -1, 547},
    // 6 pump bolus panel
    {6, "lblPumpeBolus", -1, 581},
    {6, "lblPumpeVerzoegerterBolus", -1, 580},
    {6, "lblPumpeVerzoegerung", -1, 582},
    {6, "cmdPumpeSpeichern", -1, 563},
    {6, "cmdPumpeAbbrechen", -1, 531},
};

// Tool tips of the main window itself.
constexpr Caption kMainToolTips[] = {
    {-1, "cmdUhrzeitUebernehmen", -1, 151, Prop::ToolTip},
    {-1, "cmdUhrzeitEingabeBeenden", -1, 152, Prop::ToolTip},
    {-1, "cmdUhrzeitEingabeAbbrechen", -1, 153, Prop::ToolTip},
    {-1, "cmdColDel", -1, 592, Prop::ToolTip},
    {-1, "cmdColInsert", -1, 593, Prop::ToolTip},
    {-1, "cmdColSort", -1, 594, Prop::ToolTip},
    {-1, "cmdBE", -1, 171, Prop::ToolTip},
    {-1, "cmdBGImport", -1, 772, Prop::ToolTip},
    {-1, "cmdEmail", -1, 625, Prop::ToolTip},
};

// Each known type gets its own setter, and the order of checks decides which one is used. Any
// other object falls back to a meta-object property named "text", then "title"; an object with
// neither is left unchanged.
void setText(QObject *o, const QString &text)
{
    if (auto *g = qobject_cast<QGroupBox *>(o))
        g->setTitle(text);
    else if (auto *b = qobject_cast<QAbstractButton *>(o))
        b->setText(text);
    else if (auto *l = qobject_cast<QLabel *>(o))
        l->setText(text);
    else if (auto *a = qobject_cast<QAction *>(o))
        a->setText(text);
    else if (auto *e = qobject_cast<QLineEdit *>(o))
        e->setText(text);
    else if (o->metaObject()->indexOfProperty("text") >= 0)
        o->setProperty("text", text);
    else if (o->metaObject()->indexOfProperty("title") >= 0)
        o->setProperty("title", text);
}

// Only widgets and actions have a tool tip; any other object is ignored.
void setToolTip(QObject *o, const QString &text)
{
    if (auto *w = qobject_cast<QWidget *>(o))
        w->setToolTip(text);
    else if (auto *a = qobject_cast<QAction *>(o))
        a->setToolTip(text);
}

// A control that is not found is skipped without notice, which lets a page be captioned before all
// of its controls exist.
void apply(QObject *root, const Caption &c)
{
    QObject *o = FindControl(root, QString::fromLatin1(c.name), c.index);
    if (!o)
        return;
    const QString text = GetLanguageText(c.id, c.arg ? QString::fromLatin1(c.arg) : QString());
    if (c.prop == Prop::ToolTip)
        setToolTip(o, text);
    else
        setText(o, text);
}

// Fills a combo box and selects an entry without running its selection handling.
void fillCombo(QObject *root, const char *name, std::initializer_list<int> ids, int selected)
{
    // qobject_cast yields null both for a missing control and for one that is not a combo box, so
    // either case is skipped.
    auto *cbo = qobject_cast<QComboBox *>(FindControl(root, QString::fromLatin1(name)));
    if (!cbo)
        return;
    // Besides blocking signals, the Tag property reads "NoClick" while the items are replaced. It
    // gets its earlier value back afterwards; an invalid earlier value removes the dynamic
    // property again.
    const QSignalBlocker block(cbo);
    const QVariant oldTag = cbo->property("Tag");
    cbo->setProperty("Tag", QStringLiteral("NoClick"));
    cbo->clear();
    for (int id : ids)
        cbo->addItem(GetLanguageText(id));
    // The selected index counts entries, not ids: on the diagnosis page, 6 picks id 64 in
    // cboZeitraum and 3 picks id 520 in cboPP.
    cbo->setCurrentIndex(selected);
    cbo->setProperty("Tag", oldTag);
}

bool isMarkedFixedPitch(const QWidget *w)
{
    return w->property("fixedPitch").toBool();
}

} // namespace

// Without an index, root itself counts as a match, then the first descendant of that name at any
// depth. With an index, only descendants are searched, trying three spellings in order. For
// example, optZeiten with index 3 tries "optZeiten_3", then "optZeiten3", then "optZeiten(3)".
QObject *FindControl(QObject *root, const QString &name, int index)
{
    if (!root)
        return nullptr;
    if (index < 0) {
        if (root->objectName() == name)
            return root;
        return root->findChild<QObject *>(name);
    }
    const QString n = QString::number(index);
    for (const QString &candidate :
         {name + QLatin1Char('_') + n, name + n, name + QLatin1Char('(') + n + QLatin1Char(')')}) {
        if (QObject *o = root->findChild<QObject *>(candidate))
            return o;
    }
    return nullptr;
}

// Families are compared without regard to case, and the face is returned as it was asked for. When
// none of the alternatives is installed, the system's general font family is used.
QString InstalledFontFamily(const QString &face)
{
    const QStringList families = QFontDatabase::families();
    auto has = [&](const QString &f) { return families.contains(f, Qt::CaseInsensitive); };
    if (has(face))
        return face;
    // Metric-compatible or look-alike faces found on Linux desktops.
    QStringList alternatives;
    if (face == QLatin1String("Arial"))
        alternatives = {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                        QStringLiteral("DejaVu Sans")};
    else
        alternatives = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                        QStringLiteral("Noto Sans")};
    for (const QString &a : alternatives)
        if (has(a))
            return a;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QFont FixedPitchFont()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Setting the family marks it as the widget's own, so it never inherits the form's face.
    f.setFamily(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans Mono"))
                    ? QStringLiteral("DejaVu Sans Mono")
                    : f.family());
    // The style hint and the fixed-pitch flag let font matching still choose a monospaced face if
    // the chosen family cannot be loaded.
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    return f;
}

// The widget's current point size is kept, so only the face changes. The "fixedPitch" property set
// here is what ApplyLanguageFont checks before skipping the widget.
void UseFixedPitchFont(QWidget *w)
{
    if (!w)
        return;
    QFont f = FixedPitchFont();
    f.setPointSizeF(w->font().pointSizeF());
    w->setFont(f);
    w->setProperty("fixedPitch", true);
}

QString LanguageFontFace()
{
    if (LanguageCharSet() != 0)
        return QStringLiteral("Arial");
    if (LanguageCode() == QLatin1String("MT"))
        return QStringLiteral("Malta");
    return QStringLiteral("MS Sans Serif");
}

// Every descendant receives the "charSet" property, including those whose face is left alone. The
// form's own font is set last, and children without a font of their own take the new family from
// it by inheritance.
void ApplyLanguageFont(QWidget *form)
{
    if (!form)
        return;
    const QString family = InstalledFontFamily(LanguageFontFace());
    const int charSet = LanguageCharSet();
    const QList<QWidget *> children = form->findChildren<QWidget *>();
    for (QWidget *w : children) {
        w->setProperty("charSet", charSet);
        // Only controls with a font of their own need it changed; the others inherit the form's.
        if (!w->testAttribute(Qt::WA_SetFont) || isMarkedFixedPitch(w))
            continue;
        QFont f = w->font();
        f.setFamily(family);
        w->setFont(f);
    }
    form->setProperty("charSet", charSet);
    QFont f = form->font();
    f.setFamily(family);
    form->setFont(f);
}

void SetCorrectionRuleLabels(QWidget *profileRoot)
{
    if (!profileRoot)
        return;
    // Text 40 is built once and set on all three labels. When cboEinheit is missing in a
    // non-German language, the argument is empty.
    QString arg = QStringLiteral(" ");
    if (!IsGermanLanguage(LanguageCode())) {
        auto *unit = qobject_cast<QComboBox *>(FindControl(profileRoot, QStringLiteral("cboEinheit")));
        arg = unit ? unit->currentText() : QString();
    }
    const QString text = GetLanguageText(40, arg);
    for (const char *name :
         {"lblKorrekturRegelMorgens", "lblKorrekturRegelMittags", "lblKorrekturRegelAbends"})
        if (QObject *o = FindControl(profileRoot, QString::fromLatin1(name)))
            setText(o, text);
}

// Pages outside 0..6 are ignored. No table row belongs to page 5, so for that page nothing is set.
// The diagnosis page's combo boxes are refilled after its captions.
void SetPageCaptions(QWidget *pageRoot, int page)
{
    if (!pageRoot || page < 0 || page > 6)
        return;
    for (const Caption &c : kCaptions)
        if (c.page == page)
            apply(pageRoot, c);
    if (page == 0)
        SetCorrectionRuleLabels(pageRoot);
    if (page == 3) {
        fillCombo(pageRoot, "cboZeitraum", {177, 178, 60, 61, 62, 63, 64, 194}, 6);
        fillCombo(pageRoot, "cboPP", {514, 516, 518, 520}, 3);
    }
}

// A page with its own window gets a separate font pass; pages inside the main window are already
// covered by the main window's recursive pass.
void fInitLanguage(QWidget *mainWindow, const QList<QWidget *> &pages)
{
    if (!mainWindow)
        return;
    ApplyLanguageFont(mainWindow);
    for (QWidget *p : pages)
        if (p && p->window() != mainWindow->window())
            ApplyLanguageFont(p);

    if (QObject *tab = FindControl(mainWindow, QStringLiteral("tabMain"))) {
        if (auto *tw = qobject_cast<QTabWidget *>(tab)) {
            // At most six tabs are captioned, and a tab control with fewer tabs stops early.
            for (int i = 0; i < 6 && i < tw->count(); ++i)
                tw->setTabText(i, PageCaption(i));
        } else if (auto *tb = qobject_cast<QTabBar *>(tab)) {
            for (int i = 0; i < 6 && i < tb->count(); ++i)
                tb->setTabText(i, PageCaption(i));
        }
    }

    // Only pages 0..5 are handled here; page 6 receives captions only when SetPageCaptions is
    // called with 6. When a page has no root of its own, the whole main window is searched, so a
    // name used on two pages resolves to one control. For example, cmdAktualisieren first gets
    // text 69 for page 2, and then text 205 for page 3 overwrites it.
    for (int page = 0; page <= 5; ++page) {
        QWidget *root = (page < pages.size() && pages[page]) ? pages[page] : mainWindow;
        SetPageCaptions(root, page);
    }
    for (const Caption &c : kMainToolTips)
        apply(mainWindow, c);
    // Text 176 is fetched with the argument " ", and trimming removes the spaces that argument
    // leaves at either end.
    if (QObject *exit = FindControl(mainWindow, QStringLiteral("mnuBeenden")))
        setText(exit, GetLanguageText(176, QStringLiteral(" ")).trimmed());
}
