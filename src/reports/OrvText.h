#pragma once
// Text transformations of the template engine that depend only on the target type:
// escaping of values, the reverse used when markup is stripped from tags, markup stripping
// and the clean-up of RTF table rows. QtCore only.
#include <QString>

namespace OrvText
{

// Target types; the numbers are the published values of cOrvParser::enmParserType.
enum Type : int { Standard = 0, RTF = 1, HTML = 2, UTF8 = 3, Excel = 4 };

// The marker that lets a host insert a value raw (see cOrvParser::CodeDontReplaceTagsInGivenValue).
inline constexpr QChar kRawMarker = QChar(0);

// Escapes one value for the target type. A value that starts with the raw marker is only
// stripped of every marker character.
QString Escape(const QString &value, int type, bool ignoreTags, bool replaceUmlauts);
// The reverse table; used only when markup is stripped from tag texts.
QString Unescape(const QString &text, int type, bool ignoreTags);
// Removes RTF control words / HTML tags from a placeholder or condition text.
QString StripMarkup(const QString &text, int type, bool ignoreTags);
// RTF only: drops the "\par" that stands before the first "\trow" of a table-row template.
// Returns true when it removed something.
bool CleanRtfRow(QString &text);
// Position and length of the characters CleanRtfRow would remove from `text`; length 0 = none.
qsizetype RtfRowCut(QStringView text, qsizetype *length);

} // namespace OrvText
