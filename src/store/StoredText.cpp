/*
 * Converts texts to and from INI value form: multi-line texts keep their breaks as "||", while
 * single-line ones lose them. HasLineBreak lets both writers return the text untouched when it
 * holds no break.
 */
#include "store/StoredText.h"

QString MultiLineForStore(const QString &text)
{
    if (!HasLineBreak(text))
        return text;
    QString s = text;
    // CR LF is replaced first, so it becomes one "||" instead of two.
    s.replace(QLatin1String("\r\n"), QLatin1String("||"));
    s.replace(QLatin1Char('\r'), QLatin1String("||"));
    s.replace(QLatin1Char('\n'), QLatin1String("||"));
    return s;
}

QString MultiLineFromStore(const QString &stored)
{
    QString s = stored;
    return s.replace(QLatin1String("||"), QLatin1String("\n"));
}

QString SingleLineForStore(const QString &text)
{
    if (!HasLineBreak(text))
        return text;
    QString s = text;
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

bool HasLineBreak(const QString &text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    return false;
}
