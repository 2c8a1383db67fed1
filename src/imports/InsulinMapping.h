#pragma once
// The insulin choice of the OTUS and GlucoControl imports: which of the source's insulin types
// are bolus and which basal, checked as the dialog checks it and remembered in the profile
// ("Import"/"InsulinMapping") for the next import of the same list.
#include <QString>
#include <QVector>

struct InsulinType {
    QString key;  // GlucoControl: the type id; OTUS: the name
    QString name; // list text
};
struct InsulinChoice {
    QVector<int> bolus, basal; // selected list positions
};

// Empty when the choice can be confirmed, else the message to show. With a single type one
// side may stay empty (it can be bolus or basal, not both).
QString CheckInsulinChoice(const QVector<InsulinType> &types, const InsulinChoice &choice);
// "|key1|key2|" of the chosen entries.
QString InsulinKeyList(const QVector<InsulinType> &types, const QVector<int> &chosen);
// The stored form: every name followed by "|", then "BolSel-i|" and "BasSel-i|" per choice.
QString InsulinMappingText(const QVector<InsulinType> &types, const InsulinChoice &choice);
// The stored choice when its names equal the current list in the same order and it selects
// what a confirmation needs; false otherwise.
bool StoredInsulinChoice(const QString &stored, const QVector<InsulinType> &types, InsulinChoice &choice);

QString ReadInsulinMapping(const QString &dataDirectory);
bool WriteInsulinMapping(const QString &dataDirectory, const QString &mapping);
