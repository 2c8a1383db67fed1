#pragma once
// Fills the placeholders of one chunk or list record. The result is the same as replacing, in
// table order, every occurrence of each raw placeholder text by its value with one replace-all
// pass per entry; but in the usual case it is done in a single pass over the text.
#include <QString>
#include <QStringList>
#include <vector>

class OrvReplacePlan
{
  public:
    // Finds the occurrences of `raws` in `text`. Only needs redoing when the text changes.
    void build(QStringView text, const QStringList &raws, QChar open, QChar close);
    // Applies the values (same order as the raws given to build) to `text`, which must be the
    // text the plan was built on. Returns false, leaving `text` alone, when the result would be
    // longer than `maxLength`.
    bool apply(QString &text, const QStringList &raws, const QStringList &values, qsizetype maxLength) const;

  private:
    struct Occurrence {
        qsizetype pos;
        qsizetype len;
        int entry;
    };
    std::vector<Occurrence> m_occurrences;
    QChar m_open;
    bool m_singlePass = false;
};
