/*
 * Counts pump events per code in a small list that is searched linearly, holds the program-wide
 * record of the last run, and reads the five band percentages by index.
 */
#include "evaluation/Statistikergebnis.h"

int PumpenEreignisListe::indexOf(const QString &code) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].first == code)
            return i;
    return -1;
}

// A new code is appended with count 1 and a known one is incremented, so codes keep their
// first-met order.
void PumpenEreignisListe::add(const QString &code)
{
    const int i = indexOf(code);
    if (i >= 0)
        ++m_items[i].second;
    else
        m_items.append({code, 1});
}

int PumpenEreignisListe::count(const QString &code) const
{
    const int i = indexOf(code);
    return i >= 0 ? m_items[i].second : 0;
}

Statistikergebnis &LetztesStatistikergebnis()
{
    // A function-local static, created on the first call and alive until the program ends. Every
    // caller shares this one record.
    static Statistikergebnis r;
    return r;
}

double Statistikergebnis::tirProzent(int band) const
{
    const std::optional<double> *const bands[5] = {&StatTirVeryLow, &StatTirLow, &StatTirInRange,
                                                   &StatTirHigh, &StatTirVeryHigh};
    // A band outside 0..4 yields 0, the same value as an empty band.
    if (band < 0 || band > 4)
        return 0;
    return bands[band]->value_or(0.0);
}
