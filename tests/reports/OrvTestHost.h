#pragma once
// A scripted host for the template engine tests: answers from tables and records every event.
#include "reports/cOrvParser.h"

#include <QHash>
#include <QStringList>
#include <functional>

struct OrvTestHost : cIOrvParserEvents {
    QHash<QString, QString> data;    // NeedData answers by name
    QHash<QString, bool> conditions; // EvalIF answers; absent = not answered
    QStringList asked;               // NeedData names in order
    QStringList events;              // "IF:cond", "DATA:name", "LIST:nr"
    QList<bool> conditionEntry;      // IsStatementTrue on entry
    QString cancelOn;                // NeedData name that sets Cancel
    std::function<void(qint16, const QStringList &, QStringList &, bool &, bool &)> list;
    std::function<void(const QString &)> onData;

    void NeedData(QString &Fieldname, QString &Value, bool &Cancel) override
    {
        asked.append(Fieldname);
        events.append(QStringLiteral("DATA:") + Fieldname);
        if (onData)
            onData(Fieldname);
        Value = data.value(Fieldname);
        if (!cancelOn.isEmpty() && Fieldname == cancelOn)
            Cancel = true;
    }
    void EvalIF(QString &IfStatement, bool &IsStatementTrue, bool &) override
    {
        events.append(QStringLiteral("IF:") + IfStatement);
        conditionEntry.append(IsStatementTrue);
        if (conditions.contains(IfStatement))
            IsStatementTrue = conditions.value(IfStatement);
    }
    void NeedListData(qint16 &ListNr, QStringList &Fieldname, QStringList &Value, bool &EndOfList,
                      bool &Cancel) override
    {
        events.append(QStringLiteral("LIST:%1").arg(ListNr));
        if (list)
            list(ListNr, Fieldname, Value, EndOfList, Cancel);
    }
};

// Serves `rows` records of list data: each field gets "<name without brackets><record>".
inline std::function<void(qint16, const QStringList &, QStringList &, bool &, bool &)> RowsOf(int rows)
{
    auto counter = std::make_shared<QHash<int, int>>();
    return [rows, counter](qint16 nr, const QStringList &names, QStringList &values, bool &end, bool &) {
        int &done = (*counter)[nr];
        ++done;
        for (qsizetype i = 0; i < names.size(); ++i)
            values[i] = names.at(i).mid(1, names.at(i).size() - 2) + QString::number(done);
        end = done >= rows;
        if (end)
            done = 0;
    };
}
