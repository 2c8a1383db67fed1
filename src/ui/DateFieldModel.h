#pragma once
// Text rules of the date entry field: the locale-ordered mask, normalising, in-place digit
// entry, stepping and paste. No widgets here, so every keystroke rule can be tested directly.
#include <QDate>
#include <QLocale>
#include <QString>

// Order and separator of day, month and year, taken once from the locale's short date format.
struct DateMask {
    enum Part { Day = 0, Month = 1, Year = 2, None = -1 };

    QChar separator = QLatin1Char('.');
    Part order[3] = {Day, Month, Year};
    bool century = true; // four-digit year

    static DateMask fromLocale(const QLocale &locale = QLocale(), bool century = true);

    int length() const { return partLength(Day) + partLength(Month) + partLength(Year) + 2; }
    int partLength(Part p) const { return p == Year && century ? 4 : 2; }
    int partStart(Part p) const;
    // The part a caret position belongs to (a caret right after a part still belongs to it).
    Part partAt(int pos) const;
    bool isSeparatorPos(int pos) const;
    // "dd.mm.yyyy" and its relatives.
    QString pattern() const;
    QString format(const QDate &d) const;
    // Exact mask form only; invalid QDate otherwise.
    QDate parseExact(const QString &text) const;
    // Any plain numeric date: the mask's order with ".", "/", "-" or blanks between one- or
    // two-digit day and month, or year first when it has four digits. Invalid QDate otherwise.
    QDate parseLenient(const QString &text) const;
    // Two-digit years: 30..99 are 19xx, 00..29 are 20xx.
    static int expandYear(int yy) { return yy < 30 ? 2000 + yy : 1900 + yy; }
};

class DateFieldModel
{
  public:
    explicit DateFieldModel(const DateMask &mask = DateMask::fromLocale());

    const DateMask &mask() const { return m_mask; }
    void setCentury(bool on);

    // Sets the text through the normalising rules. Returns true when the text changed.
    bool setText(const QString &text);
    QString text() const { return m_text; }
    // The date shown; invalid while the field is empty or half typed.
    QDate date() const;
    bool setDate(const QDate &d);
    // The rules that turn any text into a valid date in mask form or an empty text.
    QString normalized(const QString &text) const;
    // Brings a half-typed or impossible text into a valid form (used when the field is left).
    bool finishEditing();

    int caret() const { return m_caret; }
    int selStart() const { return qMin(m_anchor, m_caret); }
    int selLength() const { return qAbs(m_caret - m_anchor); }
    QString selText() const { return m_text.mid(selStart(), selLength()); }
    void setCaret(int pos, bool extendSelection = false);
    void setSelection(int start, int length);
    void selectAll() { setSelection(0, m_text.size()); }

    // Result of one editing operation.
    struct Result {
        bool changed = false; // the text changed
        bool beep = false;    // input was refused
    };
    Result typeChar(QChar c);
    Result step(int delta); // +1 / -1 of the part under the caret
    Result clear();
    Result backspace();
    Result paste(const QString &clip);
    void moveLeft(bool toStart, bool extend);
    void moveRight(bool toEnd, bool extend);

  private:
    Result typeDigit(int digit);
    bool isValidPrefix(const QString &t) const;
    static constexpr int kMaxPaste = 64;

    DateMask m_mask;
    QString m_text;
    int m_caret = 0;
    int m_anchor = 0; // other end of the selection; equal to the caret when nothing is selected
};

// Week number where week 1 is the week that holds 1 January and weeks begin on Monday.
int KalenderWoche(const QDate &d);
