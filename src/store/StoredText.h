#pragma once
// How texts become INI values. A value ends at the end of its line, so a line break inside a
// value would cut it and turn the rest into lines of their own (a remark line "[5]" would
// become a section, "x=y" a key). Every writer therefore passes its texts through one of these:
//   - multi-line texts (day remarks, pump remarks, saved remark texts): line breaks in any form
//     (CR LF, lone CR, lone LF) are stored as "||", the files' own line break;
//   - single-line values (cells, times, names, settings): CR and LF are dropped.
// cIniFile::Save drops any CR or LF that still reaches it, as a last guard.
#include <QString>

// CR LF, lone CR and lone LF each become "||".
QString MultiLineForStore(const QString &text);
// Each "||" of a stored value becomes "\n".
QString MultiLineFromStore(const QString &stored);
// CR and LF removed.
QString SingleLineForStore(const QString &text);
// True when the text holds a CR or LF.
bool HasLineBreak(const QString &text);
